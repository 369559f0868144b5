list(APPEND KELVO_SOURCES
  game/unit.cpp
  game/projectile.cpp
  game/UnitTemplate.cpp
  game/UnitConfig.cpp
)
list(APPEND KELVO_GTESTS
  tests/test_units.cpp
  tests/test_projectiles.cpp
  tests/test_unit_config.cpp
  tests/test_unit_balance.cpp
)
