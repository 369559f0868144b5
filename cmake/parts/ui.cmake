list(APPEND KELVO_SOURCES
  ui/BaseInterface.cpp
  ui/Text.cpp
  ui/InterfaceLayout.cpp
)
list(APPEND KELVO_GTESTS
  tests/test_ui_layout_parser.cpp
  tests/test_ui_interface.cpp
  tests/test_ui_text.cpp
)
list(APPEND KELVO_TOOLS
  tools/ui_shot.cpp
)
