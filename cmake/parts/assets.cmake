# assets/: the asset configuration and the tables it loads.
list(APPEND KELVO_SOURCES
  assets/AssetConfig.cpp
)
