# audio/: battle sounds through OpenAL, read from WAV files with libsndfile; nothing of it is in game/.
find_package(OpenAL REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
kelvo_layer(audio
  SOURCES
    audio/SoundFile.cpp
    audio/SoundHost.cpp
    audio/EventSounds.cpp
    audio/VoicePool.cpp
    audio/SoundOutput.cpp
    audio/BattleSound.cpp
  LINKS kelvo_base kelvo_game kelvo_render OpenAL::OpenAL PkgConfig::SNDFILE
)
