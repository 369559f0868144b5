# store/: what the match server keeps of its players, their ratings and their matches, in SQLite.
find_package(SQLite3 REQUIRED)
kelvo_layer(store
  SOURCES
    store/SqliteStatement.cpp
    store/SqliteStore.cpp
  LINKS kelvo_net kelvo_rating SQLite::SQLite3
)
