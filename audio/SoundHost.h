#pragma once

#include <functional>
#include <string>
#include <vector>

// Whether this machine offers a sound output worth opening. The audio libraries complain on standard error when
// asked for a device that is not there, so the game asks them only where a sound card, a sound server or an
// explicit OpenAL configuration shows that one is.
class SoundHost {
public:
    // The few things the answer rests on, behind a seam so tests can describe any machine.
    struct Probe {
        // An environment variable's value, or null when it is not set.
        std::function<const char*(const char*)> variable;
        std::function<bool(const std::string&)> exists;
        // The names inside a directory (empty when it cannot be read).
        std::function<std::vector<std::string>(const std::string&)> entries;
        // The user id, for the sound server's socket below /run/user.
        std::function<unsigned()> userId;
    };

    // This process's environment and file system.
    static Probe system();

    // True where any of these is present: ALSOFT_CONF or ALSOFT_DRIVERS naming OpenAL's setup, PULSE_SERVER, a
    // PulseAudio or PipeWire socket in the user's runtime directory (or PulseAudio's system-wide one), an ALSA
    // playback device in /dev/snd, or an OSS /dev/dsp. On systems other than Linux the answer is always true.
    static bool hasOutput(const Probe& probe);
};
