# The include test reads the layer rules from their own library.
if(KELVO_TESTS)
  target_link_libraries(test_layers PRIVATE kelvo_layer_rules)
endif()
