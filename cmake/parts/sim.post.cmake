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
# named with its file and line, as a problem or as a warning. A few seconds; in Release trees only, since under the
# sanitizers each copy's shader compiles take minutes (the checker's parts run there in test_data_check).
if(KELVO_TESTS AND NOT KELVO_SANITIZE)
  add_test(NAME check_mistakes COMMAND bash ${CMAKE_SOURCE_DIR}/tests/cli/check_mistakes.sh
                                       $<TARGET_FILE:kelvoshard-sim> ${CMAKE_SOURCE_DIR}/data)
  set_tests_properties(check_mistakes PROPERTIES TIMEOUT 300)
endif()

# Every command of the data-file guide, run where it says, and the figures it gives compared with what they print
# (tests/cli/guide_commands.sh): 400 matches and a few checks, about ten seconds in a Release tree, and in Release
# trees only, where its hundreds of matches take seconds rather than minutes.
if(KELVO_TESTS AND NOT KELVO_SANITIZE)
  add_test(NAME guide_commands COMMAND bash ${CMAKE_SOURCE_DIR}/tests/cli/guide_commands.sh
                                       $<TARGET_FILE:kelvoshard-sim> ${CMAKE_SOURCE_DIR}/data
                                       ${CMAKE_SOURCE_DIR}/docs/data-files.md)
  set_tests_properties(guide_commands PROPERTIES TIMEOUT 120)
endif()

# Network play through kelvoshard-sim host and join on 127.0.0.1 (tests/net/net_match.sh): 20 matches on loopback
# replayed from both sides' recordings, a join refused for a changed unit file, and two short matches through a UDP
# relay that delays, loses, doubles and reorders datagrams (tests/net/udp_relay.cpp). The relay's matches run at the
# game's pace, about a minute and a half: in Release trees only (label slow), where the steps keep up with the clock.
if(KELVO_TESTS)
  add_executable(udp_relay tests/net/udp_relay.cpp)
  target_link_libraries(udp_relay PRIVATE kelvo_testsupport)
  set(KELVO_NET_MATCH_TESTS loopback=300 refused=120)
  if(NOT KELVO_SANITIZE)
    list(APPEND KELVO_NET_MATCH_TESTS relay=330)
  endif()
  foreach(entry ${KELVO_NET_MATCH_TESTS})
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 mode)
    list(GET pair 1 seconds)
    add_test(NAME net_match_${mode}
      COMMAND bash ${CMAKE_SOURCE_DIR}/tests/net/net_match.sh $<TARGET_FILE:kelvoshard-sim> $<TARGET_FILE:udp_relay> ${mode})
    set_tests_properties(net_match_${mode} PROPERTIES TIMEOUT ${seconds} LABELS net)
  endforeach()
  if(NOT KELVO_SANITIZE)
    set_property(TEST net_match_relay APPEND PROPERTY LABELS slow)
  endif()
endif()
