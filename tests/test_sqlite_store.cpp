// The server's SQLite store: a rated match moves both players in one transaction and is there after a reopen; names
// are kept byte for byte; old schemas are brought up to date and newer ones refused; the leaderboard is ordered and
// paged; a read-only or full disk, a damaged file and a process killed mid-write all end in a line, never a crash or
// a half-kept match.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "net/PlayerIdentity.h"
#include "rating/Glicko2.h"
#include "store/SqliteStore.h"
#include "tests/support/TempDir.h"

namespace {

using Key = PlayerStore::Key;
using Winner = PlayerStore::Winner;

// A distinct key for each number (the store takes any 32 bytes; only a handshake checks them).
Key keyOf(int number)
{
    Key key = {};
    for (std::size_t k = 0; k < key.size(); ++k)
        key[k] = static_cast<std::uint8_t>((number * 131 + static_cast<int>(k) * 7 + (number >> 8)) & 0xFF);
    // Bytes 0 and 1 are overwritten with the number itself, so keys differ for each number from 0
    // to 65535, whatever the mixed bytes give. keyOf(258) starts with 2 and then 1. The low byte
    // comes first, which matters where keys are compared for order.
    key[0] = static_cast<std::uint8_t>(number & 0xFF);
    key[1] = static_cast<std::uint8_t>((number >> 8) & 0xFF);
    return key;
}

// The start time also names the recording, so reports with different starts can be told apart:
// start 2000 gives an end of 2300 and "match-2000.kvr". Neither key is checked here, which lets a
// test build a report of a player against itself.
PlayerStore::MatchReport report(int first, int second, Winner winner, std::int64_t start = 1000)
{
    PlayerStore::MatchReport made;
    made.first = keyOf(first);
    made.second = keyOf(second);
    made.winner = winner;
    made.startTime = start;
    made.endTime = start + 300;
    made.steps = 18000;
    made.recording = "match-" + std::to_string(start) + ".kvr";
    return made;
}

// Runs SQL on the file without the store, as a person with the sqlite3 tool would.
void rawSql(const std::string& path, const std::string& sql)
{
    sqlite3* database = nullptr;
    // A failed ASSERT returns from this helper only; the calling test goes on and fails later at
    // its own checks.
    ASSERT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &database));
    char* message = nullptr;
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(database, sql.c_str(), nullptr, nullptr, &message)) << message;
    // SQLite allocates the message, so it is released with sqlite3_free, which does nothing when
    // the call succeeded and message is still null.
    sqlite3_free(message);
    sqlite3_close(database);
}

