# net/: network play in lockstep over ENet (or in memory, for tests): the messages and their codec, the step
# authority, the host step and the session of each role. It knows the action codes and nothing else of the rules,
# and nothing of the window.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)
# libsodium: the players' Ed25519 identities and the handshake's challenges.
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
kelvo_layer(net
  SOURCES
    net/NetMessage.cpp
    net/NetEndpoint.cpp
    net/StoreQuery.cpp
    net/StepAuthority.cpp
    net/HostStep.cpp
    net/MemoryLink.cpp
    net/LockstepSession.cpp
    net/HostSession.cpp
    net/StepReceiver.cpp
    net/JoinSession.cpp
    net/ServerSession.cpp
    net/WatchSession.cpp
    net/MatchFiles.cpp
    net/MessageBudget.cpp
    net/PlayerToken.cpp
    net/NetAddress.cpp
    net/NetOptions.cpp
    net/PlayerIdentity.cpp
  LINKS kelvo_base kelvo_game PkgConfig::ENET PkgConfig::SODIUM
)
target_compile_definitions(kelvo_net PRIVATE KELVO_PROGRAM_VERSION="${PROJECT_VERSION}")
