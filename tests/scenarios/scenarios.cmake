# The scenario runner, and one test per case folder tests/scenarios/<area>/<case>/ (a
# folder holding `keys`), named scenario_<area>_<case>, so that cases run in parallel.
add_executable(scenario_runner ${CMAKE_CURRENT_LIST_DIR}/scenario_runner.cpp)
target_link_libraries(scenario_runner PRIVATE PNG::PNG nlohmann_json::nlohmann_json)
target_compile_definitions(scenario_runner PRIVATE ORBI_BINARY_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(scenario_runner orbiplot)

file(GLOB ORBI_SCENARIO_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*/*/keys)
list(SORT ORBI_SCENARIO_SCRIPTS)
foreach(script ${ORBI_SCENARIO_SCRIPTS})
  get_filename_component(case_dir ${script} DIRECTORY)
  get_filename_component(case_name ${case_dir} NAME)
  get_filename_component(area_dir ${case_dir} DIRECTORY)
  get_filename_component(area_name ${area_dir} NAME)
  add_test(NAME scenario_${area_name}_${case_name} COMMAND scenario_runner ${case_dir}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
endforeach()

# The terminal host, run for real in tmux.
add_test(NAME terminal_tmux
  COMMAND ${CMAKE_SOURCE_DIR}/tests/terminal/terminal_test.sh $<TARGET_FILE:orbiplot>
  ${CMAKE_SOURCE_DIR}/examples WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
# Run alone: it reads the pane after fixed pauses, which a loaded machine may overrun.
set_tests_properties(terminal_tmux PROPERTIES SKIP_RETURN_CODE 77 RUN_SERIAL TRUE)
# F9, Ctrl-C and SIGTERM in the middle of a sparse listing of 64 GB, in tmux.
add_test(NAME terminal_sparse_interrupt
  COMMAND ${CMAKE_SOURCE_DIR}/tests/terminal/sparse_interrupt_test.sh $<TARGET_FILE:orbiplot>
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(terminal_sparse_interrupt PROPERTIES SKIP_RETURN_CODE 77 RUN_SERIAL TRUE)
# A listing removed, or made a named pipe or a folder, at the field question, in tmux.
add_test(NAME terminal_file_gone
  COMMAND ${CMAKE_SOURCE_DIR}/tests/terminal/file_gone_test.sh $<TARGET_FILE:orbiplot>
  ${CMAKE_SOURCE_DIR}/examples WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(terminal_file_gone PROPERTIES SKIP_RETURN_CODE 77 RUN_SERIAL TRUE)
