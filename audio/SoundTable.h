#pragma once

#include <string>

// Every sound of the game: the file the data generator writes and the game reads (in the folder below), and how
// loud and how often the game plays it. Shared by the game, the data generator and the data checks.

// The folder of the sound files below the data directory.
inline constexpr const char* kSoundFolder = "Sound";

// The files' common format: 16-bit mono PCM WAV at this rate.
inline constexpr int kSoundSampleRate = 44100;

enum class SoundId : int {
    CardSwordsman,
    CardArcher,
    CardCleric,
    CardBrute,
    Denied,
    Strike,
    BruteStrike,
    ArrowRelease,
    ArrowHitUnit,
    ArrowHitGround,
    Heal,
    Death,
    AncientHit,
    AncientFall,
    Victory,
};

inline constexpr int kSoundCount = static_cast<int>(SoundId::Victory) + 1;

struct SoundEntry {
    SoundId id = SoundId::Strike;
    // File name inside kSoundFolder.
    const char* file = "";
    // The longest the file may last, in seconds.
    float longest = 1.5f;
    // Gain the game plays it with, before distance.
    float gain = 1.0f;
    // The most voices this sound holds at once, so that a crowd of one kind of blow cannot take every voice.
    int maxVoices = 8;
};

// In SoundId order.
inline constexpr SoundEntry kSoundTable[kSoundCount] = {
    {SoundId::CardSwordsman, "card swordsman.wav", 1.5f, 0.8f, 4},
    {SoundId::CardArcher, "card archer.wav", 1.5f, 0.8f, 4},
    {SoundId::CardCleric, "card cleric.wav", 1.5f, 0.8f, 4},
    {SoundId::CardBrute, "card brute.wav", 1.5f, 0.8f, 4},
    {SoundId::Denied, "denied.wav", 1.5f, 0.6f, 2},
    {SoundId::Strike, "strike.wav", 1.5f, 0.7f, 8},
    {SoundId::BruteStrike, "brute strike.wav", 1.5f, 0.9f, 6},
    {SoundId::ArrowRelease, "arrow release.wav", 1.5f, 0.6f, 6},
    {SoundId::ArrowHitUnit, "arrow hit.wav", 1.5f, 0.7f, 6},
    {SoundId::ArrowHitGround, "arrow ground.wav", 1.5f, 0.5f, 4},
    {SoundId::Heal, "heal.wav", 1.5f, 0.6f, 4},
    {SoundId::Death, "death.wav", 1.5f, 0.8f, 6},
    {SoundId::AncientHit, "ancient hit.wav", 1.5f, 0.8f, 2},
    {SoundId::AncientFall, "ancient fall.wav", 1.5f, 1.0f, 2},
    {SoundId::Victory, "victory.wav", 4.0f, 0.9f, 1},
};

inline constexpr const SoundEntry& soundEntry(SoundId id)
{
    return kSoundTable[static_cast<int>(id)];
}

// The sound's data path, as the game's other data paths are written: "\Sound\heal.wav".
inline std::string soundDataPath(const SoundEntry& entry)
{
    return std::string("\\") + kSoundFolder + "\\" + entry.file;
}
