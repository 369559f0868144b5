list(APPEND KELVO_GTESTS
  tests/test_data_files.cpp
)
