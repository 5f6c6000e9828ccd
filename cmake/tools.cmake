# Generators of fixtures and example files: databases from a description, long report
# listings. The unit tests use the database generator's header directly.
add_executable(orbi_mkdb tools/mkdb.cpp)
add_executable(orbi_mklisting tools/mklisting.cpp)
add_executable(orbi_mkplt tools/mkplt.cpp)
