# tools/: one executable per file, linked to the game library (run from data/ under a display).
list(APPEND KELVO_TOOLS
  tools/scene_shot.cpp
  tools/ui_shot.cpp
)
