# tools/datagen/: the data generator, several files, so it is declared here rather than through KELVO_TOOLS.
add_executable(gen_data
  tools/datagen/main.cpp
  tools/datagen/Image.cpp
  tools/datagen/Noise.cpp
  tools/datagen/Terrain.cpp
  tools/datagen/Preview.cpp
  tools/datagen/Showcase.cpp
  tools/datagen/GroundTextures.cpp
  tools/datagen/Mesh.cpp
  tools/datagen/Atlas.cpp
  tools/datagen/Models.cpp
  tools/datagen/UnitTextures.cpp
  tools/datagen/Scenery.cpp
  tools/datagen/Font.cpp
  tools/datagen/Pictures.cpp
  tools/datagen/Icon.cpp
  tools/datagen/Synth.cpp
  tools/datagen/Sounds.cpp
)
target_include_directories(gen_data PRIVATE ${CMAKE_SOURCE_DIR} ${IL_INCLUDE_DIR})
target_link_libraries(gen_data PRIVATE ${IL_LIBRARIES} Freetype::Freetype glm::glm PkgConfig::SNDFILE)
target_compile_options(gen_data PRIVATE -Wall -Wextra)
target_compile_definitions(gen_data PRIVATE KELVO_DATA_DIR="${CMAKE_SOURCE_DIR}/data"
  KELVO_ICON_DIR="${CMAKE_SOURCE_DIR}/packaging/icons")

# The shipped sound files are compared with what the generator's recipes make.
if(KELVO_TESTS)
  target_sources(test_sound_files PRIVATE tools/datagen/Synth.cpp tools/datagen/Sounds.cpp tools/datagen/Noise.cpp)
endif()
