list(APPEND KELVO_SOURCES
  app/Plane.cpp
  app/Frustum.cpp
  app/Camera.cpp
  app/CameraController.cpp
  app/InputSource.cpp
  terrain/HeightGrid.cpp
)
list(APPEND KELVO_GTESTS
  tests/test_frustum.cpp
  tests/test_camera_controller.cpp
  tests/test_height_grid.cpp
)