// Returns the first column of the first row, or -1 when the statement cannot be prepared or gives
// no row. A count is never negative, so -1 cannot pass for a real result.
std::int64_t rawCount(const std::string& path, const std::string& sql)
{
    sqlite3* database = nullptr;
    sqlite3_open(path.c_str(), &database);
    sqlite3_stmt* statement = nullptr;
    std::int64_t count = -1;
    if (sqlite3_prepare_v2(database, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int64(statement, 0);
    // The statement must go before the connection, because sqlite3_close refuses to close while a
    // statement is unfinalized. Finalizing a null statement does nothing, so the failed path needs
    // no branch of its own.
    sqlite3_finalize(statement);
    sqlite3_close(database);
    return count;
}

// Runs body in a child process and returns the text it gave; asNobody runs it as the user nobody when the tests run
// as root, so that file modes apply to it, with folder made nobody's.
std::string inChild(const std::string& folder, const std::function<std::string()>& body, bool asNobody)
{
    // Root is not held back by file modes, so only a root run has to change user. Any other user
    // runs the child as itself, and there the modes already apply.
    const bool root = asNobody && geteuid() == 0;
    if (root) {
        EXPECT_EQ(0, chown(folder.c_str(), 65534, 65534));
    }
    int ends[2] = {-1, -1};
    // The pipe is made before the fork so that both processes hold its two ends. Text is the only
    // result that comes back: a gtest check failing inside body would be recorded in the child's
    // copy of the test and lost.
    if (pipe(ends) != 0)
        return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups. Exit code 3 tells the parent that the change of user failed.
        if (root && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        const std::string said = body();
        const ssize_t wrote = write(ends[1], said.data(), said.size());
        // _exit leaves out the exit handlers and the flushing of stdio buffers copied from the
        // test process, which would otherwise run a second time. Code 4 means that the text was
        // not written whole.
        _exit(wrote == static_cast<ssize_t>(said.size()) ? 0 : 4);
    }
    // The parent has to close its own copy of the write end. The read loop below ends when no
    // writer is left, and with this end open it would wait forever.
    close(ends[1]);
    std::string said;
    char buffer[512] = {};
    for (ssize_t got = read(ends[0], buffer, sizeof buffer); got > 0; got = read(ends[0], buffer, sizeof buffer))
        said.append(buffer, static_cast<std::size_t>(got));
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A child that died of a signal has not exited in the sense of WIFEXITED, so a crash inside
    // body fails the test here even if some text arrived.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return said;
}

// Each test gets its own folder and a path at which no store exists until the first open(). Tests
// reopen the same path to see what really reached the file, and put the earlier store in a block
// so that it is closed first.
class SqliteStoreTest : public ::testing::Test {
protected:
    void SetUp() override { path = folder.path() + "/store.db"; }

    // Hides the system call of the same name inside the tests, which is why one of them writes
    // ::open. A failure is only noted here and null returned, so callers assert on the pointer
    // before using it.
    std::unique_ptr<SqliteStore> open()
    {
        std::string why;
        std::unique_ptr<SqliteStore> store = SqliteStore::open(path, why);
        EXPECT_TRUE(store != nullptr) << why;
        return store;
    }

    // Adds the player, or renames it when the key is already there. The reference lets it take any
    // PlayerStore, while the tests pass the SQLite one.
    void keep(PlayerStore& store, int number, const std::string& name)
    {
        std::string why;
        EXPECT_TRUE(store.upsertPlayer(keyOf(number), name, why)) << why;
    }

    TempDir folder;
    std::string path;
};

TEST_F(SqliteStoreTest, ARatedMatchMovesBothPlayersAndIsThereAfterAReopen)
{
    // Both names carry quotes and SQL that would break a statement pasted together from text. The
    // second one also ends in a two-byte UTF-8 character, so a change of encoding would show too.
    const std::string sly = "';DROP TABLE players";
    const std::string quoted = "Robert\"); --\xC3\xA9";
    std::string why;
    PlayerStore::Match kept;
    {
        std::unique_ptr<SqliteStore> store = open();
        ASSERT_TRUE(store);
        keep(*store, 1, "first try");
        // The same key again with another name: the later name must win, and there must still be
        // one player, which the reads after the reopen confirm.
        keep(*store, 1, sly);
        keep(*store, 2, quoted);
        std::optional<PlayerStore::Match> rated = store->recordRatedMatch(report(1, 2, Winner::first), why);
        ASSERT_TRUE(rated.has_value()) << why;
        // Copied out of the block because the store closes at its end. The copy is what the
        // reopened file is compared with.
        kept = *rated;
    }
    EXPECT_EQ(1, kept.number);
    EXPECT_TRUE(kept.rated);
    EXPECT_EQ(1500.0, kept.first.before.rating);
    EXPECT_EQ(350.0, kept.second.before.deviation);
    EXPECT_GT(kept.first.after.rating, 1500.0);
    EXPECT_LT(kept.second.after.rating, 1500.0);
    EXPECT_LT(kept.first.after.deviation, 350.0);
    EXPECT_LT(kept.second.after.deviation, 350.0);
    // The store must use the shared rating code: two default ratings and a score of 1.0 for the
    // first player give the same new rating as the match did.
    EXPECT_DOUBLE_EQ(Glicko2::afterGame(Glicko2::Rating(), Glicko2::Rating(), 1.0).rating, kept.first.after.rating);

    std::unique_ptr<SqliteStore> store = open();
    ASSERT_TRUE(store);
    const std::optional<PlayerStore::Player> winner = store->player(keyOf(1), why);
    const std::optional<PlayerStore::Player> loser = store->player(keyOf(2), why);
    ASSERT_TRUE(winner && loser) << why;
    EXPECT_EQ(sly, winner->name);
    EXPECT_EQ(quoted, loser->name);
    // Compared exactly, with no tolerance: SQLite keeps a REAL as an 8-byte double, so a value
    // read back must equal the one the store returned when it recorded the match.
    EXPECT_EQ(kept.first.after.rating, winner->rating.rating);
    EXPECT_EQ(kept.second.after.deviation, loser->rating.deviation);
    EXPECT_EQ(kept.second.after.volatility, loser->rating.volatility);
    EXPECT_EQ(1, winner->games);
    EXPECT_EQ(1, winner->wins);
    EXPECT_EQ(1, loser->games);
    EXPECT_EQ(0, loser->wins);

    const std::optional<PlayerStore::Match> read = store->match(1, why);
    ASSERT_TRUE(read) << why;
    EXPECT_EQ(keyOf(1), read->first.key);
    EXPECT_EQ(sly, read->first.name);
    EXPECT_EQ(kept.second.after.rating, read->second.after.rating);
    EXPECT_EQ(Winner::first, read->winner);
    EXPECT_EQ(1000, read->startTime);
    EXPECT_EQ(1300, read->endTime);
    EXPECT_EQ(18000, read->steps);
    EXPECT_EQ("match-1000.kvr", read->recording);

    // A friendly match is history and moves no rating.
    keep(*store, 3, "third");
    // The new player sits first and the already rated one second, with a draw. Player 1 must keep
    // its rating and player 3 must still have 0 games. The match gets number 2, so rated and
    // friendly matches share one numbering.
    std::optional<PlayerStore::Match> friendly = store->recordFriendlyMatch(report(3, 1, Winner::draw, 2000), why);
    ASSERT_TRUE(friendly) << why;
    EXPECT_FALSE(friendly->rated);
    EXPECT_EQ(2, friendly->number);
    EXPECT_EQ(kept.first.after.rating, store->player(keyOf(1), why)->rating.rating);
    EXPECT_EQ(0, store->player(keyOf(3), why)->games);
    const std::optional<std::vector<PlayerStore::Match>> all = store->history(std::nullopt, 10, why);
    ASSERT_TRUE(all) << why;
    ASSERT_EQ(2u, all->size());
    EXPECT_EQ(2, (*all)[0].number);
    EXPECT_EQ(Winner::draw, (*all)[0].winner);
    EXPECT_FALSE((*all)[0].rated);
    // Player 2 was only in the first match, so the filter leaves one row. An unknown key gives an
    // empty list and not a missing one, since a missing list means failure.
    EXPECT_EQ(1u, store->history(keyOf(2), 10, why)->size());
    EXPECT_TRUE(store->history(keyOf(9), 10, why)->empty());

    // What is not there is nothing, with no failure.
    why.clear();
    EXPECT_FALSE(store->match(99, why).has_value());
    EXPECT_FALSE(store->player(keyOf(9), why).has_value());
    EXPECT_FALSE(store->playerRank(keyOf(3), why).has_value());
    EXPECT_EQ("", why);

    // Reports that cannot be kept change nothing, and say why in a line naming the file.
    PlayerStore::MatchReport backwards = report(1, 2, Winner::second);
    // With the default start of 1000 the end becomes 999, the smallest step backwards.
    backwards.endTime = backwards.startTime - 1;
    PlayerStore::MatchReport negative = report(1, 2, Winner::second);
    negative.steps = -1;
    PlayerStore::MatchReport longName = report(1, 2, Winner::second);
    // One byte over the limit, so the check is tried right at its edge.
    longName.recording = std::string(PlayerStore::mostRecordingBytes + 1, 'r');
    const struct {
        const char* what;
        PlayerStore::MatchReport report;
        const char* said;
    } refused[] = {
        {"against itself", report(1, 1, Winner::first), "itself"},
        {"an unknown player", report(1, 9, Winner::first), "no player " },
        {"ends before it starts", backwards, "ends before"},
        {"negative steps", negative, "steps"},
        {"a long recording name", longName, "recording"},
    };
    for (const auto& c : refused) {
        // Cleared for each case so that the text checked below comes from this call. Position 0 in
        // the find means that the line begins with the path. Both kinds of match must refuse the
        // same reports.
        why.clear();
        EXPECT_FALSE(store->recordRatedMatch(c.report, why).has_value()) << c.what;
        EXPECT_EQ(0u, why.find(path + ": ")) << why;
        EXPECT_NE(std::string::npos, why.find(c.said)) << why;
        EXPECT_FALSE(store->recordFriendlyMatch(c.report, why).has_value()) << c.what;
    }
    EXPECT_FALSE(store->upsertPlayer(keyOf(4), "bell\x07", why));
    EXPECT_NE(std::string::npos, why.find("control")) << why;
    EXPECT_FALSE(store->upsertPlayer(keyOf(4), "'); DROP TABLE players; --", why));
    // The counts are still those from before the refusals: two matches, one rated game for player
    // 1 and no player 4. A refusal that had written part of its data would show here.
    EXPECT_EQ(2u, store->history(std::nullopt, 10, why)->size());
    EXPECT_EQ(1, store->player(keyOf(1), why)->games);
    EXPECT_FALSE(store->player(keyOf(4), why).has_value());
    EXPECT_TRUE(store->integrityCheck(why)) << why;
}

TEST_F(SqliteStoreTest, AnOlderSchemaIsBroughtUpToDateAndANewerOneRefused)
{
    // Version 1 as its program wrote it: no indexes yet.
    rawSql(path, R"sql(
        CREATE TABLE schema_version (version INTEGER NOT NULL);
        INSERT INTO schema_version (version) VALUES (1);
        CREATE TABLE players (key BLOB PRIMARY KEY NOT NULL CHECK (length(key) = 32), name TEXT NOT NULL,
            rating REAL NOT NULL, deviation REAL NOT NULL, volatility REAL NOT NULL,
            games INTEGER NOT NULL DEFAULT 0, wins INTEGER NOT NULL DEFAULT 0) WITHOUT ROWID;
        CREATE TABLE matches (number INTEGER PRIMARY KEY AUTOINCREMENT, rated INTEGER NOT NULL,
            started INTEGER NOT NULL, ended INTEGER NOT NULL, first_key BLOB NOT NULL REFERENCES players (key),
            first_rating_before REAL NOT NULL, first_deviation_before REAL NOT NULL,
            first_volatility_before REAL NOT NULL, first_rating_after REAL NOT NULL,
            first_deviation_after REAL NOT NULL, first_volatility_after REAL NOT NULL,
            second_key BLOB NOT NULL REFERENCES players (key), second_rating_before REAL NOT NULL,
            second_deviation_before REAL NOT NULL, second_volatility_before REAL NOT NULL,
            second_rating_after REAL NOT NULL, second_deviation_after REAL NOT NULL,
            second_volatility_after REAL NOT NULL, winner INTEGER CHECK (winner IN (0, 1)),
            steps INTEGER NOT NULL, recording TEXT NOT NULL);
        INSERT INTO players VALUES (zeroblob(32), 'old timer', 1720.5, 64.0, 0.059, 40, 31);
    )sql");
    {
        // Opening is what upgrades the file; no separate call is needed. The rest of the block
        // shows that the old row survived and that the upgraded tables take new players and
        // matches.
        std::unique_ptr<SqliteStore> store = open();
        ASSERT_TRUE(store);
        std::string why;
        const std::optional<PlayerStore::Player> old = store->player(Key{}, why);
        ASSERT_TRUE(old) << why;
        EXPECT_EQ("old timer", old->name);
        EXPECT_EQ(1720.5, old->rating.rating);
        EXPECT_EQ(31, old->wins);
        keep(*store, 1, "newcomer");
        // report() can only make keys from numbers, and the old player's key was put in by raw
        // SQL, so the second side is replaced afterwards. The old player wins from 1720.5 against
        // a newcomer at the starting rating, and so must rank first.
        PlayerStore::MatchReport played = report(1, 1, Winner::second);
        played.second = Key{};
        ASSERT_TRUE(store->recordRatedMatch(played, why)) << why;
        EXPECT_EQ(std::optional<std::int64_t>(1), store->playerRank(Key{}, why));
    }
    EXPECT_EQ(SqliteStore::schemaVersion, rawCount(path, "SELECT version FROM schema_version"));
    // In LIKE an underscore stands for any one character, so the pattern finds index names with
    // "by" between two other characters. The version 1 tables above were made without such
    // indexes, so the three found came from the upgrade.
    EXPECT_EQ(3, rawCount(path, "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name LIKE '%_by_%'"));

    // A file from a newer program is left alone.
    rawSql(path, "UPDATE schema_version SET version = " + std::to_string(SqliteStore::schemaVersion + 1));
    std::string why;
    EXPECT_EQ(nullptr, SqliteStore::open(path, why));
    EXPECT_EQ(0u, why.find(path + ": ")) << why;
    EXPECT_NE(std::string::npos, why.find("newer")) << why;
    // The refused open must not have written its own lower version number back into the file.
    EXPECT_EQ(SqliteStore::schemaVersion + 1, rawCount(path, "SELECT version FROM schema_version"));
}

TEST_F(SqliteStoreTest, FilesThatAreNoStoreAreRefusedInALine)
{
    std::string why;
    {
        std::unique_ptr<SqliteStore> store = open();
        ASSERT_TRUE(store);
        // Enough rows to make the damage below land in data: 400 keys of 32 bytes are 12800 bytes
        // by themselves, while the overwritten stretch ends before byte 11192.
        for (int number = 0; number < 400; ++number)
            keep(*store, number, "player " + std::to_string(number));
        EXPECT_TRUE(store->integrityCheck(why)) << why;
    }
    const std::string whole = path;
    const std::string other = folder.path() + "/other.db";
    // A sound SQLite file, but with somebody else's table in it. It must be refused for its
    // contents, not for being unreadable.
    rawSql(other, "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('hello');");
    const std::string text = folder.write("text.db", "this is a letter, not a database\n");
    const std::string cut = folder.path() + "/cut.db";
    {
        struct stat status = {};
        stat(whole.c_str(), &status);
        // Read only after the block above has closed the store, because recent writes may still
        // sit in the write-ahead journal beside the file while a store is open.
        const std::string bytes = [&] {
            std::string all(static_cast<std::size_t>(status.st_size), '\0');
            const int descriptor = ::open(whole.c_str(), O_RDONLY);
            EXPECT_EQ(status.st_size, read(descriptor, all.data(), all.size()));
            close(descriptor);
            return all;
        }();
        folder.write("cut.db", bytes.substr(0, bytes.size() / 2));
        // A page in the middle overwritten.
        std::string scribbled = bytes;
        // Bytes 8192 to 11191 are replaced. The file header at the very start stays whole, so
        // SQLite can still recognise the file, and the damage shows only when those pages are
        // read.
        std::fill(scribbled.begin() + 4096 * 2, scribbled.begin() + 4096 * 2 + 3000, '\x5A');
        folder.write("scribbled.db", scribbled);
    }
    for (const std::string& file : {other, text, cut, folder.path() + "/scribbled.db"}) {
        why.clear();
        // Two outcomes are accepted: the open fails and fills why, or it succeeds and
        // integrityCheck fills why. Either way the same checks on the line follow.
        std::unique_ptr<SqliteStore> store = SqliteStore::open(file, why);
        if (store) {
            // A file damaged inside opens, and the check finds it.
            EXPECT_FALSE(store->integrityCheck(why)) << file;
            // Reading rows from a damaged file may fail but must not crash. Its message goes to a
            // separate string so that the line from integrityCheck stays in why.
            std::string ignored;
            store->leaderboard(100, 0, ignored);
        }
        EXPECT_EQ(0u, why.find(file + ": ")) << why;
        EXPECT_EQ(std::string::npos, why.find('\n')) << why;
        }
}

TEST_F(SqliteStoreTest, TheLeaderboardIsOrderedByRatingThenKeyAndPaged)
{
    const int count = 250;
    {
        std::unique_ptr<SqliteStore> store = open();
        ASSERT_TRUE(store);
        for (int number = 0; number < count; ++number)
            keep(*store, number, "p" + std::to_string(number));
    }
    // Ratings with many ties; every fifth player has no rated game and stays off the board.
    std::string sql = "BEGIN;";
    // Ratings run from 1200 to 1420 in steps of ten and repeat every 23 numbers. Number 1 gives 37
    // % 23 = 14 and so 1340, and number 24 gives 888 % 23 = 14 and 1340 again, which makes the
    // ties.
    for (int number = 0; number < count; ++number) {
        const Key key = keyOf(number);
        std::string hex;
        for (std::uint8_t byte : key)
            hex += "0123456789abcdef"[byte >> 4], hex += "0123456789abcdef"[byte & 15];
        sql += "UPDATE players SET rating = " + std::to_string(1200 + (number * 37) % 23 * 10) + ", games = " +
               std::to_string(number % 5 == 0 ? 0 : 3) + " WHERE key = x'" + hex + "';";
    }
    // One transaction around the 250 updates, so the file is synced once and not for each row.
    rawSql(path, sql + "COMMIT;");

    std::unique_ptr<SqliteStore> store = open();
    ASSERT_TRUE(store);
    std::string why;
    std::vector<PlayerStore::Standing> board;
    // Asks for 1000 rows but steps by mostRows, because the store caps a page at that size. The
    // loop ends at the first empty page. A page shorter than it should be would leave a gap, which
    // the rank check below finds.
    for (std::int64_t offset = 0;; offset += PlayerStore::mostRows) {
        const std::optional<std::vector<PlayerStore::Standing>> page = store->leaderboard(1000, offset, why);
        ASSERT_TRUE(page) << why;
        ASSERT_LE(page->size(), static_cast<std::size_t>(PlayerStore::mostRows));
        if (page->empty())
            break;
        board.insert(board.end(), page->begin(), page->end());
    }
    // Of the 250 players, 50 have a number divisible by five and no games, which leaves 200 on the
    // board.
    ASSERT_EQ(static_cast<std::size_t>(count - count / 5), board.size());
    for (std::size_t k = 0; k < board.size(); ++k) {
        EXPECT_EQ(static_cast<std::int64_t>(k + 1), board[k].rank);
        EXPECT_EQ(PlayerIdentity::fingerprint(board[k].key), board[k].fingerprint);
        EXPECT_EQ(3, board[k].games);
        if (k > 0) {
            // The key comparison is strict, so a row listed twice in succession fails as well.
            // Among equal ratings the smaller key comes first: numbers 1 and 24 tie at 1340, and 1
            // leads because its first key byte is smaller.
            const bool ordered = board[k - 1].rating > board[k].rating ||
                                 (board[k - 1].rating == board[k].rating && board[k - 1].key < board[k].key);
            EXPECT_TRUE(ordered) << "rank " << k + 1;
        }
        // The rank asked for one player must agree with its place in the list, ties included, so
        // both queries have to break ties alike.
        EXPECT_EQ(std::optional<std::int64_t>(board[k].rank), store->playerRank(board[k].key, why)) << k;
    }
    // A page from the middle is the same rows as the whole board there.
    const std::optional<std::vector<PlayerStore::Standing>> middle = store->leaderboard(20, 37, why);
    ASSERT_TRUE(middle && middle->size() == 20u) << why;
    EXPECT_EQ(board[37].key, (*middle)[0].key);
    // Offsets count from 0 and ranks from 1, so offset 37 begins at rank 38.
    EXPECT_EQ(38, (*middle)[0].rank);
    // Out-of-range arguments are no errors: a negative count gives an empty page, and a negative
    // offset still gives a full one.
    EXPECT_TRUE(store->leaderboard(-5, 0, why)->empty());
    EXPECT_EQ(20u, store->leaderboard(20, -9, why)->size());
    why.clear();
    // Player 5 exists but has no rated game, so it has no rank. That is an answer and not a
    // failure, hence the empty why.
    EXPECT_FALSE(store->playerRank(keyOf(5), why).has_value());
    EXPECT_EQ("", why);
}

TEST_F(SqliteStoreTest, TheHistoryIsNewestFirstAndAtMostAHundred)
{
    std::unique_ptr<SqliteStore> store = open();
    ASSERT_TRUE(store);
    keep(*store, 1, "one");
    keep(*store, 2, "two");
    keep(*store, 3, "three");
    std::string why;
    // The pairs go round as 1-2, 2-3 and 3-1, and k serves as the start time, so later matches
    // have both higher numbers and later starts.
    for (int k = 0; k < 110; ++k)
        ASSERT_TRUE(store->recordFriendlyMatch(report(1 + k % 3, 1 + (k + 1) % 3, Winner::first, k), why)) << why;
    const std::optional<std::vector<PlayerStore::Match>> all = store->history(std::nullopt, 1000, why);
    ASSERT_TRUE(all) << why;
    ASSERT_EQ(static_cast<std::size_t>(PlayerStore::mostRows), all->size());
    EXPECT_EQ(110, all->front().number);
    // Match numbers run from 1 to 110. The newest hundred are 110 down to 11, so the cap drops the
    // oldest rows and not the newest.
    EXPECT_EQ(11, all->back().number);
    const std::optional<std::vector<PlayerStore::Match>> threes = store->history(keyOf(3), 5, why);
    ASSERT_TRUE(threes && threes->size() == 5u) << why;
    // Player 3 is second in the 2-3 matches and first in the 3-1 matches, so the filter has to
    // look at both sides.
    for (const PlayerStore::Match& match : *threes)
        EXPECT_TRUE(match.first.key == keyOf(3) || match.second.key == keyOf(3)) << match.number;
    EXPECT_TRUE(store->history(std::nullopt, 0, why)->empty());
}

TEST_F(SqliteStoreTest, AReadOnlyFileOrFolderGivesALineNotACrash)
{
    // The body gives one line for each attempt and makes no gtest checks, since it runs in another
    // process; the parent checks the lines afterwards. It needs an ordinary user because root
    // could write despite the modes.
    const std::string said = inChild(folder.path(), [&] {
        std::string lines;
        const std::string shut = folder.path() + "/shut";
        const std::string fileOnly = folder.path() + "/open/store.db";
        // Mode 0500 lets the user enter and list the folder but not create files in it, so a new
        // store cannot be made there.
        mkdir(shut.c_str(), 0500);
        mkdir((folder.path() + "/open").c_str(), 0700);
        {
            // The block closes the new store before its mode changes, so the next open starts from
            // the file alone and not from a connection that could already write.
            std::string why;
            std::unique_ptr<SqliteStore> made = SqliteStore::open(fileOnly, why);
            if (!made)
                return "could not make a store: " + why;
        }
        chmod(fileOnly.c_str(), 0400);
        const std::string inShut = shut + "/store.db";
        for (const std::string& file : {inShut, fileOnly}) {
            std::string why;
            if (SqliteStore::open(file, why) != nullptr)
                lines += file + " opened\n";
            else
                lines += why + "\n";
        }
        // A store whose folder turned read-only since it was made.
        chmod(fileOnly.c_str(), 0600);
        // Now the file can be written but its folder cannot. SQLite needs to create journal files
        // beside the database, so the trouble may come at the open or only at the first write, and
        // the code below takes the line from whichever fails.
        chmod((folder.path() + "/open").c_str(), 0500);
        std::string why;
        std::unique_ptr<SqliteStore> store = SqliteStore::open(fileOnly, why);
        if (store == nullptr) {
            lines += why + "\n";
        } else {
            const bool kept = store->upsertPlayer(keyOf(1), "one", why);
            lines += kept ? fileOnly + " written\n" : why + "\n";
        }
        // Let the folder go again.
        chmod((folder.path() + "/open").c_str(), 0700);
        chmod(fileOnly.c_str(), 0600);
        return lines;
    }, true);
    const std::string shutFile = folder.path() + "/shut/store.db";
    const std::string openFile = folder.path() + "/open/store.db";
    // In the order in which the child made its lines. The last one fixes only the path and colon,
    // as the failure may come from either call. A line saying "opened" or "written" has a space
    // after the path, so it matches none of these.
    const std::vector<std::string> expected = {shutFile + ": cannot open the store: ",
                                               openFile + ": cannot write the store: the file is read-only",
                                               openFile + ": "};
    std::size_t start = 0;
    for (const std::string& begins : expected) {
        const std::size_t end = said.find('\n', start);
        ASSERT_NE(std::string::npos, end) << said;
        const std::string line = said.substr(start, end - start);
        EXPECT_EQ(0u, line.find(begins)) << line;
        start = end + 1;
    }
    EXPECT_NE(std::string::npos, said.find("(its folder: Permission denied)")) << said;
}

TEST_F(SqliteStoreTest, AStoreWhoseFileWentAwayKeepsNothingMoreAndSaysSo)
{
    std::unique_ptr<SqliteStore> store = open();
    ASSERT_TRUE(store);
    keep(*store, 1, "one");
    keep(*store, 2, "two");
    // On a POSIX system a rename leaves open descriptors attached to the moved file. Writes would
    // go on succeeding there, out of reach of the next open of this path, so the store has to
    // notice the change itself.
    ASSERT_EQ(0, std::rename(path.c_str(), (path + ".moved").c_str()));
    std::string why;
    EXPECT_FALSE(store->recordRatedMatch(report(1, 2, Winner::first), why).has_value());
    EXPECT_EQ(path + ": cannot record the match: the file was deleted or moved away while the store was open", why);
    EXPECT_FALSE(store->upsertPlayer(keyOf(3), "three", why));
    EXPECT_EQ(0u, why.find(path + ": cannot keep the player: the file was deleted")) << why;
}

TEST_F(SqliteStoreTest, AFullDiskFailsTheMatchWholeAndKeepsTheOthers)
{
    {
        std::unique_ptr<SqliteStore> store = open();
        ASSERT_TRUE(store);
        keep(*store, 1, "one");
        keep(*store, 2, "two");
    }
    // The process may write no file past this size: the write-ahead journal fills up after a few matches.
    const std::string said = inChild(folder.path(), [&] {
        std::string why;
        // Opened before the limit is set, so that the failure comes while matches are recorded and
        // not at the open.
        std::unique_ptr<SqliteStore> store = SqliteStore::open(path, why);
        if (!store)
            return "no store: " + why;
        // Passing the size limit raises SIGXFSZ, which by default ends the process. Once it is
        // ignored, the write fails with an error as on a full disk. The limit holds for the whole
        // process, which is why this runs in a child.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit = {96 * 1024, 96 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        int kept = 0;
        // Stops at the first refused match, leaving its reason in why. The cap of 1000 ends the
        // loop should the limit never be reached, and the parent treats that as a failure.
        while (kept < 1000 && store->recordRatedMatch(report(1, 2, Winner::first, kept), why))
            ++kept;
        return std::to_string(kept) + "\n" + why;
    }, false);
    // The child sends the count, a newline and then the reason, so the first newline separates the
    // two.
    const std::size_t split = said.find('\n');
    ASSERT_NE(std::string::npos, split) << said;
    const int kept = std::stoi(said.substr(0, split));
    const std::string why = said.substr(split + 1);
    EXPECT_GT(kept, 0) << why;
    EXPECT_LT(kept, 1000);
    EXPECT_EQ(0u, why.find(path + ": cannot record the match: ")) << why;

    std::unique_ptr<SqliteStore> store = open();
    ASSERT_TRUE(store);
    std::string check;
    EXPECT_TRUE(store->integrityCheck(check)) << check;
    // history gives at most mostRows rows, so a larger count is capped before comparing. The games
    // of both players below are not capped and check the full number.
    EXPECT_EQ(static_cast<std::size_t>(std::min(kept, PlayerStore::mostRows)),
              store->history(std::nullopt, PlayerStore::mostRows, check)->size());
    EXPECT_EQ(kept, store->player(keyOf(1), check)->games);
    EXPECT_EQ(kept, store->player(keyOf(2), check)->games);
    // Numbers start at 1 in this new store, so the match that failed would have been kept + 1. It
    // must not be there even in part.
    EXPECT_FALSE(store->match(kept + 1, check).has_value());
}

TEST_F(SqliteStoreTest, AProcessKilledWhileWritingLeavesEveryMatchItKept)
{
    {
        std::unique_ptr<SqliteStore> store = open();
        ASSERT_TRUE(store);
        for (int number = 0; number < 6; ++number)
            keep(*store, number, "p" + std::to_string(number));
    }
    // inChild does not fit here, because it waits for the child to finish cleanly. This parent
    // reads while the child is still writing and then kills it.
    int ends[2] = {-1, -1};
    ASSERT_EQ(0, pipe(ends));
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        std::string why;
        // The child opens its own store after the fork, and the parent's was closed before it,
        // because an SQLite connection must not be carried across a fork.
        std::unique_ptr<SqliteStore> store = SqliteStore::open(path, why);
        for (int k = 0; store != nullptr; ++k) {
            // The second player is 1 to 5 places after the first, modulo 6, so nobody meets
            // itself. For k = 7 the first is 1 and the second is (1 + 1 + 1) % 6 = 3.
            const std::optional<PlayerStore::Match> kept =
                store->recordRatedMatch(report(k % 6, (k % 6 + 1 + (k / 6) % 5) % 6, k % 2 == 0 ? Winner::first
                                                                                                 : Winner::second,
                                               k),
                                        why);
            const std::int64_t number = kept ? kept->number : -1;
            // The number is sent only after the store has said that the match is kept. A failure
            // sends -1 and leaves the loop, and the child then exits by itself, which the parent
            // counts as a failed test.
            if (write(ends[1], &number, sizeof number) != sizeof number || !kept)
                break;
        }
        _exit(1);
    }
    close(ends[1]);
    // Each number the child sent is a match it was told was kept.
    std::vector<std::int64_t> reported;
    std::int64_t number = 0;
    // Sixty matches make sure that the child is well into its work, and it goes on writing until
    // the signal comes. The read also ends early if the child stops and closes its end.
    while (reported.size() < 60 && read(ends[0], &number, sizeof number) == sizeof number)
        reported.push_back(number);
    kill(child, SIGKILL);
    // Numbers sent before the kill can still wait in the pipe. They are promised matches too, and
    // leaving them out would also make the upper bound at the end of the test too low.
    while (read(ends[0], &number, sizeof number) == sizeof number)
        reported.push_back(number);
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: " << (reported.empty() ? 0 : reported.back());
    ASSERT_GE(reported.size(), 60u);

    // The first open after the kill, so SQLite has to recover here from whatever the child left in
    // the journal.
    std::unique_ptr<SqliteStore> store = open();
    ASSERT_TRUE(store);
    std::string why;
    EXPECT_TRUE(store->integrityCheck(why)) << why;
    for (std::int64_t kept : reported)
        EXPECT_TRUE(store->match(kept, why).has_value()) << kept << " " << why;
    // Every kept match moved its two players, and no player moved without a kept match.
    std::int64_t games = 0;
    // Each rated match adds one game to two players, so the sum must be twice the number of
    // matches. An odd or different sum would mean that a transaction was kept in part.
    for (int player = 0; player < 6; ++player)
        games += store->player(keyOf(player), why)->games;
    const std::int64_t matches = rawCount(path, "SELECT count(*) FROM matches");
    EXPECT_EQ(2 * matches, games);
    EXPECT_GE(matches, static_cast<std::int64_t>(reported.size()));
    // The child may be killed after a match is kept but before its number is sent, and it records
    // one match at a time. With 75 numbers reported, the file may hold 75 or 76 matches.
    EXPECT_LE(matches, static_cast<std::int64_t>(reported.size()) + 1);
}

}  // namespace
