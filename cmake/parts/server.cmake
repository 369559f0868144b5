# server/: the match server, built into build/kelvoshard-server: rooms and quick matches, every match run on the
# server's own world, watchers, players coming back by token; its front desk, and secrets from libsodium's generator.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
kelvo_layer(server
  SOURCES
    server/DelayHistogram.cpp
    server/ServerFigures.cpp
    server/ServerMatch.cpp
    server/MatchServer.cpp
    server/LocalFrontDesk.cpp
    server/RecordFolder.cpp
    server/SystemRandom.cpp
    server/ServerOptions.cpp
    server/ResultKeeper.cpp
  LINKS kelvo_base kelvo_game kelvo_net kelvo_store kelvo_app PkgConfig::SODIUM
)
add_executable(kelvoshard-server server/main.cpp)
target_link_libraries(kelvoshard-server PRIVATE kelvo)
