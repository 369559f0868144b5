# The match server with real processes on 127.0.0.1: its command line and a refusal of data that cannot start a
# match (tests/net/server_cli.sh); a player killed at a random step and started again comes back
# to its seat and all final hashes agree (tests/net/server_rejoin.sh, a few seconds to a minute); blind load bots
# play on a server that prints its figures (tests/net/server_blind.sh); recordings on a disk too small for them are
# named once in the log and never left looking whole, and the record folder is made or refused at start
# (tests/net/server_record.sh, mounts a 16 KiB tmpfs where permitted, a few seconds); the store of players and
# matches read back over the network, a fetched recording that replays, and a server killed after a decided match
# (tests/net/server_store.sh, two matches, under a minute); the real window
# against a bot through the server (tests/e2e/game_server.sh, label e2e).
if(KELVO_TESTS)
  add_test(NAME server_rejoin
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/net/server_rejoin.sh $<TARGET_FILE:kelvoshard-server>
            $<TARGET_FILE:kelvoshard-sim>)
  set_tests_properties(server_rejoin PROPERTIES TIMEOUT 240 LABELS net)
  add_test(NAME server_cli
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/net/server_cli.sh $<TARGET_FILE:kelvoshard-server>)
  set_tests_properties(server_cli PROPERTIES TIMEOUT 60 LABELS net)
  # The options of every program's --help against its manual page and docs/server.md's tables, and the log table's
  # lines against the server's code (tests/cli/option_docs.sh). Under a second.
  add_test(NAME option_docs
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/cli/option_docs.sh $<TARGET_FILE:kelvoshard> $<TARGET_FILE:kelvoshard-sim>
            $<TARGET_FILE:kelvoshard-server> ${CMAKE_SOURCE_DIR})
  set_tests_properties(option_docs PROPERTIES TIMEOUT 60)
  add_test(NAME server_blind
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/net/server_blind.sh $<TARGET_FILE:kelvoshard-server>
            $<TARGET_FILE:kelvoshard-sim>)
  set_tests_properties(server_blind PROPERTIES TIMEOUT 90 LABELS net)
  add_test(NAME server_record
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/net/server_record.sh $<TARGET_FILE:kelvoshard-server>
            $<TARGET_FILE:kelvoshard-sim>)
  set_tests_properties(server_record PROPERTIES TIMEOUT 240 LABELS net)
  add_test(NAME server_store
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/net/server_store.sh $<TARGET_FILE:kelvoshard-server>
            $<TARGET_FILE:kelvoshard-sim>)
  set_tests_properties(server_store PROPERTIES TIMEOUT 300 LABELS net)
  add_test(NAME e2e_game_server
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/game_server.sh $<TARGET_FILE:kelvoshard>
            $<TARGET_FILE:kelvoshard-server> $<TARGET_FILE:kelvoshard-sim>)
  set_tests_properties(e2e_game_server PROPERTIES TIMEOUT 150 LABELS e2e SKIP_RETURN_CODE 77
    RESOURCE_LOCK kelvo_e2e_game ENVIRONMENT_MODIFICATION "DISPLAY=unset:")
endif()
