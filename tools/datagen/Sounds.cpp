#include "tools/datagen/Sounds.h"

#include <cstdio>

#include <sndfile.h>

namespace {

// A pitched layer starting at `start`, lasting `length`, gliding from `pitch` to `pitchEnd`.
Layer tone(Wave wave, float start, float length, float pitch, float pitchEnd, float decay, float gain)
{
    Layer layer;
    layer.wave = wave;
    layer.start = start;
    layer.length = length;
    layer.pitch = pitch;
    layer.pitchEnd = pitchEnd;
    layer.decay = decay;
    layer.gain = gain;
    return layer;
}

// A noise layer band-limited to highpass..lowpass (0 for no limit on that side).
Layer noise(float start, float length, float decay, float gain, float highpass, float lowpass, uint32_t seed)
{
    Layer layer;
    layer.wave = Wave::noise;
    layer.start = start;
    layer.length = length;
    layer.decay = decay;
    layer.gain = gain;
    layer.highpass = highpass;
    layer.lowpass = lowpass;
    layer.seed = seed;
    return layer;
}

Layer rising(Layer layer, float attack)
{
    layer.attack = attack;
    return layer;
}

Layer lowPassed(Layer layer, float cutoff)
{
    layer.lowpass = cutoff;
    return layer;
}

Layer wobbling(Layer layer, float rate, float depth)
{
    layer.vibratoRate = rate;
    layer.vibratoDepth = depth;
    return layer;
}

// A fanfare note: a filtered saw with a square an octave below, held (slow decay) with a gentle vibrato.
void addBrassNote(std::vector<Layer>& layers, float start, float length, float pitch, float gain)
{
    layers.push_back(wobbling(
        rising(lowPassed(tone(Wave::saw, start, length, pitch, pitch, 3.0f, gain), 2600.0f), 0.025f), 5.0f, 0.004f));
    layers.push_back(
        rising(lowPassed(tone(Wave::square, start, length, pitch / 2, pitch / 2, 3.0f, gain * 0.35f), 1200.0f), 0.03f));
}

}  // namespace

