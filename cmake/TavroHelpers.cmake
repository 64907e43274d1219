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

# tavro_add_tests(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels>])
# One GoogleTest executable per folder, discovered before the tests run.
function(tavro_add_tests name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_SOURCES OR TAVRO_FUZZ)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} tavro_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  set(props)
  if(T_LABELS)
    set(props PROPERTIES LABELS "${T_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
    ${props})
endfunction()
