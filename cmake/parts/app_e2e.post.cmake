if(KELVO_TESTS)
  add_test(NAME e2e_app_shell
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/app_shell.sh $<TARGET_FILE:kelvoshard>)
  set_tests_properties(e2e_app_shell PROPERTIES TIMEOUT 180)
endif()
