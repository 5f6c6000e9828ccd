# The user's documents against the program: the README's and the man page's command lines
# run as written (and the README's picture made again), and the bash completion run in
# bash. The options of the table in --help and in the man page are app_docs_test's.
add_test(NAME docs_commands
  COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/docs/doc_commands_test.py ${CMAKE_SOURCE_DIR}
  $<TARGET_FILE_DIR:orbiplot>
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
add_test(NAME docs_completion
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/docs/completion_test.sh ${ORBI_COMPLETION}
  $<TARGET_FILE:orbiplot>
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
