/*
 * Keeps players, ratings and matches in one SQLite file. open() sets the connection up and brings
 * the schema up to date before anyone gets the store. The public calls take the mutex turn first,
 * because the connection is opened without SQLite's own locking; readPlayer(), keepMatch() and
 * matchFrom() rely on the caller holding it. Writes run between begin() and commit(), and an error
 * on the way rolls everything back. An error's text must be fetched with failure() before
 * rollback(), which runs a statement of its own and replaces it.
 */
#include "store/SqliteStore.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

#include <sqlite3.h>

#include "store/SqliteStatement.h"

namespace {

// One step of the schema: the SQL that brings a file of the version before it up to version. Steps are only ever
// added at the end; a released step never changes, since files out there were made by it.
struct Migration {
    int version;
    const char* sql;
};

// The first step also creates the version row, at 0, which migrate() then updates after each step.
// A match keeps its own copies of both sides' ratings, so later games do not change the history,
// but only the keys of the players, whose names are looked up when it is read. A NULL winner means
// a draw; it passes the CHECK because a NULL comparison does not violate one.
const Migration kMigrations[] = {
    {1, R"sql(
        CREATE TABLE schema_version (version INTEGER NOT NULL);
        INSERT INTO schema_version (version) VALUES (0);
        CREATE TABLE players (
            key BLOB PRIMARY KEY NOT NULL CHECK (length(key) = 32),
            name TEXT NOT NULL,
            rating REAL NOT NULL,
            deviation REAL NOT NULL,
            volatility REAL NOT NULL,
            games INTEGER NOT NULL DEFAULT 0,
            wins INTEGER NOT NULL DEFAULT 0
        ) WITHOUT ROWID;
        CREATE TABLE matches (
            number INTEGER PRIMARY KEY AUTOINCREMENT,
            rated INTEGER NOT NULL,
            started INTEGER NOT NULL,
            ended INTEGER NOT NULL,
            first_key BLOB NOT NULL REFERENCES players (key),
            first_rating_before REAL NOT NULL,
            first_deviation_before REAL NOT NULL,
            first_volatility_before REAL NOT NULL,
            first_rating_after REAL NOT NULL,
            first_deviation_after REAL NOT NULL,
            first_volatility_after REAL NOT NULL,
            second_key BLOB NOT NULL REFERENCES players (key),
            second_rating_before REAL NOT NULL,
            second_deviation_before REAL NOT NULL,
            second_volatility_before REAL NOT NULL,
            second_rating_after REAL NOT NULL,
            second_deviation_after REAL NOT NULL,
            second_volatility_after REAL NOT NULL,
            winner INTEGER CHECK (winner IN (0, 1)),
            steps INTEGER NOT NULL,
            recording TEXT NOT NULL
        );
    )sql"},
    // The leaderboard reads rated players by rating, a history the matches of one player. The rating index holds
    // the games too, so that it alone answers a rank's count and a page's skipped rows.
    {2, R"sql(
        CREATE INDEX players_by_rating ON players (rating DESC, key, games) WHERE games > 0;
        CREATE INDEX matches_by_first ON matches (first_key, number);
        CREATE INDEX matches_by_second ON matches (second_key, number);
    )sql"},
};

// Counts the steps only; that their versions run 1, 2 and so on in order has to be kept by hand,
// since migrate() runs them in the order of the array.
static_assert(sizeof kMigrations / sizeof kMigrations[0] == SqliteStore::schemaVersion, "a step per version");

// A match with its players' present names; the conditions follow.
const std::string kMatchQuery =
    "SELECT m.number, m.rated, m.started, m.ended, "
    "m.first_key, m.first_rating_before, m.first_deviation_before, m.first_volatility_before, "
    "m.first_rating_after, m.first_deviation_after, m.first_volatility_after, "
    "m.second_key, m.second_rating_before, m.second_deviation_before, m.second_volatility_before, "
    "m.second_rating_after, m.second_deviation_after, m.second_volatility_after, "
    "m.winner, m.steps, m.recording, a.name, b.name "
    "FROM matches AS m JOIN players AS a ON a.key = m.first_key JOIN players AS b ON b.key = m.second_key ";

// playerFrom() reads these columns by position, so a change to their order has to be made in both
// places; the same holds for kMatchQuery and matchFrom().
const std::string kPlayerQuery = "SELECT key, name, rating, deviation, volatility, games, wins FROM players ";

// False, with the key untouched, when the stored bytes are not exactly a key's length.
bool keyFrom(const std::vector<std::uint8_t>& bytes, PlayerStore::Key& key)
{
    if (bytes.size() != key.size())
        return false;
    std::copy(bytes.begin(), bytes.end(), key.begin());
    return true;
}

// Reads three neighbouring columns, rating, deviation and volatility, starting at column;
// bindRating() binds them in the same order.
Glicko2::Rating ratingAt(const SqliteStatement& row, int column)
{
    Glicko2::Rating rating;
    rating.rating = row.real(column);
    rating.deviation = row.real(column + 1);
    rating.volatility = row.real(column + 2);
    return rating;
}

void bindRating(SqliteStatement& statement, int index, const Glicko2::Rating& rating)
{
    statement.bind(index, rating.rating).bind(index + 1, rating.deviation).bind(index + 2, rating.volatility);
}

PlayerStore::Player playerFrom(const SqliteStatement& row)
{
    PlayerStore::Player player;
    keyFrom(row.blob(0), player.key);
    player.name = row.text(1);
    player.rating = ratingAt(row, 2);
    player.games = row.integer(5);
    player.wins = row.integer(6);
    return player;
}

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::open(const std::string& path, std::string& why)
{
    sqlite3* database = nullptr;
    // NOMUTEX leaves it to the store to keep two threads off the connection at once.
    const int opened = sqlite3_open_v2(path.c_str(), &database,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // The store takes the handle before the result is looked at: SQLite usually gives one even
    // when opening fails, and it is needed for the error's text and has to be closed.
    std::unique_ptr<SqliteStore> store(new SqliteStore(database, path));
    if (opened != SQLITE_OK) {
        why = store->failure("cannot open the store");
        return nullptr;
    }
    sqlite3_extended_result_codes(database, 1);
    // Set before the first statement, so that a lock held by another connection is waited for
    // instead of failing at once.
    sqlite3_busy_timeout(database, busyMilliseconds);
    // SQLite falls back to reading only when the system forbids writing to the file, and still
    // reports success; without this test the first write would be the one to fail.
    if (sqlite3_db_readonly(database, "main") == 1) {
        why = path + ": cannot write the store: the file is read-only";
        return nullptr;
    }
    // The journal first: every later statement, the version's included, already reads through it.
    {
        SqliteStatement journal(database, "PRAGMA journal_mode = WAL");
        if (!journal.next() || journal.text(0) != "wal") {
            why = journal.failed() ? store->failure("cannot open the store")
                                   : path + ": cannot open the store: it keeps no write-ahead journal";
            return nullptr;
        }
    }
    // A cache of 32 MiB holds the rating index of a few hundred thousand players, which every rank counts through.
    // FULL: each commit is flushed to disk, so a match the server has reported kept survives a power cut too. It
    // costs one flush per decided match, which minutes of play apart are few.
    if (!store->execute("PRAGMA synchronous = FULL", "cannot open the store", why) ||
        !store->execute("PRAGMA foreign_keys = ON", "cannot open the store", why) ||
        !store->execute("PRAGMA cache_size = -32768", "cannot open the store", why) || !store->migrate(why))
        return nullptr;
    return store;
}

SqliteStore::SqliteStore(sqlite3* database, const std::string& path) : database(database), filePath(path)
{
}

// Closing works only once no statement is left on the connection; the statements here are locals
// of the calls that use them and are gone by then.
SqliteStore::~SqliteStore()
{
    sqlite3_close(database);
}

// Builds one line from the file's path, what was attempted and SQLite's latest error on this
// connection. A missing handle means that SQLite could not even allocate it, hence the out of
// memory.
std::string SqliteStore::failure(const std::string& what) const
{
    std::string reason = database != nullptr ? sqlite3_errmsg(database) : "out of memory";
    // The low byte of an extended code is its general kind: a failed write, 778, is 3 * 256 + 10,
    // and 10 is SQLITE_IOERR.
    const int kind = database != nullptr ? sqlite3_extended_errcode(database) & 0xFF : SQLITE_NOMEM;
    const int error = database != nullptr ? sqlite3_system_errno(database) : 0;
    if (kind == SQLITE_CANTOPEN || kind == SQLITE_READONLY || kind == SQLITE_PERM) {
        // Which of the file and its folder this user cannot write (SQLite's last system error is of its last try).
        const std::size_t slash = filePath.rfind('/');
        // The folder matters because SQLite creates its journal files beside the database.
        // data/a.db gives data, a.db gives the working directory and /a.db gives the root.
        const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : filePath.substr(0, slash);
        if (access(filePath.c_str(), F_OK) == 0 && access(filePath.c_str(), R_OK | W_OK) != 0)
            reason += std::string(" (the file: ") + std::strerror(errno) + ")";
        else if (access(folder.c_str(), W_OK | X_OK) != 0)
            reason += std::string(" (its folder: ") + std::strerror(errno) + ")";
    } else if (error != 0 && (kind == SQLITE_IOERR || kind == SQLITE_FULL)) {
        // What the system said, when the failure was the system's.
        reason += std::string(" (") + std::strerror(error) + ")";
    }
    return filePath + ": " + what + ": " + reason;
}

// For a single statement whose rows, if it has any, are of no interest. The error is read while
// the statement still exists.
bool SqliteStore::execute(const char* sql, const std::string& what, std::string& why)
{
    SqliteStatement statement(database, sql);
    if (statement.run())
        return true;
    why = failure(what);
    return false;
}

// Opens a write transaction. After true the caller has to end it with commit() or rollback() on
// every path; after false none was opened.
bool SqliteStore::begin(const std::string& what, std::string& why)
{
    // A file deleted or moved away while open would take every later write with it, unseen.
    int moved = 0;
    // If SQLite cannot answer the question, the transaction goes ahead; only a clear yes stops it.
    if (sqlite3_file_control(database, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0) {
        why = filePath + ": " + what + ": the file was deleted or moved away while the store was open";
        return false;
    }
    // IMMEDIATE takes the write lock at once, so that what is read in the transaction is what is written over.
    return execute("BEGIN IMMEDIATE", what, why);
}

// A COMMIT that fails, for instance because the file is busy, can leave the transaction open, so
// it is rolled back here and the next begin() finds the connection free. why is already set by
// then.
bool SqliteStore::commit(const std::string& what, std::string& why)
{
    if (execute("COMMIT", what, why))
        return true;
    rollback();
    return false;
}

void SqliteStore::rollback()
{
    // Autocommit is off only inside a transaction. SQLite ends one by itself after some errors, a
    // full disk among them, and a ROLLBACK would then fail; the test also lets callers roll back
    // again after a failed commit().
    if (sqlite3_get_autocommit(database) == 0) {
        SqliteStatement statement(database, "ROLLBACK");
        statement.run();
    }
}

// Finds the file's version and runs the missing steps in one transaction, so a file ends up either
// fully up to date or as it was. A new file counts as version 0 and gets both steps, one at
// version 1 only the indexes, and one at version 2 none. The write lock taken by begin() keeps two
// programs from upgrading the same file at once.
bool SqliteStore::migrate(std::string& why)
{
    const std::string what = "cannot open the store";
    if (!begin(what, why))
        return false;
    int version = 0;
    {
        // The first count is of everything in the file, the second only of the version table,
        // since count() skips the NULL that CASE gives for other names. A file with content but
        // without that table belongs to something else and is left alone.
        SqliteStatement tables(database, "SELECT count(*), count(CASE WHEN name = ?1 THEN 1 END) FROM sqlite_master");
        tables.bind(1, std::string("schema_version"));
        if (!tables.next()) {
            why = failure(what);
            rollback();
            return false;
        }
        const bool versioned = tables.integer(1) == 1;
        if (!versioned && tables.integer(0) > 0) {
            why = filePath + ": " + what + ": it holds other tables and no schema version; it is not a store";
            rollback();
            return false;
        }
        if (versioned) {
            SqliteStatement read(database, "SELECT version FROM schema_version");
            if (!read.next()) {
                why = read.failed() ? failure(what) : filePath + ": " + what + ": its schema version is missing";
                rollback();
                return false;
            }
            // The clamp makes the cast to int well defined for whatever number the file holds, and
            // both ends still fall outside the accepted range: 5000000000 becomes 1000000 and is
            // refused below.
            version = static_cast<int>(std::clamp<std::int64_t>(read.integer(0), -1, 1000000));
        }
    }
    if (version > schemaVersion || version < 0) {
        why = filePath + ": " + what + ": its schema version is " + std::to_string(version) +
              ", and this program knows up to " + std::to_string(schemaVersion) + "; a newer program made it";
        rollback();
        return false;
    }
    for (const Migration& step : kMigrations) {
        if (step.version <= version)
            continue;
        char* message = nullptr;
        // sqlite3_exec because a step holds several statements, while SqliteStatement prepares
        // only the first of its text.
        if (sqlite3_exec(database, step.sql, nullptr, nullptr, &message) != SQLITE_OK) {
            why = filePath + ": cannot bring the store to schema version " + std::to_string(step.version) + ": " +
                  (message != nullptr ? message : "unknown failure");
            sqlite3_free(message);
            rollback();
            return false;
        }
        // Written in the same transaction as the step, so the version never claims a step that was
        // not kept.
        SqliteStatement mark(database, "UPDATE schema_version SET version = ?1");
        if (!mark.bind(1, static_cast<std::int64_t>(step.version)).run()) {
            why = failure(what);
            rollback();
            return false;
        }
    }
    return commit(what, why);
}

// Returns the reason a report cannot be kept, or an empty string. It needs no database, so it runs
// before the lock and the transaction. Equal start and end times, no steps and a name of exactly
// 255 bytes all pass.
std::string SqliteStore::reportProblem(const MatchReport& report)
{
    // Rating such a match would update one row twice, the second result overwriting the first.
    if (report.first == report.second)
        return "a player cannot play against itself";
    if (report.startTime < 0 || report.endTime < report.startTime)
        return "it ends before it starts";
    if (report.steps < 0)
        return "it has fewer than no steps";
    if (report.recording.size() > mostRecordingBytes)
        return "its recording name is longer than " + std::to_string(mostRecordingBytes) + " bytes";
    if (report.recording.find('\0') != std::string::npos)
        return "its recording name holds a zero byte";
    return std::string();
}

bool SqliteStore::upsertPlayer(const Key& key, const std::string& name, std::string& why)
{
    const std::string problem = PlayerIdentity::nameProblem(name);
    if (!problem.empty()) {
        why = filePath + ": player not kept: " + problem;
        return false;
    }
    std::lock_guard<std::mutex> hold(turn);
    const std::string what = "cannot keep the player";
    if (!begin(what, why))
        return false;
    // A new player's rating. It is bound in any case but reaches the table only when the key is
    // new; on a conflict the update sets the name and leaves rating, games and wins alone.
    const Glicko2::Rating fresh;
    SqliteStatement upsert(database,
                           "INSERT INTO players (key, name, rating, deviation, volatility, games, wins) "
                           "VALUES (?1, ?2, ?3, ?4, ?5, 0, 0) ON CONFLICT (key) DO UPDATE SET name = excluded.name");
    upsert.bind(1, key.data(), key.size()).bind(2, name);
    bindRating(upsert, 3, fresh);
    if (!upsert.run()) {
        why = failure(what);
        rollback();
        return false;
    }
    return commit(what, why);
}

std::optional<PlayerStore::Player> SqliteStore::player(const Key& key, std::string& why)
{
    std::lock_guard<std::mutex> hold(turn);
    return readPlayer(key, why);
}

// Has three outcomes: the player, nothing with why set on an error, and nothing with why untouched
// when the key is unknown. Callers tell the last two apart by why, so it has to come in empty. The
// mutex is not recursive, so code that already holds turn has to call this and not player().
std::optional<PlayerStore::Player> SqliteStore::readPlayer(const Key& key, std::string& why)
{
    SqliteStatement read(database, (kPlayerQuery + "WHERE key = ?1").c_str());
    read.bind(1, key.data(), key.size());
    if (read.next())
        return playerFrom(read);
    if (read.failed())
        why = failure("cannot read a player");
    return std::nullopt;
}

// Only the key is unique, so several players can share a name. An unknown name gives an empty
// list, not a failure. The rows come in no set order, and beyond 100 the rest are left out.
std::optional<std::vector<PlayerStore::Player>> SqliteStore::playersNamed(const std::string& name, std::string& why)
{
    std::lock_guard<std::mutex> hold(turn);
    SqliteStatement read(database, (kPlayerQuery + "WHERE name = ?1 LIMIT ?2").c_str());
    read.bind(1, name).bind(2, static_cast<std::int64_t>(mostRows));
    std::vector<Player> found;
    while (read.next())
        found.push_back(playerFrom(read));
    if (read.failed()) {
        why = failure("cannot read players");
        return std::nullopt;
    }
    return found;
}

// Reads both players, computes both new ratings, then writes the two players and the match, all
// within one transaction. The reads come after begin() has taken the write lock, so no other
// connection can change a rating between reading it and writing it over.
std::optional<PlayerStore::Match> SqliteStore::recordRatedMatch(const MatchReport& report, std::string& why)
{
    const std::string what = "cannot record the match";
    const std::string problem = reportProblem(report);
    if (!problem.empty()) {
        why = filePath + ": " + what + ": " + problem;
        return std::nullopt;
    }
    std::lock_guard<std::mutex> hold(turn);
    if (!begin(what, why))
        return std::nullopt;
    Match match;
    match.rated = true;
    match.startTime = report.startTime;
    match.endTime = report.endTime;
    match.winner = report.winner;
    match.steps = report.steps;
    match.recording = report.recording;
    for (Side* side : {&match.first, &match.second}) {
        side->key = side == &match.first ? report.first : report.second;
        std::optional<Player> known = readPlayer(side->key, why);
        if (!known) {
            // An empty why means that the read worked and found nobody; otherwise it already names
            // the database's error.
            if (why.empty())
                why = filePath + ": " + what + ": no player " + PlayerIdentity::fingerprint(side->key) + " is known";
            rollback();
            return std::nullopt;
        }
        side->name = known->name;
        side->before = known->rating;
    }
    // The score from the first player's side; the second gets the rest. A win for the first gives
    // 1 and 0, a win for the second 0 and 1, a draw 0.5 and 0.5.
    const double firstScore = report.winner == Winner::first ? 1.0 : report.winner == Winner::second ? 0.0 : 0.5;
    match.first.after = Glicko2::afterGame(match.first.before, match.second.before, firstScore);
    // Uses the first player's rating before the match, not the one just computed, so the order of
    // these two lines makes no difference.
    match.second.after = Glicko2::afterGame(match.second.before, match.first.before, 1.0 - firstScore);

    SqliteStatement update(database,
                           "UPDATE players SET rating = ?2, deviation = ?3, volatility = ?4, games = games + 1, "
                           "wins = wins + ?5 WHERE key = ?1");
    for (const Side* side : {&match.first, &match.second}) {
        // The same statement serves both players, and SQLite refuses new values on one that has
        // run until it is reset. The reset also drops the old values, so all five are bound again.
        update.reset();
        const bool won = (side == &match.first && report.winner == Winner::first) ||
                         (side == &match.second && report.winner == Winner::second);
        update.bind(1, side->key.data(), side->key.size());
        bindRating(update, 2, side->after);
        update.bind(5, static_cast<std::int64_t>(won ? 1 : 0));
        if (!update.run()) {
            why = failure(what);
            rollback();
            return std::nullopt;
        }
    }
    std::optional<Match> kept = keepMatch(match, why);
    // When keepMatch() fails, the transaction with both rating updates is still open and the
    // rollback undoes them; when commit() fails, it has already rolled back and the second call
    // finds nothing to do.
    if (!kept || !commit(what, why)) {
        rollback();
        return std::nullopt;
    }
    return kept;
}

std::optional<PlayerStore::Match> SqliteStore::recordFriendlyMatch(const MatchReport& report, std::string& why)
{
    const std::string what = "cannot record the match";
    const std::string problem = reportProblem(report);
    if (!problem.empty()) {
        why = filePath + ": " + what + ": " + problem;
        return std::nullopt;
    }
    std::lock_guard<std::mutex> hold(turn);
    if (!begin(what, why))
        return std::nullopt;
    // rated keeps its default of false, and the players' rows are only read: games, wins and
    // ratings stay as they are.
    Match match;
    match.startTime = report.startTime;
    match.endTime = report.endTime;
    match.winner = report.winner;
    match.steps = report.steps;
    match.recording = report.recording;
    for (Side* side : {&match.first, &match.second}) {
        side->key = side == &match.first ? report.first : report.second;
        std::optional<Player> known = readPlayer(side->key, why);
        if (!known) {
            if (why.empty())
                why = filePath + ": " + what + ": no player " + PlayerIdentity::fingerprint(side->key) + " is known";
            rollback();
            return std::nullopt;
        }
        side->name = known->name;
        side->before = known->rating;
        // Both ratings are the same, so the kept row still shows how strong the players were at
        // the time.
        side->after = known->rating;
    }
    std::optional<Match> kept = keepMatch(match, why);
    if (!kept || !commit(what, why)) {
        rollback();
        return std::nullopt;
    }
    return kept;
}

// Inserts the row and returns the match with its number filled in. It neither begins nor ends a
// transaction, so the row lasts only if the caller commits. Each bindRating() fills three
// parameters in a row: 5 to 7, 8 to 10, 12 to 14 and 15 to 17.
std::optional<PlayerStore::Match> SqliteStore::keepMatch(Match match, std::string& why)
{
    SqliteStatement insert(database,
                           "INSERT INTO matches (rated, started, ended, "
                           "first_key, first_rating_before, first_deviation_before, first_volatility_before, "
                           "first_rating_after, first_deviation_after, first_volatility_after, "
                           "second_key, second_rating_before, second_deviation_before, second_volatility_before, "
                           "second_rating_after, second_deviation_after, second_volatility_after, "
                           "winner, steps, recording) "
                           "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, "
                           "?19, ?20)");
    // The cast chooses the overload: a plain int would fit the integer and the floating-point
    // bind() equally well and not compile.
    insert.bind(1, static_cast<std::int64_t>(match.rated ? 1 : 0))
        .bind(2, match.startTime)
        .bind(3, match.endTime)
        .bind(4, match.first.key.data(), match.first.key.size());
    bindRating(insert, 5, match.first.before);
    bindRating(insert, 8, match.first.after);
    insert.bind(11, match.second.key.data(), match.second.key.size());
    bindRating(insert, 12, match.second.before);
    bindRating(insert, 15, match.second.after);
    if (match.winner == Winner::draw)
        insert.bindNull(18);
    else
        insert.bind(18, static_cast<std::int64_t>(match.winner == Winner::first ? 0 : 1));
    insert.bind(19, match.steps).bind(20, match.recording);
    if (!insert.run()) {
        why = failure("cannot record the match");
        return std::nullopt;
    }
    // The number is the table's rowid. SQLite keeps the last one per connection, and the caller's
    // hold on turn keeps another insert from coming between.
    match.number = sqlite3_last_insert_rowid(database);
    return match;
}

// Turns a row of kMatchQuery into a match. A key of the wrong length makes it return nothing, with
// the match's number in why; that is tested last, when the number has been read.
std::optional<PlayerStore::Match> SqliteStore::matchFrom(SqliteStatement& row, std::string& why) const
{
    Match match;
    match.number = row.integer(0);
    match.rated = row.integer(1) != 0;
    match.startTime = row.integer(2);
    match.endTime = row.integer(3);
    const bool keys = keyFrom(row.blob(4), match.first.key) && keyFrom(row.blob(11), match.second.key);
    match.first.before = ratingAt(row, 5);
    match.first.after = ratingAt(row, 8);
    match.second.before = ratingAt(row, 12);
    match.second.after = ratingAt(row, 15);
    // NULL has to be asked for first, because integer() reads it as 0, which would make a draw a
    // win for the first player.
    match.winner = row.isNull(18) ? Winner::draw : row.integer(18) == 0 ? Winner::first : Winner::second;
    match.steps = row.integer(19);
    match.recording = row.text(20);
    match.first.name = row.text(21);
    match.second.name = row.text(22);
    if (!keys) {
        why = filePath + ": cannot read match " + std::to_string(match.number) + ": a player key is damaged";
        return std::nullopt;
    }
    return match;
}

// The outer query sorts again, since IN says which rows belong to the page but nothing of their
// order. The condition games > 0 repeats the one of the index, without which SQLite could not use
// that partial index.
std::optional<std::vector<PlayerStore::Standing>> SqliteStore::leaderboard(int top, std::int64_t offset,
                                                                           std::string& why)
{
    std::lock_guard<std::mutex> hold(turn);
    // The page's keys from the index alone, then only those rows.
    SqliteStatement read(database,
                         (kPlayerQuery + "WHERE key IN (SELECT key FROM players WHERE games > 0 "
                                         "ORDER BY rating DESC, key LIMIT ?1 OFFSET ?2) "
                                         "ORDER BY rating DESC, key").c_str());
    // SQLite takes a negative LIMIT as no limit at all, so top is held within 0 to mostRows: -3
    // gives an empty page and 250 gives 100 rows.
    read.bind(1, static_cast<std::int64_t>(std::clamp(top, 0, mostRows)))
        .bind(2, std::max<std::int64_t>(offset, 0));
    std::vector<Standing> rows;
    while (read.next()) {
        const Player player = playerFrom(read);
        Standing row;
        // Clamped as in the query, so that rank and row agree: with offset 20 the first row is 21,
        // and a negative offset starts at 1.
        row.rank = std::max<std::int64_t>(offset, 0) + static_cast<std::int64_t>(rows.size()) + 1;
        row.key = player.key;
        row.name = player.name;
        row.fingerprint = PlayerIdentity::fingerprint(player.key);
        row.rating = player.rating.rating;
        row.deviation = player.rating.deviation;
        row.games = player.games;
        row.wins = player.wins;
        rows.push_back(row);
    }
    if (read.failed()) {
        why = failure("cannot read the leaderboard");
        return std::nullopt;
    }
    return rows;
}

std::optional<std::int64_t> SqliteStore::playerRank(const Key& key, std::string& why)
{
    std::lock_guard<std::mutex> hold(turn);
    const std::optional<Player> known = readPlayer(key, why);
    // Unknown players and those without a rated game are not on the leaderboard; why is set only
    // if the read failed.
    if (!known || known->games == 0)
        return std::nullopt;
    // Those ahead on the leaderboard: a higher rating, or the same one and a lower key; two ranges of the index.
    SqliteStatement ahead(database,
                          "SELECT (SELECT count(*) FROM players WHERE games > 0 AND rating > ?1) + "
                          "(SELECT count(*) FROM players WHERE games > 0 AND rating = ?1 AND key < ?2)");
    ahead.bind(1, known->rating.rating).bind(2, key.data(), key.size());
    if (!ahead.next()) {
        why = failure("cannot read a rank");
        return std::nullopt;
    }
    // With ratings 1600, 1500 and 1500, the player with the higher key of the last two has one
    // ahead by rating and one by key, so the rank is 1 + 1 + 1 = 3, the place leaderboard() gives.
    return ahead.integer(0) + 1;
}

std::optional<std::vector<PlayerStore::Match>> SqliteStore::history(const std::optional<Key>& player, int last,
                                                                    std::string& why)
{
    std::lock_guard<std::mutex> hold(turn);
    const std::int64_t count = std::clamp(last, 0, mostRows);
    // The limit is ?2 in both forms, so it is bound the same way with or without a player. The
    // joined string lives until the constructor returns, which is enough because SQLite keeps its
    // own copy of the SQL.
    SqliteStatement read(database, player ? (kMatchQuery + "WHERE m.first_key = ?1 OR m.second_key = ?1 "
                                                           "ORDER BY m.number DESC LIMIT ?2").c_str()
                                          : (kMatchQuery + "ORDER BY m.number DESC LIMIT ?2").c_str());
    if (player)
        read.bind(1, player->data(), player->size());
    read.bind(2, count);
    std::vector<Match> matches;
    while (read.next()) {
        std::optional<Match> match = matchFrom(read, why);
        // One damaged row fails the whole history rather than being left out unnoticed; why names
        // the match.
        if (!match)
            return std::nullopt;
        matches.push_back(*match);
    }
    if (read.failed()) {
        why = failure("cannot read the history");
        return std::nullopt;
    }
    return matches;
}

std::optional<PlayerStore::Match> SqliteStore::match(std::int64_t number, std::string& why)
{
    std::lock_guard<std::mutex> hold(turn);
    SqliteStatement read(database, (kMatchQuery + "WHERE m.number = ?1").c_str());
    read.bind(1, number);
    if (read.next())
        return matchFrom(read, why);
    if (read.failed())
        why = failure("cannot read match " + std::to_string(number));
    return std::nullopt;
}

// Puts two checks together, since SQLite's integrity check does not look at foreign keys. An error
// while checking is told apart from damage: the first says that the store cannot be checked, the
// second lists the findings.
bool SqliteStore::integrityCheck(std::string& why)
{
    std::lock_guard<std::mutex> hold(turn);
    std::string problems;
    {
        SqliteStatement check(database, "PRAGMA integrity_check");
        // The first few of its findings make the line.
        for (int shown = 0; check.next() && shown < 5; ++shown) {
            const std::string line = check.text(0);
            if (line != "ok")
                problems += (problems.empty() ? "" : "; ") + line;
        }
        if (check.failed()) {
            why = failure("cannot check the store");
            return false;
        }
    }
    {
        // Gives a row for each reference without a target, the table's name in its first column.
        // Here the only references lead from a match's two keys to the players.
        SqliteStatement references(database, "PRAGMA foreign_key_check");
        while (references.next())
            problems += (problems.empty() ? "" : "; ") + ("a row of " + references.text(0) + " names no player");
        if (references.failed()) {
            why = failure("cannot check the store");
            return false;
        }
    }
    if (problems.empty())
        return true;
    why = filePath + ": the store is damaged: " + problems;
    return false;
}
