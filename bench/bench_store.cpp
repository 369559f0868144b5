// What a match server's players cost it: checking a handshake's signature, keeping a rated match in the store (each
// flushed to disk), and answering the leaderboard's top 20 and a player's rank with 100,000 players kept. The store
// is made in a temporary folder under /tmp, which is removed at the end.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "net/NetProtocol.h"
#include "net/PlayerIdentity.h"
#include "store/SqliteStore.h"

namespace {

// A temporary folder, removed with what it holds when the object goes.
struct Folder {
    Folder()
    {
        // A writable array, because mkdtemp fills in the X's in place; if it fails, path stays
        // empty and the destructor has nothing to remove.
        char pattern[] = "/tmp/kelvo-bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        path = made != nullptr ? made : "";
    }
    ~Folder()
    {
        // The error is dropped: a folder that cannot be removed should not throw out of a
        // destructor.
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

// Keys are worked out from the number whenever they are needed: the same number seeds the same
// generator, so a player stored under keyOf(5) is found again with keyOf(5).
PlayerStore::Key keyOf(std::uint32_t number)
{
    PlayerStore::Key key = {};
    std::mt19937 bytes(number);
    for (std::uint8_t& byte : key)
        byte = static_cast<std::uint8_t>(bytes());
    return key;
}

// Making the identity, building the message and signing it happen once, before the loop; only the
// check is timed.
void verifySignature(benchmark::State& state)
{
    std::string why;
    const std::optional<PlayerIdentity> player = PlayerIdentity::generate("bench", why);
    const PlayerIdentity::Bytes message = PlayerIdentity::handshakeMessage(
        PlayerIdentity::newChallenge(), "play.example.org", net::defaultPort, "arena", net::protocolVersion);
    const PlayerIdentity::Signature signed_ = player->sign(message);
    // Key and signature are copied into the byte sequences that verify takes, here rather than in
    // the loop, so the copying is not timed.
    const PlayerIdentity::Bytes key(player->publicKey().begin(), player->publicKey().end());
    const PlayerIdentity::Bytes signature(signed_.begin(), signed_.end());
    // DoNotOptimize uses the result, so the compiler cannot drop the call.
    for (auto _ : state)
        benchmark::DoNotOptimize(PlayerIdentity::verify(key, message, signature));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(verifySignature);

// The players are stored before the loop, so an iteration costs one recorded match plus the making
// of its report, with two keys derived from their numbers.
void recordRatedMatch(benchmark::State& state)
{
    Folder folder;
    std::string why;
    std::unique_ptr<SqliteStore> store = SqliteStore::open(folder.path + "/store.db", why);
    if (!store) {
        state.SkipWithError(why.c_str());
        return;
    }
    const std::uint32_t players = 1000;
    for (std::uint32_t number = 0; number < players; ++number)
        store->upsertPlayer(keyOf(number), "p" + std::to_string(number), why);
    // A fixed seed, so each run plays the same pairings in the same order.
    std::mt19937 pick(7);
    std::int64_t start = 0;
    for (auto _ : state) {
        PlayerStore::MatchReport report;
        const std::uint32_t first = pick() % players;
        report.first = keyOf(first);
        // Adding 1 to players - 1 before the remainder keeps second apart from first: 0 with a
        // draw of 0 meets 1, and 0 with a draw of 998 meets 999.
        report.second = keyOf((first + 1 + pick() % (players - 1)) % players);
        report.winner = pick() % 2 == 0 ? PlayerStore::Winner::first : PlayerStore::Winner::second;
        report.startTime = start;
        report.endTime = start + 300;
        report.steps = 18000;
        // The start time counts up by one per match, so the recordings are named match-0.kvr,
        // match-1.kvr and so on, without repeats.
        report.recording = "match-" + std::to_string(start) + ".kvr";
        ++start;
        if (!store->recordRatedMatch(report, why)) {
            state.SkipWithError(why.c_str());
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
// Measured in real time, as most of a flush is waiting, which processor time leaves out.
BENCHMARK(recordRatedMatch)->Unit(benchmark::kMillisecond)->UseRealTime();

// A store of 100,000 rated players, filled in one transaction without the store's calls (which flush each one).
class FullStore {
public:
    static constexpr std::uint32_t players = 100000;

    // The file is opened three times in turn: by the store, to create the tables; by SQLite
    // directly, to fill them; and by the store again, for the benchmarks to use.
    FullStore()
    {
        std::string why;
        const std::string path = folder.path + "/store.db";
        { SqliteStore::open(path, why); }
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
            // SQLITE_TRANSIENT makes SQLite copy the bytes, as key and name end with this round
            // but the statement's bindings do not.
            sqlite3_bind_blob(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(insert, 3, rating(draw));
            // Deviations are whole numbers from 50 to 349.
            sqlite3_bind_double(insert, 4, 50.0 + draw() % 300);
            sqlite3_bind_int64(insert, 5, 1 + draw() % 500);
            sqlite3_bind_int64(insert, 6, draw() % 250);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        // Finalized before the close, which would otherwise fail and leave the connection open
        // beside the store's own.
        sqlite3_finalize(insert);
        sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(database);
        store = SqliteStore::open(path, why);
    }

    // Declared before store so that it is destroyed after it: the database is closed before its
    // folder is deleted.
    Folder folder;
    std::unique_ptr<SqliteStore> store;
};

FullStore& fullStore()
{
    // Filled at the first call and then shared by both benchmarks that read it; a run that selects
    // neither never pays for it.
    static FullStore full;
    return full;
}

// The argument is passed as the second number of the leaderboard call, 0 or 50000, and a full 20
// rows are expected for both.
void leaderboardTop20(benchmark::State& state)
{
    FullStore& full = fullStore();
    std::string why;
    for (auto _ : state) {
        const auto board = full.store->leaderboard(20, state.range(0), why);
        // An empty result is tested first, since its size cannot be read.
        if (!board || board->size() != 20u) {
            state.SkipWithError(why.c_str());
            return;
        }
    }
}
BENCHMARK(leaderboardTop20)->Arg(0)->Arg(50000)->Unit(benchmark::kMicrosecond)->UseRealTime();

void playerRank(benchmark::State& state)
{
    FullStore& full = fullStore();
    std::string why;
    std::uint32_t number = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(full.store->playerRank(keyOf(number), why));
        // 7919 shares no factor with 100,000, so every player is asked for once before any comes
        // again: 0, 7919, and after thirteen steps 102947 % 100000 = 2947. This spreads the
        // lookups over the table instead of repeating one row.
        number = (number + 7919) % FullStore::players;
    }
}
BENCHMARK(playerRank)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
