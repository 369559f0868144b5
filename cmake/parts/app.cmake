# app/: the window, the camera controller, the frame and the World that joins the rules to the screen, with what
# reads or records the World: the players' view, the state hash and the recorder.
kelvo_layer(app
  SOURCES
    app/Application.cpp
    app/SceneSetup.cpp
    app/CameraController.cpp
    app/InputSource.cpp
    app/World.cpp
    app/WorldRules.cpp
    app/WorldComputers.cpp
    app/WorldScreen.cpp
    app/KeyboardSteps.cpp
    app/NetworkSteps.cpp
    app/NetworkOptions.cpp
    app/StepSounds.cpp
    app/PlayerView.cpp
    app/StateHash.cpp
    app/MatchRecording.cpp
    app/MatchRecorder.cpp
    app/RecordingFile.cpp
    app/RulesData.cpp
    app/RecordedDraws.cpp
    app/RecordedSteps.cpp
    app/PauseSwitch.cpp
    app/ReplayPlayback.cpp
    app/Renderer.cpp
  LINKS kelvo_base kelvo_game kelvo_net kelvo_render kelvo_terrain kelvo_ui kelvo_assets kelvo_audio glfw
)
