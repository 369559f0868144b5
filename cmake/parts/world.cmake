list(APPEND KELVO_SOURCES
  app/World.cpp
  assets/AssetConfig.cpp
)
list(APPEND KELVO_GTESTS
  tests/test_world_rules.cpp
  tests/test_asset_config.cpp
  tests/test_world_gl.cpp
)
