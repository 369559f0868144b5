list(APPEND KELVO_SOURCES
  render/Renderer.cpp
)
