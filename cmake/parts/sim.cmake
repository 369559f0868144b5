# sim/: the headless front end of the rules: matches between policies, replays of recorded matches and the data
# checker, built into build/kelvoshard-sim (see sim.post.cmake).
kelvo_layer(sim
  SOURCES
    sim/MatchRunner.cpp
    sim/MatchSummary.cpp
    sim/KindMatrix.cpp
    sim/MatchReplay.cpp
    sim/OfflineShaderCheck.cpp
    sim/DataWarnings.cpp
    sim/DataCheck.cpp
    sim/SimArguments.cpp
    sim/NetworkMatch.cpp
    sim/StoreCommands.cpp
    sim/BlindClients.cpp
  LINKS kelvo_base kelvo_game kelvo_render kelvo_terrain kelvo_ui kelvo_assets kelvo_audio kelvo_app kelvo_net
    glslang::glslang glslang::glslang-default-resource-limits
)
# Debian builds glslang without run-time type information, which the undefined-behaviour sanitizer's check of virtual
# calls needs: that one check is left out of the file that calls glslang.
if(KELVO_SANITIZE OR KELVO_FUZZ)
  set_source_files_properties(sim/OfflineShaderCheck.cpp PROPERTIES COMPILE_OPTIONS -fno-sanitize=vptr)
endif()
