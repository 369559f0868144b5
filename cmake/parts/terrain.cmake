# terrain/: the height grid the units walk on and the two drawn terrains.
list(APPEND KELVO_SOURCES
  terrain/HeightPicture.cpp
  terrain/HeightGrid.cpp
  terrain/HeightMapTerrain.cpp
  terrain/HeightMeshPrefetch.cpp
  terrain/TesselatedTerrain.cpp
)
