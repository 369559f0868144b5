# tools/: one executable per file, linked to the game library (run from data/ under a display).
list(APPEND KELVO_TOOLS
  tools/scene_shot.cpp
  tools/ui_shot.cpp
)

# tools/layers/: the layer rules of the source tree (docs/layers.txt), read by tests/test_layers.cpp and by
# build/layer_check, which checks a tree or prints the table for docs/architecture.md. Knows nothing of the game.
add_library(kelvo_layer_rules STATIC tools/layers/LayerRules.cpp)
target_include_directories(kelvo_layer_rules PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(kelvo_layer_rules PRIVATE -Wall -Wextra)
add_executable(layer_check tools/layer_check.cpp)
target_link_libraries(layer_check PRIVATE kelvo_layer_rules)
