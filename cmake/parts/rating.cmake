# rating/: the players' Glicko-2 ratings; the standard library only.
kelvo_layer(rating
  SOURCES
    rating/Glicko2.cpp
)
