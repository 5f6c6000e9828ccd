# The random-key soak on demand (tests/unit/robust_soak_test.cpp runs it briefly with fixed
# seeds): build/orbi_soak --keys 1000000 --seed 1
add_executable(orbi_soak ${CMAKE_CURRENT_LIST_DIR}/soak_main.cpp)
target_link_libraries(orbi_soak PRIVATE orbi_test_support orbi_hosts orbi_program orbi_platform)
target_compile_definitions(orbi_soak PRIVATE
  ORBI_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ORBI_BINARY_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(orbi_soak orbi_font_files)
