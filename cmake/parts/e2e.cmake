# Whole-game behaviour found through the window checks, pinned down without a window.
list(APPEND KELVO_GTESTS
  tests/test_world_frame_rate.cpp
)
