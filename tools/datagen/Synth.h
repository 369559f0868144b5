#pragma once

#include <cstdint>
#include <vector>

// A small layered synthesiser: each sound is a sum of layers, each layer one oscillator or noise source with a
// pitch glide, an attack-and-decay envelope and optional filters. Same recipe, same samples on every run.

enum class Wave { sine, triangle, saw, square, noise };

struct Layer {
    Wave wave = Wave::sine;
    // When the layer begins and how long it lasts, in seconds from the sound's start.
    float start = 0.0f;
    float length = 0.1f;
    // Frequency at the layer's start and end in Hz, glided exponentially; unused by noise.
    float pitch = 440.0f;
    float pitchEnd = 440.0f;
    // A rise to full level along half a cosine, then an exponential fall with this time constant (amplitude 1/e),
    // in seconds.
    float attack = 0.004f;
    float decay = 0.1f;
    float gain = 1.0f;
    // Second-order Butterworth filters; 0 leaves the layer unfiltered on that side.
    float lowpass = 0.0f;
    float highpass = 0.0f;
    // Pitch wobble: rate in Hz and depth as a fraction of the frequency.
    float vibratoRate = 0.0f;
    float vibratoDepth = 0.0f;
    // Seed of the noise source.
    uint32_t seed = 1;
};

struct SoundRecipe {
    // Length of the whole sound in seconds.
    float length = 0.5f;
    // Peak level of the finished sound, as a fraction of full scale.
    float peak = 0.7f;
    std::vector<Layer> layers;
};

// Every layer ends with a fade of this length, so no layer stops with a click.
inline constexpr float kLayerFadeSeconds = 0.01f;
// The finished sound fades in and out over these lengths.
inline constexpr float kSoundFadeInSeconds = 0.003f;
inline constexpr float kSoundFadeOutSeconds = 0.03f;

// The recipe rendered at the given rate and scaled to its peak, with the fades applied.
std::vector<float> renderSound(const SoundRecipe& recipe, int sampleRate);

// Rounds samples in -1..1 to 16-bit values, clamping anything outside.
std::vector<int16_t> toPcm16(const std::vector<float>& samples);
