# assets/: the asset configuration and the tables it loads.
kelvo_layer(assets
  SOURCES
    assets/AssetConfig.cpp
  LINKS kelvo_base kelvo_render
)
