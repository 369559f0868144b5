// kelvoshard-server: the match server (see MatchServer and docs/server.md).
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <IL/il.h>

#include "app/World.h"
#include "net/MatchFiles.h"
#include "net/NetProtocol.h"
#include "server/MatchServer.h"
#include "app/RulesData.h"

namespace {

const char* const kUsage =
    "usage: kelvoshard-server [--port P] [--record DIR] [--max-matches N] [--per-address N] [--pace N] [--data DIR]\n"
    "                         [--figures SECONDS]\n";
const int kUsageStatus = 2;
// The longest the server waits for network events between two looks at its matches (it looks sooner when a step
// is due).
const double kLongestWaitSeconds = 0.004;
// Rounds begin at least this far apart: a busy server's every round looks at all of ENet's peer slots, and thousands
// of players' datagrams would otherwise each start one. A datagram waits at most this long plus a round unread.
const double kShortestRoundSeconds = 0.001;
// After matches close, the freed memory is given back to the system at most this often: the allocator keeps it
// otherwise, and a server that once ran hundreds of matches would hold their memory for good.
const double kTrimSeconds = 10.0;

volatile std::sig_atomic_t stopping = 0;

void stop(int)
{
    stopping = 1;
}

double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// What the system says of this process, for the figures line: processor time, resident memory, heap in use.
ServerFigures::Usage processUsage()
{
    ServerFigures::Usage usage;
    rusage own{};
    if (getrusage(RUSAGE_SELF, &own) == 0)
        usage.processorSeconds = static_cast<double>(own.ru_utime.tv_sec + own.ru_stime.tv_sec) +
            static_cast<double>(own.ru_utime.tv_usec + own.ru_stime.tv_usec) * 1e-6;
    unsigned long long size = 0;
    unsigned long long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%llu %llu", &size, &resident) == 2)
            usage.residentBytes = resident * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE));
        std::fclose(statm);
    }
    const struct mallinfo2 heap = mallinfo2();
    usage.heapBytes = heap.uordblks + heap.hblkhd;
    return usage;
}

bool readNumber(const char* text, long low, long high, long& value)
{
    char* end = nullptr;
    const long read = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || read < low || read > high)
        return false;
    value = read;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    MatchServer::Settings settings;
    std::string dataDirectory = ".";
    // Seconds between two "figures:" lines; 0 for none.
    long figuresEvery = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "kelvoshard-server: %s needs a value\n%s", option.c_str(), kUsage);
            return kUsageStatus;
        }
        const char* value = argv[++i];
        long number = 0;
        bool good = true;
        if (option == "--port" && (good = readNumber(value, 0, 65535, number)))
            settings.port = static_cast<std::uint16_t>(number);
        else if (option == "--max-matches" && (good = readNumber(value, 1, 1000000, number)))
            settings.maxMatches = static_cast<int>(number);
        else if (option == "--per-address" && (good = readNumber(value, 1, 4095, number)))
            settings.perAddress = static_cast<int>(number);
        else if (option == "--pace" && (good = readNumber(value, 1, 32, number)))
            settings.pace = static_cast<int>(number);
        else if (option == "--figures" && (good = readNumber(value, 1, 86400, number)))
            figuresEvery = number;
        else if (option == "--record")
            settings.recordFolder = value;
        else if (option == "--data")
            dataDirectory = value;
        else if (good) {
            std::fprintf(stderr, "kelvoshard-server: unknown option %s\n%s", option.c_str(), kUsage);
            return kUsageStatus;
        }
        if (!good) {
            std::fprintf(stderr, "kelvoshard-server: %s needs a whole number in range, got \"%s\"\n%s",
                         option.c_str(), value, kUsage);
            return kUsageStatus;
        }
    }
    // Two seats per match, plus room for watchers and players shaking hands, within ENet's 4095.
    settings.maxPeers = std::min(4095, settings.maxMatches * 2 + 512);

    ilInit();
    const std::unique_ptr<RulesData> data = RulesData::load(dataDirectory);
    for (const std::string& problem : data->problems)
        std::printf("%s\n", problem.c_str());
    World probe(World::NoLoading{});
    data->prepare(probe);
    const std::string refusal = probe.matchRefusal();
    probe.releaseAll();
    if (!refusal.empty()) {
        std::fprintf(stderr, "kelvoshard-server: cannot start a match with the data in %s: %s\n",
                     dataDirectory.c_str(), refusal.c_str());
        return 1;
    }
    settings.program = net::programVersion();
    settings.files = net::matchFiles(dataDirectory);

    std::string why;
    std::unique_ptr<MatchServer> server = MatchServer::start(*data, settings, why);
    if (server == nullptr) {
        std::fprintf(stderr, "kelvoshard-server: %s\n", why.c_str());
        return 1;
    }
    std::signal(SIGINT, stop);
    std::signal(SIGTERM, stop);
    std::printf("listening on port %u\n", static_cast<unsigned>(server->port()));
    std::fflush(stdout);
    double nextFigures = steadySeconds() + static_cast<double>(figuresEvery);
    double nextTrim = steadySeconds();
    std::size_t matchesBefore = 0;
    bool trimDue = false;
    if (figuresEvery > 0)
        server->startFigures(steadySeconds(), processUsage());
    while (stopping == 0) {
        // The wait comes before the round's clock is read, so the round's time is all work.
        server->wait(steadySeconds(), kLongestWaitSeconds);
        const double began = steadySeconds();
        server->pump(began, 0);
        const double done = steadySeconds();
        server->roundDone(done);
        trimDue = trimDue || server->matchCount() < matchesBefore;
        matchesBefore = server->matchCount();
        if (trimDue && done >= nextTrim) {
            malloc_trim(0);
            trimDue = false;
            nextTrim = done + kTrimSeconds;
        }
        std::vector<std::string> lines = server->takeLog();
        if (figuresEvery > 0 && done >= nextFigures) {
            lines.push_back(server->figuresLine(done, processUsage()));
            nextFigures = done + static_cast<double>(figuresEvery);
        }
        for (const std::string& line : lines)
            std::printf("%s\n", line.c_str());
        if (!lines.empty())
            std::fflush(stdout);
        std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(began + kShortestRoundSeconds))));
    }
    std::printf("stopped with %zu matches running\n", server->matchCount());
    return 0;
}
