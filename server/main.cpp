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
#include "base/StateFolder.h"
#include "net/MatchFiles.h"
#include "net/NetProtocol.h"
#include "server/MatchServer.h"
#include "server/ServerOptions.h"
#include "app/RulesData.h"

namespace {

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

}  // namespace

int main(int argc, char** argv)
{
    const ServerOptions options = ServerOptions::parse(argc, argv);
    if (options.helpAsked) {
        std::fputs(ServerOptions::help().c_str(), stdout);
        return 0;
    }
    if (!options.error.empty()) {
        std::fprintf(stderr, "kelvoshard-server: %s\n%s", options.error.c_str(), ServerOptions::usage().c_str());
        return kUsageStatus;
    }
    MatchServer::Settings settings = options.settings;
    const std::string& dataDirectory = options.dataDirectory;
    const long figuresEvery = options.figuresEvery;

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
    // Without --db, the store is server.db in the state folder, when there is one.
    if (settings.database.empty()) {
        std::string noFolder;
        const std::string folder = stateFolder(noFolder);
        if (!folder.empty())
            settings.database = folder + "/server.db";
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
    const std::size_t stillRunning = server->matchCount();
    server->stopMatches();
    for (const std::string& line : server->takeLog())
        std::printf("%s\n", line.c_str());
    std::printf("stopped with %zu matches running\n", stillRunning);
    return 0;
}
