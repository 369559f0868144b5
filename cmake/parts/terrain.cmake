# terrain/: the height grid the units walk on and the two drawn terrains.
kelvo_layer(terrain
  SOURCES
    terrain/HeightPicture.cpp
    terrain/HeightGrid.cpp
    terrain/HeightMapTerrain.cpp
    terrain/HeightMeshPrefetch.cpp
    terrain/TesselatedTerrain.cpp
  LINKS kelvo_base kelvo_render
)
