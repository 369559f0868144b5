# tests/fuzz/: libFuzzer targets (KELVO_FUZZ trees only): one per data reader, one for the model import, one for
# the network messages' codec and one for the player's identity file and name, each with a seed corpus made of our own data files (for the codec, one message of each
# type) in tests/fuzz/corpus/<target>/ and the reader's keywords in tests/fuzz/dict/<target>.dict. CTest runs each for a fixed number of inputs from a fixed seed, so that a run is the
# same on every machine and fails for an input, never for the machine's speed (the model import fuzzes Debian's Assimp,
# which is not instrumented: a slip inside it shows only when a later input trips over it). KELVO_FUZZ_SECONDS only
# caps the time on a slow machine. Longer runs are documented in README.md.
if(KELVO_FUZZ)
  set(KELVO_FUZZ_SECONDS 120 CACHE STRING "Most seconds each fuzz target runs under CTest")
  set(KELVO_FUZZ_TARGETS fuzz_unit_config fuzz_asset_config fuzz_interface_layout fuzz_height_grid fuzz_model_import
      fuzz_match_recording fuzz_net_message fuzz_player_identity)
  # Inputs per target under CTest: about 20 seconds of each on a quiet two-core machine.
  set(KELVO_FUZZ_RUNS_fuzz_unit_config 100000)
  set(KELVO_FUZZ_RUNS_fuzz_asset_config 50000)
  set(KELVO_FUZZ_RUNS_fuzz_interface_layout 60000)
  set(KELVO_FUZZ_RUNS_fuzz_height_grid 10000)
  set(KELVO_FUZZ_RUNS_fuzz_model_import 400)
  set(KELVO_FUZZ_RUNS_fuzz_match_recording 300000)
  set(KELVO_FUZZ_RUNS_fuzz_net_message 1000000)
  set(KELVO_FUZZ_RUNS_fuzz_player_identity 20000)
  # libFuzzer flags of one target, after run_fuzzer.sh's own, which they override. A model file may make the import
  # take no more than 512 MB of memory, sanitizer quarantine included, nor 5 seconds.
  set(KELVO_FUZZ_FLAGS_fuzz_model_import -rss_limit_mb=512 -timeout=5)
  # The libraries of one target, when it needs fewer than the whole game: the message codec needs the network layer only.
  set(KELVO_FUZZ_LINKS_fuzz_net_message kelvo_net)
  set(KELVO_FUZZ_LINKS_fuzz_player_identity kelvo_net)
  add_custom_target(kelvo_fuzzers)
  enable_testing()
  foreach(fuzzer ${KELVO_FUZZ_TARGETS})
    add_executable(${fuzzer} tests/fuzz/${fuzzer}.cpp)
    if(DEFINED KELVO_FUZZ_LINKS_${fuzzer})
      target_link_libraries(${fuzzer} PRIVATE ${KELVO_FUZZ_LINKS_${fuzzer}})
    else()
      target_link_libraries(${fuzzer} PRIVATE kelvo)
    endif()
    target_link_options(${fuzzer} PRIVATE -fsanitize=fuzzer)
    add_dependencies(kelvo_fuzzers ${fuzzer})
    add_test(NAME ${fuzzer}
      COMMAND bash ${CMAKE_SOURCE_DIR}/tests/fuzz/run_fuzzer.sh $<TARGET_FILE:${fuzzer}> ${KELVO_FUZZ_SECONDS}
              ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${fuzzer} ${CMAKE_BINARY_DIR}/fuzz/${fuzzer}
              -dict=${CMAKE_SOURCE_DIR}/tests/fuzz/dict/${fuzzer}.dict -seed=1 -runs=${KELVO_FUZZ_RUNS_${fuzzer}}
              ${KELVO_FUZZ_FLAGS_${fuzzer}})
    set_tests_properties(${fuzzer} PROPERTIES LABELS fuzz TIMEOUT 600)
  endforeach()
endif()
