# Spatial indexes of the frame's units: same choices and sums as scanning the whole list, at a fraction of the cost.
list(APPEND KELVO_SOURCES
  game/UnitIndex.cpp
  game/UnitGrid.cpp
)
list(APPEND KELVO_GTESTS
  tests/test_combat_index_equivalence.cpp
)
