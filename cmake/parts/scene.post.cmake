# Drawing costs of the ground and the outlined models; run from data/ under a display.
if(KELVO_BENCH)
  find_package(benchmark REQUIRED)
  add_executable(bench_scene bench/bench_scene.cpp)
  target_link_libraries(bench_scene PRIVATE kelvo benchmark::benchmark)
endif()
