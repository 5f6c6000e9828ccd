# The user's documents against the program: the bash completion run in bash.
add_test(NAME docs_completion
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/docs/completion_test.sh ${ORBI_COMPLETION}
  $<TARGET_FILE:orbiplot>
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
