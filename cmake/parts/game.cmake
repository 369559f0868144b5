# game/: the rules, free of GL.
list(APPEND KELVO_SOURCES
  game/unit.cpp
  game/projectile.cpp
  game/UnitTemplate.cpp
  game/UnitConfig.cpp
  game/UnitIndex.cpp
  game/UnitGrid.cpp
  game/RandomSource.cpp
  game/SeededRandom.cpp
  game/StateHash.cpp
  game/MatchRecording.cpp
  game/MatchRecorder.cpp
)
