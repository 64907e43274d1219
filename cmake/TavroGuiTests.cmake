# tavro_add_gui_tests(<name> SOURCES <files...> LIBS <targets...>)
# A GoogleTest executable of widget tests: its main makes a QApplication,
# and every test runs on Qt's offscreen platform with the label "gui", so
# no display is needed.
function(tavro_add_gui_tests name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT T_SOURCES OR TAVRO_FUZZ)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE ${T_LIBS} plat_ui_gui_test_main tavro_testsupport tavro_testharness GTest::gtest
    GTest::gmock)
  tavro_discover_tests(${name} LABELS gui ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# tavro_add_xvfb_test(<name> COMMAND <command...>)
# A test that needs a real X server: it runs under xvfb-run (package xvfb)
# with the label "xvfb".
find_program(XVFB_RUN xvfb-run)
function(tavro_add_xvfb_test name)
  cmake_parse_arguments(T "" "" "COMMAND" ${ARGN})
  if(NOT XVFB_RUN OR TAVRO_FUZZ)
    return()
  endif()
  add_test(NAME ${name} COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" ${T_COMMAND})
  set_tests_properties(${name} PROPERTIES LABELS xvfb ENVIRONMENT "QT_QPA_PLATFORM=xcb")
endfunction()
