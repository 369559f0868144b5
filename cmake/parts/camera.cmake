list(APPEND KELVO_SOURCES
  app/Plane.cpp
  app/Frustum.cpp
  app/Camera.cpp
  app/CameraController.cpp
  app/InputSource.cpp
  terrain/HeightGrid.cpp
)
