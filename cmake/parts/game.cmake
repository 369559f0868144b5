# game/: the rules, free of GL. A unit holds its drawable and walks on the height grid, so the rules link the two
# libraries that give those (the edges docs/architecture.md lists).
kelvo_layer(game
  SOURCES
    game/unit.cpp
    game/projectile.cpp
    game/UnitTemplate.cpp
    game/UnitConfig.cpp
    game/UnitIndex.cpp
    game/UnitGrid.cpp
    game/RandomSource.cpp
    game/SeededRandom.cpp
    app/MatchRecording.cpp
    game/PolicyRegistry.cpp
  LINKS kelvo_base kelvo_render kelvo_terrain glm::glm
)
