# ui/: screen pictures, the layout file and text.
list(APPEND KELVO_SOURCES
  ui/BaseInterface.cpp
  ui/Text.cpp
  ui/ComputerCue.cpp
  ui/InterfaceLayout.cpp
)
