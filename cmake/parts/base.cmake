# base/: what every layer needs and that holds no GL: data paths and file names, the data-text line reader, the screen
# size, loading steps, the file prefetch worker and the command lines' common ground on CLI11 (header-only).
find_package(CLI11 CONFIG REQUIRED)
kelvo_layer(base
  SOURCES
    base/ScreenSize.cpp
    base/DataPath.cpp
    base/DataText.cpp
    base/LoadingSteps.cpp
    base/FileStamp.cpp
    base/StateFolder.cpp
    base/CommandLine.cpp
  LINKS Threads::Threads CLI11::CLI11
)
