# tests/fuzz/: libFuzzer targets (KELVO_FUZZ trees only): one per data reader and one for the model import, each
# with a seed corpus made of our own data files in tests/fuzz/corpus/<target>/ and the reader's keywords in
# tests/fuzz/dict/<target>.dict. CTest runs each for KELVO_FUZZ_SECONDS (20 by default); longer runs are
# documented in README.md.
if(KELVO_FUZZ)
  set(KELVO_FUZZ_SECONDS 20 CACHE STRING "Seconds each fuzz target runs under CTest")
  set(KELVO_FUZZ_TARGETS fuzz_unit_config fuzz_asset_config fuzz_interface_layout fuzz_height_grid fuzz_model_import
      fuzz_match_recording)
  add_custom_target(kelvo_fuzzers)
  enable_testing()
  foreach(fuzzer ${KELVO_FUZZ_TARGETS})
    add_executable(${fuzzer} tests/fuzz/${fuzzer}.cpp)
    target_link_libraries(${fuzzer} PRIVATE kelvo)
    target_link_options(${fuzzer} PRIVATE -fsanitize=fuzzer)
    add_dependencies(kelvo_fuzzers ${fuzzer})
    add_test(NAME ${fuzzer}
      COMMAND bash ${CMAKE_SOURCE_DIR}/tests/fuzz/run_fuzzer.sh $<TARGET_FILE:${fuzzer}> ${KELVO_FUZZ_SECONDS}
              ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${fuzzer} ${CMAKE_BINARY_DIR}/fuzz/${fuzzer}
              -dict=${CMAKE_SOURCE_DIR}/tests/fuzz/dict/${fuzzer}.dict)
    set_tests_properties(${fuzzer} PROPERTIES LABELS fuzz TIMEOUT 600)
  endforeach()
endif()
