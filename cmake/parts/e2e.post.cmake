# tests/e2e/: the real game in a window, driven by xdotool.
if(KELVO_TESTS)
  add_test(NAME e2e_app_shell
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/app_shell.sh $<TARGET_FILE:kelvoshard>)
  set_tests_properties(e2e_app_shell PROPERTIES TIMEOUT 180 SKIP_RETURN_CODE 77)
endif()

# Whole-game checks: the real binary started from data/ in a window, driven by xdotool, judged by screenshots.
# Each runs on a private Xvfb of its own (DISPLAY is taken away), so that no other test's window covers it,
# and one at a time, so that their frame rates stay playable on two cores.
if(KELVO_TESTS)
  # name=timeout in seconds; each runs tests/e2e/game_<name>.sh with the game binary.
  set(KELVO_E2E_GAME_TESTS
    startup=120
    match=150
    cards=300
    switches=300
    win=300
    replay=300
    replay_window=420
    pause=300
    health_bars=400
    clear=150
    fight=200
    stopped=400
    sound=240
    pictures=150
    computer=360
    again=300
    network=300
  )

  # The close box needs a WM_DELETE_WINDOW request, which xdotool cannot send without a window manager.
  find_package(X11)
  if(X11_FOUND)
    add_executable(close_request tests/e2e/close_request.cpp)
    target_include_directories(close_request PRIVATE ${X11_INCLUDE_DIR})
    target_link_libraries(close_request PRIVATE ${X11_LIBRARIES})
    list(APPEND KELVO_E2E_GAME_TESTS quit=150)
  endif()

  foreach(entry ${KELVO_E2E_GAME_TESTS})
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 name)
    list(GET pair 1 seconds)
    set(extra_arguments "")
    if(name STREQUAL "quit")
      set(extra_arguments $<TARGET_FILE:close_request>)
    elseif(name STREQUAL "replay")
      set(extra_arguments $<TARGET_FILE:kelvoshard-sim>)
    endif()
    add_test(NAME e2e_game_${name}
      COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/game_${name}.sh $<TARGET_FILE:kelvoshard> ${extra_arguments})
    set_tests_properties(e2e_game_${name} PROPERTIES
      TIMEOUT ${seconds}
      LABELS e2e
      SKIP_RETURN_CODE 77
      RESOURCE_LOCK kelvo_e2e_game
      ENVIRONMENT_MODIFICATION "DISPLAY=unset:")
  endforeach()
endif()

# The real game against hostile data and in long play (tests/e2e/). Each gets a private Xvfb (DISPLAY is taken away)
# and runs alone among the window checks, so that its frame rate stays playable on two cores.
#   e2e_broken_data  one hand-made mistake per case of tests/e2e/broken_data.cases   label hostile_data
#   e2e_soak         four matches in a row, memory sampled after each (not in sanitizer trees, whose
#                    allocator keeps freed memory in quarantine)                       labels e2e, soak
#   e2e_match_leaks  two matches in a sanitizer tree; nothing made during play may outlive them   label leaks
if(KELVO_TESTS)
  set(KELVO_E2E_PROPERTIES RESOURCE_LOCK kelvo_e2e_game SKIP_RETURN_CODE 77 ENVIRONMENT_MODIFICATION "DISPLAY=unset:")
  add_test(NAME e2e_broken_data
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/broken_data.sh $<TARGET_FILE:kelvoshard>)
  set_tests_properties(e2e_broken_data PROPERTIES TIMEOUT 3600 LABELS hostile_data ${KELVO_E2E_PROPERTIES})
  if(KELVO_SANITIZE)
    # The game never frees what it loads at start; only the leak check below asks for a leak report.
    set_property(TEST e2e_broken_data APPEND PROPERTY ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::detect_leaks=0")
    add_test(NAME e2e_match_leaks
      COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/soak.sh $<TARGET_FILE:kelvoshard>)
    set_tests_properties(e2e_match_leaks PROPERTIES TIMEOUT 600 LABELS leaks ${KELVO_E2E_PROPERTIES})
    set_property(TEST e2e_match_leaks APPEND PROPERTY ENVIRONMENT
      SOAK_LEAK_CHECK=1 SOAK_MATCHES=2 SOAK_ROUNDS=4)
  else()
    add_test(NAME e2e_soak
      COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/soak.sh $<TARGET_FILE:kelvoshard>)
    set_tests_properties(e2e_soak PROPERTIES TIMEOUT 900 LABELS "e2e;soak" ENVIRONMENT SOAK_MATCHES=4
      ${KELVO_E2E_PROPERTIES})
  endif()
endif()

# The Debian package built from this tree (cpack), unpacked into a temporary root and started from its menu entry's
# command, its match server started and stopped; systemd-analyze verifies the server's unit and lintian checks the
# package when installed. Not in sanitizer trees, whose binaries are not for shipping.
if(KELVO_TESTS AND NOT KELVO_SANITIZE)
  add_test(NAME e2e_package COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/package.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(e2e_package PROPERTIES TIMEOUT 600 LABELS "e2e;package" SKIP_RETURN_CODE 77
    ${KELVO_E2E_PROPERTIES})
endif()
