/*
 * Decides from environment variables, sockets and device files whether opening a sound output is
 * worthwhile, without calling an audio library. hasOutput asks everything through a Probe; system
 * fills one with the real calls. Its checks run from explicit settings through sound servers to
 * devices, and the first hit ends the search.
 */
#include "audio/SoundHost.h"

#include <cstdlib>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool setAndNotEmpty(const SoundHost::Probe& probe, const char* name)
{
    // A variable set to an empty string counts as not set.
    const char* value = probe.variable(name);
    return value != nullptr && value[0] != '\0';
}

// ALSA names its playback devices pcmC<card>D<device>p.
bool isAlsaPlayback(const std::string& name)
{
    // The final letter tells playback from capture: "pcmC0D0p" passes, "pcmC0D0c" does not.
    return name.size() > 4 && name.compare(0, 4, "pcmC") == 0 && name.back() == 'p';
}

}  // namespace

SoundHost::Probe SoundHost::system()
{
    Probe probe;
    probe.variable = [](const char* name) -> const char* { return std::getenv(name); };
    probe.exists = [](const std::string& path) {
        struct stat status = {};
        return stat(path.c_str(), &status) == 0;
    };
    probe.entries = [](const std::string& path) {
        std::vector<std::string> names;
        DIR* directory = opendir(path.c_str());
        if (directory == nullptr)
            return names;
        while (const dirent* entry = readdir(directory))
            names.push_back(entry->d_name);
        closedir(directory);
        return names;
    };
    probe.userId = []() { return static_cast<unsigned>(getuid()); };
    return probe;
}

bool SoundHost::hasOutput(const Probe& probe)
{
#if !defined(__linux__)
    (void)probe;
    return true;
#else
    for (const char* name : {"ALSOFT_CONF", "ALSOFT_DRIVERS", "PULSE_SERVER"}) {
        if (setAndNotEmpty(probe, name))
            return true;
    }

    // Without the variable the usual directory is assumed, so user 1000 is looked up at
    // "/run/user/1000/pulse/native".
    const char* runtime = probe.variable("XDG_RUNTIME_DIR");
    const std::string runtimeDirectory =
        runtime != nullptr && runtime[0] != '\0' ? std::string(runtime) : "/run/user/" + std::to_string(probe.userId());
    for (const std::string& socket : {runtimeDirectory + "/pulse/native", runtimeDirectory + "/pipewire-0",
                                      std::string("/run/pulse/native"), std::string("/var/run/pulse/native")}) {
        if (probe.exists(socket))
            return true;
    }

    // A directory that cannot be opened gives an empty list, and the search moves on to the last
    // check.
    for (const std::string& name : probe.entries("/dev/snd")) {
        if (isAlsaPlayback(name))
            return true;
    }
    return probe.exists("/dev/dsp");
#endif
}
