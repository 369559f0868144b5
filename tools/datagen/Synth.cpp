/*
 * Turns a sound recipe into samples by adding its layers into one double-precision buffer, then
 * fading and scaling the sum. Each layer runs its source through its own filters and shapes the
 * result with an envelope before mixing. Because the peak is set last, layer gains matter only
 * relative to each other. Conversion to 16 bits is a separate step on the finished samples.
 */
#include "tools/datagen/Synth.h"

#include <algorithm>
#include <cmath>

#include "tools/datagen/Noise.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Direct-form biquad with the cookbook coefficients of a Butterworth (Q = 1/sqrt 2) low or high pass.
class Biquad {
public:
    // The cutoff must lie above 0 and below half the sample rate. Dividing by a0 here spares run()
    // the division. At a quarter of the rate, the low pass gets b0 = 0.293, b1 = 0.586, a1 = 0 and
    // a2 = 0.172, which passes a constant input at gain 1.
    Biquad(double cutoff, int sampleRate, bool highPass)
    {
        const double w = 2.0 * kPi * cutoff / sampleRate;
        const double alpha = std::sin(w) / (2.0 * std::sqrt(0.5));
        const double c = std::cos(w);
        const double a0 = 1.0 + alpha;
        if (highPass) {
            b0 = (1.0 + c) / 2.0 / a0;
            b1 = -(1.0 + c) / a0;
        } else {
            b0 = (1.0 - c) / 2.0 / a0;
            b1 = (1.0 - c) / a0;
        }
        b2 = b0;
        a1 = -2.0 * c / a0;
        a2 = (1.0 - alpha) / a0;
    }

    // Call once per sample, in order, and use one instance per signal, as the output depends on
    // the two previous inputs and outputs.
    double run(double x)
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The older value moves first; otherwise both history slots would hold the new sample.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

private:
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
};

// One cycle of a wave at phase 0..1, in -1..1.
double oscillator(Wave wave, double phase)
{
    switch (wave) {
    case Wave::sine:
        return std::sin(2.0 * kPi * phase);
    case Wave::triangle:
        return phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
    case Wave::saw:
        return 2.0 * phase - 1.0;
    case Wave::square:
        return phase < 0.5 ? 1.0 : -1.0;
    // addLayer draws noise from its random source, so no phase value applies here.
    case Wave::noise:
        break;
    }
    return 0.0;
}

// Rises from 0 to 1 over `length` samples along half a cosine.
double raisedCosine(double position, double length)
{
    // Testing this first makes a zero length return 1 at position 0 instead of dividing by zero.
    // Position and length may use any unit they share: the attack passes seconds, the fades pass
    // samples.
    if (position >= length)
        return 1.0;
    if (position <= 0.0)
        return 0.0;
    return 0.5 - 0.5 * std::cos(kPi * position / length);
}

void addLayer(const Layer& layer, int sampleRate, std::vector<double>& mix)
{
    const int first = static_cast<int>(std::lround(layer.start * sampleRate));
    const int count = static_cast<int>(std::lround(layer.length * sampleRate));
    const double fade = kLayerFadeSeconds * sampleRate;
    // Both pitches must be positive. Gliding in the logarithm gives equal musical intervals in
    // equal times: 110 to 45 Hz passes about 70.4 Hz halfway, not 77.5.
    const double glide = std::log(static_cast<double>(layer.pitchEnd) / layer.pitch);
    const bool filteredLow = layer.lowpass > 0.0f && layer.lowpass < sampleRate / 2;
    const bool filteredHigh = layer.highpass > 0.0f && layer.highpass < sampleRate / 2;
    Biquad low(filteredLow ? layer.lowpass : 1000.0, sampleRate, false);
    Biquad high(filteredHigh ? layer.highpass : 1000.0, sampleRate, true);
    Random random(layer.seed);
    double phase = 0.0;
    // A layer that outlasts the sound is cut at the buffer's end, where the sound's own fade-out
    // covers the cut.
    for (int i = 0; i < count && first + i < static_cast<int>(mix.size()); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const double along = count > 1 ? static_cast<double>(i) / (count - 1) : 0.0;
        double value = 0.0;
        if (layer.wave == Wave::noise) {
            value = random.uniform(-1.0f, 1.0f);
        } else {
            double frequency = layer.pitch * std::exp(glide * along);
            frequency *= 1.0 + layer.vibratoDepth * std::sin(2.0 * kPi * layer.vibratoRate * t);
            value = oscillator(layer.wave, phase);
            // Accumulating phase keeps the wave continuous while the frequency changes; the wrap
            // below keeps it in the 0..1 range that oscillator() expects.
            phase += frequency / sampleRate;
            phase -= std::floor(phase);
        }
        // Filtering comes before the envelope, so filter ringing is faded out with the layer.
        if (filteredLow)
            value = low.run(value);
        if (filteredHigh)
            value = high.run(value);
        const double rise = layer.attack > 0.0f ? raisedCosine(t, layer.attack) : 1.0;
        // decay must not be 0. With attack 0.02 and decay 0.12, the level at 0.14 s is 1/e, about
        // 0.37.
        const double fall = t > layer.attack ? std::exp(-(t - layer.attack) / layer.decay) : 1.0;
        const double end = raisedCosine(static_cast<double>(count - 1 - i), fade);
        mix[static_cast<size_t>(first + i)] += value * rise * fall * end * layer.gain;
    }
}

}  // namespace

std::vector<float> renderSound(const SoundRecipe& recipe, int sampleRate)
{
    const size_t length = static_cast<size_t>(std::lround(recipe.length * sampleRate));
    std::vector<double> mix(length, 0.0);
    for (const Layer& layer : recipe.layers)
        addLayer(layer, sampleRate, mix);

    const double fadeIn = kSoundFadeInSeconds * sampleRate;
    const double fadeOut = kSoundFadeOutSeconds * sampleRate;
    double loudest = 0.0;
    for (size_t i = 0; i < length; ++i) {
        mix[i] *=
            raisedCosine(static_cast<double>(i), fadeIn) * raisedCosine(static_cast<double>(length - 1 - i), fadeOut);
        // Measured after the fades, so a peak they soften doesn't count.
        loudest = std::max(loudest, std::fabs(mix[i]));
    }
    // A silent mix keeps scale 0 rather than dividing by zero. A loudest value of 1.6 with peak
    // 0.7 gives 0.4375.
    const double scale = loudest > 0.0 ? recipe.peak / loudest : 0.0;
    std::vector<float> samples(length, 0.0f);
    for (size_t i = 0; i < length; ++i)
        samples[i] = static_cast<float>(mix[i] * scale);
    return samples;
}

std::vector<int16_t> toPcm16(const std::vector<float>& samples)
{
    std::vector<int16_t> pcm(samples.size(), 0);
    for (size_t i = 0; i < samples.size(); ++i) {
        const double clamped = std::max(-1.0, std::min(1.0, static_cast<double>(samples[i])));
        // Scaling by 32767 keeps both ends in range: 1 gives 32767, -1 gives -32767, and 0.5
        // rounds to 16384.
        pcm[i] = static_cast<int16_t>(std::lround(clamped * 32767.0));
    }
    return pcm;
}
