# audio/: the game library plays through OpenAL and reads its sound files with libsndfile.
target_link_libraries(kelvo PUBLIC OpenAL::OpenAL PkgConfig::SNDFILE)
