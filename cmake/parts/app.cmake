list(APPEND KELVO_SOURCES
  app/ScreenSize.cpp
  app/DataPath.cpp
  app/Application.cpp
  app/SceneSetup.cpp
  app/LoadingSteps.cpp
)
list(APPEND KELVO_GTESTS
  tests/test_app_shell.cpp
)
