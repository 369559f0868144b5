# base/: what every layer needs and that holds no GL: data paths and file names, the data-text line reader, the screen
# size, loading steps and the file prefetch worker.
kelvo_layer(base
  SOURCES
    base/ScreenSize.cpp
    base/DataPath.cpp
    base/DataText.cpp
    base/LoadingSteps.cpp
    base/FileStamp.cpp
    base/StateFolder.cpp
  LINKS Threads::Threads
)
