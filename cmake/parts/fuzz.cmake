# tests/fuzz/: fuzzing of the data readers with clang's libFuzzer, in a tree of its own:
#   cmake -S . -B build-fuzz -DKELVO_FUZZ=ON -DKELVO_TESTS=OFF -DKELVO_BENCH=OFF \
#         -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
# Everything in that tree is instrumented for coverage, AddressSanitizer and UndefinedBehaviorSanitizer.
option(KELVO_FUZZ "Build the libFuzzer targets of the data readers (needs clang)" OFF)
if(KELVO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KELVO_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

