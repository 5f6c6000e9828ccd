# The converters (screen image files to pictures, printer spools to pages) and the app
# around the program: its command line and subcommands, the user's data folder, the example
# drive copy and the installed program's own files. Pages go to PDF through cairo, which is
# loaded at run time when a PDF is written (its headers are needed to build, its library
# only then): the program's own start-up loads no font or X library.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CAIRO REQUIRED cairo cairo-pdf)

file(GLOB ORBI_CONVERT_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/convert/*.cpp)
add_library(orbi_convert STATIC ${ORBI_CONVERT_SOURCES})
target_include_directories(orbi_convert SYSTEM PRIVATE ${CAIRO_INCLUDE_DIRS})
target_link_libraries(orbi_convert PUBLIC orbi_platform ${CMAKE_DL_LIBS})

file(GLOB ORBI_APP_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/app/*.cpp)
add_library(orbi_app STATIC ${ORBI_APP_SOURCES})
target_link_libraries(orbi_app PUBLIC orbi_convert orbi_hosts orbi_program orbi_platform)

# An installed program finds its data folder from its own place, so that an installation
# under any prefix (cmake --install --prefix) works; the configured folder is the fallback.
file(RELATIVE_PATH ORBI_DATA_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR} ${ORBI_DATA_DIR})
target_compile_definitions(orbi_app PRIVATE
  ORBI_DATA_DIR="${ORBI_DATA_DIR}"
  ORBI_DATA_FROM_BIN="${ORBI_DATA_FROM_BIN}"
  ORBI_SOURCE_EXAMPLES="${PROJECT_SOURCE_DIR}/examples"
  ORBI_VERSION="${PROJECT_VERSION}")

install(FILES ${PROJECT_SOURCE_DIR}/docs/orbiplot.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The bash completion of the commands and their options, written from the option table by a
# small generator that compiles the table itself.
add_executable(orbi_completion_gen ${PROJECT_SOURCE_DIR}/tools/completion_gen.cpp
  ${PROJECT_SOURCE_DIR}/src/app/option_table.cpp ${PROJECT_SOURCE_DIR}/src/app/options.cpp)
target_include_directories(orbi_completion_gen PRIVATE ${PROJECT_SOURCE_DIR}/src)
set(ORBI_COMPLETION ${PROJECT_BINARY_DIR}/completion/orbiplot)
add_custom_command(
  OUTPUT ${ORBI_COMPLETION}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/completion
  COMMAND orbi_completion_gen ${ORBI_COMPLETION}
  DEPENDS orbi_completion_gen
  COMMENT "Generating the bash completion")
add_custom_target(orbi_completion DEPENDS ${ORBI_COMPLETION})
install(FILES ${ORBI_COMPLETION} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
