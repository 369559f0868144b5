#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "store/PlayerStore.h"

struct sqlite3;
class SqliteStatement;

// The store of one match server in one SQLite file. The file keeps a schema version; opening an older one brings it
// up to date step by step in one transaction, and a newer one is refused. Write-ahead journal with synchronous=FULL:
// a match reported as kept is on disk and survives a crash of the process or of the machine, and a crash leaves
// every transaction whole or absent. Calls from several threads take turns.
class SqliteStore : public PlayerStore {
public:
    // The schema this program writes.
    static constexpr int schemaVersion = 2;
    // How long a call waits for another connection's write before it fails.
    static constexpr int busyMilliseconds = 5000;

    // Opens (or makes) the store at path; none with why (one line naming the file and SQLite's reason) when the file
    // cannot be read or written, is no store, is damaged, or comes from a newer program.
    static std::unique_ptr<SqliteStore> open(const std::string& path, std::string& why);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    bool upsertPlayer(const Key& key, const std::string& name, std::string& why) override;
    std::optional<Player> player(const Key& key, std::string& why) override;
    std::optional<std::vector<Player>> playersNamed(const std::string& name, std::string& why) override;
    std::optional<Match> recordRatedMatch(const MatchReport& report, std::string& why) override;
    std::optional<Match> recordFriendlyMatch(const MatchReport& report, std::string& why) override;
    std::optional<std::vector<Standing>> leaderboard(int top, std::int64_t offset, std::string& why) override;
    std::optional<std::int64_t> playerRank(const Key& key, std::string& why) override;
    std::optional<std::vector<Match>> history(const std::optional<Key>& player, int last, std::string& why) override;
    std::optional<Match> match(std::int64_t number, std::string& why) override;
    bool integrityCheck(std::string& why) override;

    const std::string& path() const { return filePath; }

private:
    SqliteStore(sqlite3* database, const std::string& path);

    // The line for a failure of what: the file, what failed and the database's reason.
    std::string failure(const std::string& what) const;
    // Runs a statement without values or rows (transactions, pragmas).
    bool execute(const char* sql, const std::string& what, std::string& why);
    bool begin(const std::string& what, std::string& why);
    bool commit(const std::string& what, std::string& why);
    void rollback();
    bool migrate(std::string& why);
    // Reads a player, within the caller's lock; nothing with why empty when absent.
    std::optional<Player> readPlayer(const Key& key, std::string& why);
    // Keeps a match, within the caller's transaction, and returns it numbered.
    std::optional<Match> keepMatch(Match match, std::string& why);
    std::optional<Match> matchFrom(SqliteStatement& row, std::string& why) const;
    // Checks a report from outside: two different players, a sane time span, steps and recording name.
    static std::string reportProblem(const MatchReport& report);

    std::mutex turn;
    sqlite3* database = nullptr;
    std::string filePath;
};
