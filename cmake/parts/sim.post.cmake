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
