// What ratings cost a match server: a decided rated match kept from the server's path (its two players upserted and
// the match rated in one transaction, each flushed to disk); the leaderboard's top 100 asked through the protocol (a
// connection, a Query, 100 Standing rows and the end) with 100,000 players kept; and how long quick-match waiters
// wait to be paired when 10 or 1,000 wait at once (front desk only, on a simulated clock: the wait is in simulated
// seconds, the cost in processor time). Stores are made in temporary folders under /tmp, removed at the end.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <IL/il.h>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "app/RulesData.h"
#include "net/NetProtocol.h"
#include "net/StoreQuery.h"
#include "server/LocalFrontDesk.h"
#include "server/MatchServer.h"
#include "server/ResultKeeper.h"
#include "store/SqliteStore.h"

namespace {

// The folder's path is fixed when the object is made, and an empty path stands for a folder that
// could not be made. Whatever opens a database in it must be gone before the object is, since the
// destructor deletes the files.
struct Folder {
    Folder()
    {
        // mkdtemp writes the chosen name over the X's, so the pattern is a writable array, and the
        // result is copied into path before the array goes.
        char pattern[] = "/tmp/kelvo-bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        path = made != nullptr ? made : "";
    }
    ~Folder()
    {
        // With an error code, remove_all reports failure there instead of throwing, which inside a
        // destructor would end the program.
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

// The number seeds the generator, so the same number gives the same key each time and no table of
// keys is needed.
PlayerStore::Key keyOf(std::uint32_t number)
{
    PlayerStore::Key key = {};
    std::mt19937 bytes(number);
    for (std::uint8_t& byte : key)
        byte = static_cast<std::uint8_t>(bytes());
    return key;
}

std::string identityOf(std::uint32_t number)
{
    const PlayerStore::Key key = keyOf(number);
    // Built from both ends of the key rather than as a C string, so a zero byte inside the key
    // does not cut the identity short.
    return std::string(key.begin(), key.end());
}

// Each iteration makes up one decided match and hands it to the keeper. Drawing the players and
// deriving their keys is timed too.
void keptFromTheServersPath(benchmark::State& state)
{
    Folder folder;
    std::string why;
    std::unique_ptr<SqliteStore> store = SqliteStore::open(folder.path + "/server.db", why);
    if (!store) {
        state.SkipWithError(why.c_str());
        return;
    }
    std::size_t lines = 0;
    // The keeper's lines are only counted; after the loop, one line is enough to fail the run.
    ResultKeeper keeper(*store, [&lines](const std::string&) { ++lines; });
    const std::uint32_t players = 1000;
    std::mt19937 pick(7);
    std::int64_t time = 0;
    for (auto _ : state) {
        ResultKeeper::Result result;
        const std::uint32_t first = pick() % players;
        // The offset runs from 1 to players - 1, so nobody meets themselves: first = 999 with a
        // draw of 0 gives 1000 % 1000 = 0, and with a draw of 998 gives 1998 % 1000 = 998.
        const std::uint32_t second = (first + 1 + pick() % (players - 1)) % players;
        result.identities[0] = identityOf(first);
        result.identities[1] = identityOf(second);
        result.shownNames[0] = "p" + std::to_string(first) + "#0000";
        result.shownNames[1] = "p" + std::to_string(second) + "#0000";
        result.rated = true;
        result.report.winner = pick() % 2 == 0 ? PlayerStore::Winner::first : PlayerStore::Winner::second;
        result.report.startTime = time;
        result.report.endTime = time + 300;
        result.report.steps = 18000;
        // The start times count up by one, so no two reports are alike. The keeper's clock is the
        // time after this step: 1 for the first match, which started at 0.
        ++time;
        keeper.decided(result, static_cast<double>(time));
    }
    // Checked once after the loop, so that a run with matches still waiting in the keeper shows an
    // error instead of a good figure.
    if (lines != 0 || keeper.waiting() != 0)
        state.SkipWithError("the store refused a write");
    state.SetItemsProcessed(state.iterations());
}
// Real time, because waiting for the disk uses hardly any processor time.
BENCHMARK(keptFromTheServersPath)->Unit(benchmark::kMillisecond)->UseRealTime();

// A store of 100,000 rated players, filled in one transaction, and a match server on it pumped in a thread.
class ServerOfManyPlayers {
public:
    static constexpr std::uint32_t players = 100000;

    ServerOfManyPlayers()
    {
        std::string why;
        const std::string path = folder.path + "/server.db";
        { SqliteStore::open(path, why); }
        // The store opened just above was a temporary and is already closed. It is opened for the
        // tables it leaves in the file, which the insert below needs.
        sqlite3* database = nullptr;
        sqlite3_open(path.c_str(), &database);
        sqlite3_exec(database, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(database,
                           "INSERT INTO players (key, name, rating, deviation, volatility, games, wins) "
                           "VALUES (?1, ?2, ?3, ?4, 0.06, ?5, ?6)",
                           -1, &insert, nullptr);
        std::mt19937 draw(11);
        std::normal_distribution<double> rating(1500.0, 250.0);
        for (std::uint32_t number = 0; number < players; ++number) {
            const PlayerStore::Key key = keyOf(number);
            const std::string name = "player" + std::to_string(number);
            // SQLite copies the key and the name: both are locals of this round, while a statement
            // keeps its bindings through sqlite3_reset.
            sqlite3_bind_blob(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(insert, 3, rating(draw));
            sqlite3_bind_double(insert, 4, 50.0 + draw() % 300);
            const std::int64_t games = 1 + draw() % 500;
            sqlite3_bind_int64(insert, 5, games);
            // Wins are drawn from 0 to games, so no player has won more than they played: games =
            // 1 allows 0 or 1.
            sqlite3_bind_int64(insert, 6, static_cast<std::int64_t>(draw() % static_cast<std::uint32_t>(games + 1)));
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        // The statement goes before the connection, as sqlite3_close refuses to close while one is
        // left; the commit also has to come before the close, or the rows are rolled back.
        sqlite3_finalize(insert);
        sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(database);

        ilInit();
        data = RulesData::load(std::string(KELVO_SOURCE_DIR) + "/data");
        MatchServer::Settings settings;
        settings.address = "127.0.0.1";
        // Port 0 lets the system pick a free port, which is read back from the server once it has
        // started.
        settings.port = 0;
        settings.database = path;
        settings.maxPeers = 64;
        server = MatchServer::start(*data, settings, why);
        // Without a server no thread is started; the benchmark tests server before using the port,
        // and the destructor tests whether there is a thread to join.
        if (server == nullptr)
            return;
        port = server->port();
        // From here on the server is pumped by this thread alone. The thread holds this, so the
        // object must stay where it is until the join.
        pumping = std::thread([this] {
            while (!stopping) {
                const double now =
                    std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
                server->pump(now, 1);
                server->takeLog();
            }
        });
    }
    ~ServerOfManyPlayers()
    {
        // The flag is set before the join, or the loop would never end. Both happen before the
        // members are destroyed, because the thread still uses server.
        stopping = true;
        if (pumping.joinable())
            pumping.join();
    }

    // Members are destroyed from the last to the first: the server goes before the data it was
    // given and before the folder that holds its database.
    Folder folder;
    std::unique_ptr<RulesData> data;
    std::unique_ptr<MatchServer> server;
    std::uint16_t port = 0;
    std::atomic<bool> stopping{false};
    std::thread pumping;
};

void leaderboardThroughTheProtocol(benchmark::State& state)
{
    // Static, so the 100,000 players are stored once and serve both arguments and every repeated
    // call of this function, outside the timed loop.
    static ServerOfManyPlayers full;
    if (full.server == nullptr) {
        state.SkipWithError("no server");
        return;
    }
    NetMessage query;
    query.query = NetMessage::asksLeaderboard;
    query.count = net::maximumAnswerRows;
    for (auto _ : state) {
        query.number = static_cast<std::uint64_t>(state.range(0));
        // A fresh answer each round, so that rows from an earlier one cannot pass the count below;
        // a single missing row ends the run.
        StoreQuery::Answer answer;
        std::string why;
        if (!StoreQuery::ask("127.0.0.1", full.port, query, answer, why) ||
            answer.rows.size() != static_cast<std::size_t>(net::maximumAnswerRows)) {
            state.SkipWithError(why.c_str());
            return;
        }
    }
}
// Real time, since the server answers on its own thread, whose processor time would not be counted
// here.
BENCHMARK(leaderboardThroughTheProtocol)->Arg(0)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();

// waiting players arrive at once with ratings of 1500 +- 300; the server looks for pairs every 0.25 s of a simulated
// clock, as MatchServer does. Counters: the simulated seconds they waited (mean, largest), processor time per look.
void quickPairWait(benchmark::State& state)
{
    const int waiting = static_cast<int>(state.range(0));
    double waitedTotal = 0.0;
    double waitedMost = 0.0;
    std::int64_t paired = 0;
    std::int64_t looks = 0;
    // Each iteration draws another crowd, and the seeds start again from 1 at each call, so runs
    // can be compared.
    std::uint32_t seed = 1;
    for (auto _ : state) {
        LocalFrontDesk desk("");
        std::mt19937 draw(seed++);
        std::normal_distribution<double> rating(1500.0, 300.0);
        for (int peer = 0; peer < waiting; ++peer)
            desk.waitQuick(peer, rating(draw), 0.0);
        int left = waiting;
        // The clock moves only in this loop, without sleeping. It ends when fewer than two are
        // left, so it relies on the desk pairing everyone in time.
        for (double now = 0.0; left >= 2; now += 0.25) {
            int first = -1;
            int second = -1;
            // Every call of quickPair counts as a look, the last one that finds nobody included:
            // ten players all paired at time 0 make five pairs and six looks.
            ++looks;
            while (desk.quickPair(now, first, second)) {
                // Both leave the desk before it is asked again, so that neither can be paired
                // twice.
                desk.stopWaiting(first);
                desk.stopWaiting(second);
                left -= 2;
                // Both have waited since time 0, so a pair made at 0.5 adds 1.0 to the total.
                waitedTotal += 2 * now;
                waitedMost = std::max(waitedMost, now);
                paired += 2;
                ++looks;
            }
        }
    }
    state.counters["waited_mean_s"] = paired > 0 ? waitedTotal / static_cast<double>(paired) : 0.0;
    state.counters["waited_most_s"] = waitedMost;
    // The looks of all iterations become a rate over the processor time, and inverting it gives
    // seconds per look.
    state.counters["looks"] = benchmark::Counter(static_cast<double>(looks), benchmark::Counter::kIsRate |
                                                                                 benchmark::Counter::kInvert);
}
BENCHMARK(quickPairWait)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
