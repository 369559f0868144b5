# libFuzzer targets (KELVO_FUZZ trees only): one per data reader, each with a seed corpus made of our own data files in
# tests/fuzz/corpus/<target>/ and the reader's keywords in tests/fuzz/dict/<target>.dict. CTest runs each for
# KELVO_FUZZ_SECONDS (20 by default); longer runs are documented in README.md.
if(KELVO_FUZZ)
  set(KELVO_FUZZ_SECONDS 20 CACHE STRING "Seconds each fuzz target runs under CTest")
  set(KELVO_FUZZ_TARGETS fuzz_unit_config fuzz_asset_config fuzz_interface_layout fuzz_height_grid)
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

# The real game against hostile data and in long play (tests/e2e/). Each gets a private Xvfb (DISPLAY is taken away)
# and runs alone among the window checks, so that its frame rate stays playable on two cores.
#   e2e_broken_data  one hand-made mistake per case of tests/e2e/broken_data.cases   label hostile_data
#   e2e_soak         four matches in a row, memory sampled after each (not in sanitizer trees, whose
#                    allocator keeps freed memory in quarantine)                       labels e2e, soak
#   e2e_match_leaks  two matches in a sanitizer tree; nothing made during play may outlive them   label leaks
if(KELVO_TESTS)
  set(KELVO_E2E_PROPERTIES RESOURCE_LOCK kelvo_e2e_game ENVIRONMENT_MODIFICATION "DISPLAY=unset:")
  add_test(NAME e2e_broken_data
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/broken_data.sh $<TARGET_FILE:kelvoshard>)
  set_tests_properties(e2e_broken_data PROPERTIES TIMEOUT 1500 LABELS hostile_data ${KELVO_E2E_PROPERTIES})
  if(KELVO_SANITIZE)
    # The game never frees what it loads at start; only the leak check below asks for a leak report.
    set_property(TEST e2e_broken_data APPEND PROPERTY ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::detect_leaks=0")
    add_test(NAME e2e_match_leaks
      COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/soak.sh $<TARGET_FILE:kelvoshard>)
    set_tests_properties(e2e_match_leaks PROPERTIES TIMEOUT 600 LABELS leaks ${KELVO_E2E_PROPERTIES})
    set_property(TEST e2e_match_leaks APPEND PROPERTY ENVIRONMENT
      SOAK_LEAK_CHECK=1 SOAK_MATCHES=2 SOAK_ROUNDS=4 SOAK_TAP_DELAY=0.4)
  else()
    add_test(NAME e2e_soak
      COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/soak.sh $<TARGET_FILE:kelvoshard>)
    set_tests_properties(e2e_soak PROPERTIES TIMEOUT 900 LABELS "e2e;soak" ENVIRONMENT SOAK_MATCHES=4
      ${KELVO_E2E_PROPERTIES})
  endif()
endif()
