# The web host in a real browser (Debian's chromium, headless, through chromedriver), its
# canvas compared with the headless dumps by pixels_check (tests/window/). Run alone: it
# counts the program's wake-ups while it waits, which a loaded machine's scheduling must
# not disturb.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  add_test(NAME web_chromium
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/web_test.py $<TARGET_FILE:orbiplot>
    $<TARGET_FILE:pixels_check> ${CMAKE_SOURCE_DIR}/examples
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(web_chromium PROPERTIES SKIP_RETURN_CODE 77 RUN_SERIAL TRUE)
endif()