SoundRecipe soundRecipe(SoundId id)
{
    SoundRecipe recipe;
    std::vector<Layer>& layers = recipe.layers;
    switch (id) {
    case SoundId::CardSwordsman:
        // A blade drawn: a bright hiss with two rising metallic partials.
        recipe.length = 0.45f;
        layers.push_back(rising(noise(0.0f, 0.35f, 0.12f, 0.5f, 3000.0f, 9000.0f, 11), 0.02f));
        layers.push_back(tone(Wave::sine, 0.02f, 0.4f, 1320.0f, 1500.0f, 0.15f, 0.35f));
        layers.push_back(tone(Wave::sine, 0.02f, 0.3f, 2640.0f, 3000.0f, 0.1f, 0.2f));
        break;
    case SoundId::CardArcher:
        // A bowstring plucked: a low triangle with its octave and a short fingertip tick.
        recipe.length = 0.4f;
        layers.push_back(lowPassed(tone(Wave::triangle, 0.0f, 0.38f, 196.0f, 190.0f, 0.12f, 0.8f), 2500.0f));
        layers.push_back(tone(Wave::sine, 0.0f, 0.3f, 392.0f, 392.0f, 0.08f, 0.3f));
        layers.push_back(noise(0.0f, 0.03f, 0.01f, 0.3f, 2000.0f, 6000.0f, 12));
        break;
    case SoundId::CardCleric:
        // A chime: C6, G6 and C7 struck one after another.
        recipe.length = 0.9f;
        layers.push_back(tone(Wave::sine, 0.0f, 0.88f, 1047.0f, 1047.0f, 0.35f, 0.6f));
        layers.push_back(tone(Wave::sine, 0.08f, 0.8f, 1568.0f, 1568.0f, 0.35f, 0.45f));
        layers.push_back(tone(Wave::sine, 0.16f, 0.72f, 2093.0f, 2093.0f, 0.3f, 0.3f));
        break;
    case SoundId::CardBrute:
        // A heavy stomp: a falling low sine and a dull thud of low noise, twice.
        recipe.length = 0.6f;
        layers.push_back(tone(Wave::sine, 0.0f, 0.3f, 110.0f, 45.0f, 0.12f, 1.0f));
        layers.push_back(noise(0.0f, 0.2f, 0.06f, 0.6f, 0.0f, 400.0f, 13));
        layers.push_back(tone(Wave::sine, 0.25f, 0.33f, 100.0f, 40.0f, 0.12f, 0.8f));
        layers.push_back(noise(0.25f, 0.2f, 0.06f, 0.5f, 0.0f, 400.0f, 14));
        break;
    case SoundId::Denied:
        // Two short low buzzes, the second lower.
        recipe.length = 0.3f;
        recipe.peak = 0.5f;
        layers.push_back(lowPassed(tone(Wave::square, 0.0f, 0.11f, 180.0f, 180.0f, 0.5f, 0.5f), 1200.0f));
        layers.push_back(lowPassed(tone(Wave::square, 0.14f, 0.14f, 140.0f, 140.0f, 0.5f, 0.5f), 1200.0f));
        break;
    case SoundId::Strike:
        // Steel on steel: a sharp band of noise and two ringing partials.
        recipe.length = 0.3f;
        layers.push_back(noise(0.0f, 0.1f, 0.03f, 0.6f, 2500.0f, 8000.0f, 15));
        layers.push_back(tone(Wave::sine, 0.0f, 0.28f, 2350.0f, 2350.0f, 0.09f, 0.3f));
        layers.push_back(tone(Wave::sine, 0.0f, 0.2f, 3720.0f, 3720.0f, 0.06f, 0.2f));
        break;
    case SoundId::BruteStrike:
        // A hammer blow: low noise and a falling sine, with a short crack on top.
        recipe.length = 0.45f;
        layers.push_back(noise(0.0f, 0.3f, 0.07f, 0.9f, 0.0f, 600.0f, 16));
        layers.push_back(tone(Wave::sine, 0.0f, 0.43f, 80.0f, 50.0f, 0.12f, 0.9f));
        layers.push_back(noise(0.0f, 0.06f, 0.02f, 0.2f, 1500.0f, 4000.0f, 17));
        break;
    case SoundId::ArrowRelease:
        // The string's twang and the arrow's whoosh.
        recipe.length = 0.35f;
        layers.push_back(lowPassed(tone(Wave::triangle, 0.0f, 0.2f, 160.0f, 150.0f, 0.06f, 0.5f), 1800.0f));
        layers.push_back(rising(noise(0.02f, 0.3f, 0.1f, 0.35f, 1500.0f, 5000.0f, 18), 0.05f));
        break;
    case SoundId::ArrowHitUnit:
        // A thunk: a click of noise and a quickly falling mid sine.
        recipe.length = 0.2f;
        layers.push_back(noise(0.0f, 0.06f, 0.015f, 0.7f, 0.0f, 2500.0f, 19));
        layers.push_back(tone(Wave::sine, 0.0f, 0.18f, 320.0f, 180.0f, 0.04f, 0.6f));
        break;
    case SoundId::ArrowHitGround:
        // A soft thud in earth with a little gravel.
        recipe.length = 0.2f;
        recipe.peak = 0.6f;
        layers.push_back(noise(0.0f, 0.15f, 0.03f, 0.8f, 80.0f, 900.0f, 20));
        layers.push_back(noise(0.0f, 0.05f, 0.01f, 0.15f, 3000.0f, 0.0f, 21));
        break;
    case SoundId::Heal:
        // A rising arpeggio of soft sines: G5, B5, D6, G6.
        recipe.length = 1.0f;
        recipe.peak = 0.6f;
        layers.push_back(rising(tone(Wave::sine, 0.0f, 0.6f, 784.0f, 784.0f, 0.25f, 0.4f), 0.02f));
        layers.push_back(rising(tone(Wave::sine, 0.1f, 0.6f, 988.0f, 988.0f, 0.25f, 0.4f), 0.02f));
        layers.push_back(rising(tone(Wave::sine, 0.2f, 0.6f, 1175.0f, 1175.0f, 0.25f, 0.4f), 0.02f));
        layers.push_back(
            wobbling(rising(tone(Wave::sine, 0.3f, 0.68f, 1568.0f, 1568.0f, 0.35f, 0.4f), 0.02f), 6.0f, 0.006f));
        break;
    case SoundId::Death:
        // A falling groan and the body hitting the ground.
        recipe.length = 0.8f;
        layers.push_back(rising(lowPassed(tone(Wave::saw, 0.0f, 0.6f, 330.0f, 90.0f, 0.3f, 0.5f), 1400.0f), 0.01f));
        layers.push_back(noise(0.3f, 0.45f, 0.1f, 0.4f, 0.0f, 500.0f, 22));
        break;
    case SoundId::AncientHit:
        // A knock on a great stone: a low fundamental, its fifth, and a dull knock of noise.
        recipe.length = 0.5f;
        layers.push_back(tone(Wave::sine, 0.0f, 0.48f, 98.0f, 98.0f, 0.15f, 0.9f));
        layers.push_back(tone(Wave::sine, 0.0f, 0.35f, 147.0f, 147.0f, 0.1f, 0.4f));
        layers.push_back(noise(0.0f, 0.15f, 0.04f, 0.6f, 0.0f, 900.0f, 23));
        break;
    case SoundId::AncientFall:
        // The ancient crumbles: a long low rumble, a falling sine and debris.
        recipe.length = 1.45f;
        recipe.peak = 0.8f;
        layers.push_back(rising(noise(0.0f, 1.4f, 0.6f, 0.9f, 0.0f, 300.0f, 24), 0.05f));
        layers.push_back(tone(Wave::sine, 0.0f, 1.3f, 70.0f, 30.0f, 0.5f, 0.7f));
        layers.push_back(rising(noise(0.1f, 1.0f, 0.3f, 0.3f, 300.0f, 1500.0f, 25), 0.05f));
        layers.push_back(noise(0.35f, 0.08f, 0.02f, 0.25f, 1000.0f, 5000.0f, 26));
        layers.push_back(noise(0.6f, 0.08f, 0.02f, 0.2f, 1000.0f, 5000.0f, 27));
        break;
    case SoundId::Victory:
        // A fanfare: C5, E5 and G5 rising into a held C6 over a C major chord.
        recipe.length = 3.2f;
        recipe.peak = 0.7f;
        addBrassNote(layers, 0.0f, 0.26f, 523.25f, 0.5f);
        addBrassNote(layers, 0.25f, 0.26f, 659.25f, 0.5f);
        addBrassNote(layers, 0.5f, 0.26f, 783.99f, 0.5f);
        addBrassNote(layers, 0.75f, 2.4f, 1046.5f, 0.5f);
        addBrassNote(layers, 0.75f, 2.4f, 659.25f, 0.3f);
        addBrassNote(layers, 0.75f, 2.4f, 783.99f, 0.3f);
        layers.push_back(tone(Wave::sine, 0.75f, 2.4f, 130.81f, 130.81f, 1.2f, 0.4f));
        break;
    }
    return recipe;
}

bool writeSounds(const std::string& folder)
{
    bool allWritten = true;
    for (const SoundEntry& entry : kSoundTable) {
        const std::vector<int16_t> pcm = toPcm16(renderSound(soundRecipe(entry.id), kSoundSampleRate));
        const std::string path = folder + "/" + entry.file;
        SF_INFO format = {};
        format.samplerate = kSoundSampleRate;
        format.channels = 1;
        format.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &format);
        if (file == nullptr) {
            std::printf("could not write %s\n", path.c_str());
            allWritten = false;
            continue;
        }
        const sf_count_t written = sf_write_short(file, pcm.data(), static_cast<sf_count_t>(pcm.size()));
        sf_close(file);
        if (written != static_cast<sf_count_t>(pcm.size())) {
            std::printf("could not write %s\n", path.c_str());
            allWritten = false;
            continue;
        }
        std::printf("  %-20s %5.2f s\n", entry.file, static_cast<double>(pcm.size()) / kSoundSampleRate);
    }
    return allWritten;
}
