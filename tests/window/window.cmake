# The window host run for real under Xvfb, and the tests of the window's and the
# terminal's pictures.

# Compares screenshots of the window and of terminals with headless dumps, scaled by the
# hosts' own code; closes the window as its close button does; tells when a program in a
# terminal waits for a key.
add_executable(pixels_check ${CMAKE_CURRENT_LIST_DIR}/pixels_check.cpp)
target_include_directories(pixels_check SYSTEM PRIVATE ${X11_INCLUDE_DIRS})
target_link_libraries(pixels_check PRIVATE orbi_hosts PNG::PNG ${X11_LINK_LIBRARIES})
add_dependencies(pixels_check orbiplot)

add_test(NAME window_xvfb
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/window_test.sh $<TARGET_FILE:orbiplot>
  $<TARGET_FILE:pixels_check> ${CMAKE_SOURCE_DIR}/examples
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
# The bus library that SDL opens keeps a read buffer to the end (not the program's).
# Run alone: its screenshots wait on an X server that a loaded machine starves.
set_tests_properties(window_xvfb PROPERTIES SKIP_RETURN_CODE 77 RUN_SERIAL TRUE
  ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp")

# The terminal host in xterm, mlterm, kitty and lxterminal under Xvfb, also run alone.
add_test(NAME terminals_xvfb
  COMMAND ${CMAKE_SOURCE_DIR}/tests/terminal/real_terminals_test.sh $<TARGET_FILE:orbiplot>
  $<TARGET_FILE:pixels_check> ${CMAKE_SOURCE_DIR}/examples
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(terminals_xvfb PROPERTIES SKIP_RETURN_CODE 77 RUN_SERIAL TRUE)

