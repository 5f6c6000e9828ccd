# What the tests and the fuzz harnesses share and the program never links (tests/support/:
# the drives' store in memory). The test_support_symbols test checks that none of it is in
# orbiplot.
file(GLOB ORBI_TEST_SUPPORT_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/tests/support/*.cpp)
add_library(orbi_test_support STATIC EXCLUDE_FROM_ALL ${ORBI_TEST_SUPPORT_SOURCES})
target_include_directories(orbi_test_support PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(orbi_test_support PUBLIC orbi_platform)
