# app/: the window, the camera, the frame and the World that joins the rules to the screen.
list(APPEND KELVO_SOURCES
  app/ScreenSize.cpp
  app/DataPath.cpp
  app/DataText.cpp
  app/Application.cpp
  app/SceneSetup.cpp
  app/LoadingSteps.cpp
  app/Plane.cpp
  app/Frustum.cpp
  app/Camera.cpp
  app/CameraController.cpp
  app/InputSource.cpp
  app/World.cpp
)
