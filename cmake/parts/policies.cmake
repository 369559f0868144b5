# policies/: the players policies choose action codes for, one per file pair; they read a match through app/'s
# PlayerView. Each registers itself when the program starts, so these objects are linked whole into every program that
# uses the library (the kelvo_policies object library, made in CMakeLists.txt).
list(APPEND KELVO_POLICIES
  policies/IdlePolicy.cpp
  policies/RandomPolicy.cpp
  policies/GreedyPolicy.cpp
  policies/ComputerPolicy.cpp
  policies/OnlyKindPolicy.cpp
)
