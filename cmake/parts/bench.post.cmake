# bench/: benchmarks of the simulation, the frames and the start-up; bash scripts/bench.sh builds and runs them all.
if(KELVO_BENCH)
  find_package(benchmark REQUIRED)
  add_library(kelvo_bench_support STATIC bench/BattleScene.cpp bench/ProcessFigures.cpp)
  target_link_libraries(kelvo_bench_support PUBLIC kelvo)
  target_compile_definitions(kelvo_bench_support PUBLIC KELVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")

  add_executable(bench_simulation bench/bench_simulation.cpp)
  target_link_libraries(bench_simulation PRIVATE kelvo_bench_support benchmark::benchmark)
  add_executable(bench_frames bench/bench_frames.cpp bench/FrameSplit.cpp)
  target_link_libraries(bench_frames PRIVATE kelvo_bench_support)
  add_executable(bench_startup bench/bench_startup.cpp)
  target_link_libraries(bench_startup PRIVATE kelvo_bench_support)
  # What network play adds to a frame: two sides on 127.0.0.1 against the same steps without a network.
  add_executable(bench_network bench/bench_network.cpp)
  target_link_libraries(bench_network PRIVATE kelvo_bench_support benchmark::benchmark)
  add_executable(bench_matches bench/bench_matches.cpp)
  target_link_libraries(bench_matches PRIVATE kelvo_bench_support)
  # Players on a match server: handshake signatures checked, rated matches kept, the leaderboard of 100,000.
  add_executable(bench_store bench/bench_store.cpp)
  target_link_libraries(bench_store PRIVATE kelvo benchmark::benchmark)

  # Ratings on a match server: results kept from its path, the leaderboard through the protocol, quick pairing.
  add_executable(bench_rated bench/bench_rated.cpp)
  target_link_libraries(bench_rated PRIVATE kelvo_bench_support benchmark::benchmark)

  # Drawing costs of the ground and the outlined models; run from data/ under a display.
  add_executable(bench_scene bench/bench_scene.cpp)
  target_link_libraries(bench_scene PRIVATE kelvo benchmark::benchmark)
endif()
