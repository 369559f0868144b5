# ui/: screen pictures, the layout file and text.
kelvo_layer(ui
  SOURCES
    ui/BaseInterface.cpp
    ui/Text.cpp
    ui/ComputerCue.cpp
    ui/StatusLine.cpp
    ui/HealthBars.cpp
    ui/InterfaceLayout.cpp
  LINKS kelvo_base kelvo_game kelvo_render Freetype::Freetype
)
