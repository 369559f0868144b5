#include "bench/ProcessFigures.h"

#include <fstream>
#include <sstream>
#include <string>

#include <time.h>
#include <unistd.h>

namespace {

// The kilobyte figure of one "Name:   1234 kB" line of /proc/self/status.
double statusMegabytes(const std::string& name)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, name.size() + 1, name + ":") != 0)
            continue;
        std::istringstream fields(line.substr(name.size() + 1));
        double kilobytes = 0.0;
        fields >> kilobytes;
        return kilobytes / 1024.0;
    }
    return 0.0;
}

}  // namespace

double ProcessFigures::millisecondsSinceProcessStart()
{
    std::ifstream statFile("/proc/self/stat");
    std::string stat;
    std::getline(statFile, stat);
    // The command name in parentheses may hold spaces; the fields after it are plain.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return 0.0;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    // starttime is field 22; the text after ")" begins with field 3.
    for (int index = 3; index < 22 && fields >> field; ++index) {}
    unsigned long long startTicks = 0;
    fields >> startTicks;
    timespec now = {};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
    const double ticksPerSecond = static_cast<double>(sysconf(_SC_CLK_TCK));
    return nowMs - static_cast<double>(startTicks) * 1000.0 / ticksPerSecond;
}

double ProcessFigures::peakResidentMegabytes()
{
    return statusMegabytes("VmHWM");
}

double ProcessFigures::residentMegabytes()
{
    return statusMegabytes("VmRSS");
}
