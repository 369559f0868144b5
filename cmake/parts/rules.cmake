list(APPEND KELVO_SOURCES
  game/unit.cpp
  game/projectile.cpp
  game/UnitTemplate.cpp
  game/UnitConfig.cpp
)
