# Whole-game checks: the real binary started from data/ in a window, driven by xdotool, judged by screenshots.
# Each runs on a private Xvfb of its own (DISPLAY is taken away), so that no other test's window covers it,
# and one at a time, so that their frame rates stay playable on two cores.
if(KELVO_TESTS)
  # name=timeout in seconds; each runs tests/e2e/game_<name>.sh with the game binary.
  set(KELVO_E2E_GAME_TESTS
    startup=120
    match=150
    cards=200
    switches=200
    win=300
    clear=150
    fight=200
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
