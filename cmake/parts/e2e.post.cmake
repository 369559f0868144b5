# Whole-game checks: the real binary started from data/ in a window, driven by xdotool, judged by screenshots.
# Each runs on a private Xvfb of its own (DISPLAY is taken away), so that no other test's window covers it,
# and one at a time, so that their frame rates stay playable on two cores.
if(KELVO_TESTS)
  set(KELVO_E2E_GAME_TESTS
    startup=120
    match=150
    cards=200
    switches=200
  )
  foreach(entry ${KELVO_E2E_GAME_TESTS})
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 name)
    list(GET pair 1 seconds)
    add_test(NAME e2e_game_${name}
      COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/game_${name}.sh $<TARGET_FILE:kelvoshard>)
    set_tests_properties(e2e_game_${name} PROPERTIES
      TIMEOUT ${seconds}
      LABELS e2e
      SKIP_RETURN_CODE 77
      RESOURCE_LOCK kelvo_e2e_game
      ENVIRONMENT_MODIFICATION "DISPLAY=unset:")
  endforeach()
endif()
