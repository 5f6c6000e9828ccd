# libFuzzer harnesses, one per thing the program reads from outside (fuzz/*_fuzz.cpp), in a
# build configuration of their own with clang, AddressSanitizer and UndefinedBehaviorSanitizer:
#
#   cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DORBI_FUZZ=ON -DORBI_TESTS=OFF
#   cmake --build build-fuzz -j
#
# scripts/fuzz.sh builds them and runs them (see docs/developers.md). This file sets the
# build options, before any library is defined; fuzz/CMakeLists.txt defines the harnesses.
option(ORBI_FUZZ "Build the libFuzzer harnesses (clang only)" OFF)

if(ORBI_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "The fuzz harnesses need clang: -DCMAKE_CXX_COMPILER=clang++")
  endif()
  # Every library is instrumented for the fuzzer; only the harnesses link its main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
