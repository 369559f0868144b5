# build/kelvoshard-sim: the rules without a window (sim/main.cpp).
add_executable(kelvoshard-sim sim/main.cpp)
target_link_libraries(kelvoshard-sim PRIVATE kelvo)
target_compile_options(kelvoshard-sim PRIVATE -Wall -Wextra)

# The runner as a user runs it (tests/cli/sim_cli.sh): help, usage errors, matches on one job and two, the checker
# and replays of files that are no recordings. A few seconds.
if(KELVO_TESTS)
  add_test(NAME sim_cli COMMAND bash ${CMAKE_SOURCE_DIR}/tests/cli/sim_cli.sh $<TARGET_FILE:kelvoshard-sim>)
  set_tests_properties(sim_cli PROPERTIES TIMEOUT 300)
endif()

# The checker against copies of data/ with one typical modder's mistake each (tests/cli/check_mistakes.cases): each is
# named with its file and line, as a problem or as a warning. A few seconds.
if(KELVO_TESTS)
  add_test(NAME check_mistakes COMMAND bash ${CMAKE_SOURCE_DIR}/tests/cli/check_mistakes.sh
                                       $<TARGET_FILE:kelvoshard-sim> ${CMAKE_SOURCE_DIR}/data)
  set_tests_properties(check_mistakes PROPERTIES TIMEOUT 300)
endif()

# Every command of the data-file guide, run where it says, and the figures it gives compared with what they print
# (tests/cli/guide_commands.sh): 400 matches and a few checks, about ten seconds in a Release tree.
if(KELVO_TESTS)
  add_test(NAME guide_commands COMMAND bash ${CMAKE_SOURCE_DIR}/tests/cli/guide_commands.sh
                                       $<TARGET_FILE:kelvoshard-sim> ${CMAKE_SOURCE_DIR}/data
                                       ${CMAKE_SOURCE_DIR}/docs/data-files.md)
  set_tests_properties(guide_commands PROPERTIES TIMEOUT 120)
endif()
