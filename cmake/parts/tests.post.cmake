# The model tests write Draco-compressed glTF files with Draco's own encoder, the library Assimp decodes them with
# (libassimp-dev depends on it).
if(KELVO_TESTS)
  find_package(draco REQUIRED)
  target_link_libraries(test_model_headers PRIVATE draco::draco)
endif()
