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
  game/PlayerView.cpp
  game/PolicyRegistry.cpp
)

# game/policies/: the players policies choose action codes for, one per file pair. Each registers itself when the
# program starts, so these objects are linked whole into every program that uses the library.
list(APPEND KELVO_POLICIES
  game/policies/IdlePolicy.cpp
  game/policies/RandomPolicy.cpp
  game/policies/GreedyPolicy.cpp
  game/policies/ComputerPolicy.cpp
  game/policies/OnlyKindPolicy.cpp
)
