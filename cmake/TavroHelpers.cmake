# Each source folder holds one unit: the library sources (*.cpp) and its
# tests (*_test.cpp beside the code they test). New files are picked up
# without editing the build.

# tavro_collect(<out-sources> <out-tests> <folder>...)
function(tavro_collect out_src out_tests)
  set(src)
  set(tests)
  foreach(dir ${ARGN})
    file(GLOB all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    foreach(f ${all})
      if(f MATCHES "_test\\.cpp$")
        list(APPEND tests ${f})
      else()
        list(APPEND src ${f})
      endif()
    endforeach()
  endforeach()
  set(${out_src} ${src} PARENT_SCOPE)
  set(${out_tests} ${tests} PARENT_SCOPE)
endfunction()

# tavro_discover_tests(<target> [LABELS <labels>] [ENVIRONMENT <vars>])
# Registers a GoogleTest executable's tests with ctest, discovered before
# they run. A test also takes the label "reference" when its suite's name
# holds "Reference" (it runs a reference tool) and "corpus" when it holds
# "Corpus" (it reads the shared corpus): support/Require.h says which tests
# those are, and tests/support/harness/TestLabels.cpp fails a test whose
# name and needs disagree.
function(tavro_discover_tests name)
  cmake_parse_arguments(T "" "" "LABELS;ENVIRONMENT" ${ARGN})
  set(filter_plain "-*Corpus*.*:*Reference*.*")
  set(filter_corpus "*Corpus*.*-*Reference*.*")
  set(filter_reference "*Reference*.*-*Corpus*.*")
  set(filter_both "*Corpus*Reference*.*:*Reference*Corpus*.*")
  set(env)
  if(T_ENVIRONMENT)
    set(env ENVIRONMENT "${T_ENVIRONMENT}")
  endif()
  set(labels_script "")
  foreach(kind plain corpus reference both)
    set(labels ${T_LABELS})
    if(kind STREQUAL "corpus" OR kind STREQUAL "both")
      list(APPEND labels corpus)
    endif()
    if(kind STREQUAL "reference" OR kind STREQUAL "both")
      list(APPEND labels reference)
    endif()
    set(props)
    if(env)
      set(props PROPERTIES ${env})
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
      TEST_FILTER "${filter_${kind}}"
      TEST_LIST ${name}_${kind}_TESTS
      ${props})
    # The discovery passes one value a property, so a test's labels (a
    # list) are set once its tests are known.
    if(labels)
      string(APPEND labels_script
        "if(${name}_${kind}_TESTS)\n"
        "  set_tests_properties(\${${name}_${kind}_TESTS} PROPERTIES LABELS \"${labels}\")\n"
        "endif()\n")
    endif()
  endforeach()
  set(labels_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  file(WRITE ${labels_file} "${labels_script}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
endfunction()

# tavro_add_tests(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels>])
# One GoogleTest executable per folder, discovered before the tests run.
function(tavro_add_tests name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_SOURCES OR TAVRO_FUZZ)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} tavro_testsupport tavro_testharness GTest::gtest GTest::gmock
    GTest::gtest_main)
  tavro_discover_tests(${name} LABELS ${T_LABELS})
endfunction()

# tavro_install_without_debug(<target>)
# After the target's install rule: the installed copy loses its debug
# information (the build tree's copy keeps it for debugging), so the
# program read at start is the code alone.
function(tavro_install_without_debug target)
  install(CODE "
    set(f \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${TAVRO_INSTALL_DIR}/$<TARGET_FILE_NAME:${target}>\")
    execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug \"\${f}\" RESULT_VARIABLE stripped)
    if(NOT stripped EQUAL 0)
      message(FATAL_ERROR \"Cannot strip the debug information of \${f}\")
    endif()")
endfunction()
