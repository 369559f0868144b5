list(APPEND KELVO_SOURCES
  render/BaseGameObject.cpp
  render/GameObject.cpp
  render/CelShadedGameObject.cpp
  terrain/HeightMapTerrain.cpp
  terrain/TesselatedTerrain.cpp
)
list(APPEND KELVO_GTESTS
  tests/test_shaders_render.cpp
  tests/test_drawables.cpp
  tests/test_terrain_heightmap.cpp
  tests/test_terrain_tesselated.cpp
)
list(APPEND KELVO_TOOLS
  tools/scene_shot.cpp
)
