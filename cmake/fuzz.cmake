# libFuzzer harnesses, one per thing the program reads from outside (fuzz/*_fuzz.cpp), in a
# build configuration of their own with clang, AddressSanitizer and UndefinedBehaviorSanitizer:
#
#   cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DORBI_FUZZ=ON -DORBI_TESTS=OFF
#   cmake --build build-fuzz -j
#
# scripts/fuzz.sh builds them and runs them (see README.md).
option(ORBI_FUZZ "Build the libFuzzer harnesses (clang only)" OFF)

if(ORBI_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "The fuzz harnesses need clang: -DCMAKE_CXX_COMPILER=clang++")
  endif()
  # Every library is instrumented for the fuzzer; only the harnesses link its main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)

  file(GLOB ORBI_FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*_fuzz.cpp)
  set(ORBI_FUZZ_HARNESSES "")
  foreach(source ${ORBI_FUZZ_SOURCES})
    get_filename_component(name ${source} NAME_WE)
    string(REGEX REPLACE "_fuzz$" "" name ${name})
    list(APPEND ORBI_FUZZ_HARNESSES ${name})
  endforeach()

  # Defined once the libraries and their curses settings exist.
  function(orbi_add_fuzz_harnesses)
    foreach(harness ${ORBI_FUZZ_HARNESSES})
      add_executable(${harness}_fuzz ${CMAKE_SOURCE_DIR}/fuzz/${harness}_fuzz.cpp)
      target_link_libraries(${harness}_fuzz PRIVATE orbi_hosts orbi_program orbi_platform)
      target_link_options(${harness}_fuzz PRIVATE -fsanitize=fuzzer)
      target_compile_definitions(${harness}_fuzz PRIVATE
        ORBI_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ORBI_BINARY_DIR="${CMAKE_BINARY_DIR}")
      target_include_directories(${harness}_fuzz PRIVATE ${NCURSESW_INCLUDE_DIRS})
      add_dependencies(${harness}_fuzz orbi_font_files)
    endforeach()
  endfunction()
  cmake_language(DEFER CALL orbi_add_fuzz_harnesses)
endif()
