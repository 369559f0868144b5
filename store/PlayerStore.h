#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/PlayerIdentity.h"
#include "rating/Glicko2.h"

// What a match server keeps of its players and their matches: each player by public key with a name and a Glicko-2
// rating, and every match played, rated or friendly. One implementation per database (SqliteStore for one server;
// a shared database for many servers can follow behind the same calls).
//
// Every call returns its answer, or nothing with why set to one line naming the store and the reason; a call that
// fails changes nothing. Where nothing may also be the answer (no such player, match or rank), why is left empty.
// Times are the caller's, in seconds since 1970.
class PlayerStore {
public:
    using Key = PlayerIdentity::PublicKey;

    // The most rows a leaderboard page or a history holds.
    static constexpr int mostRows = 100;
    // The longest recording name kept with a match.
    static constexpr std::size_t mostRecordingBytes = 255;

    struct Player {
        Key key = {};
        std::string name;
        Glicko2::Rating rating;
        // Rated games played and won.
        std::int64_t games = 0;
        std::int64_t wins = 0;
    };

    enum class Winner { first, second, draw };

    // A decided match as the server saw it.
    struct MatchReport {
        Key first = {};
        Key second = {};
        Winner winner = Winner::draw;
        std::int64_t startTime = 0;
        std::int64_t endTime = 0;
        std::int64_t steps = 0;
        // The recording's file name, "" for none.
        std::string recording;
    };

    // One side of a kept match: the player's key and present name, and the ratings before and after it (the same for
    // a friendly match).
    struct Side {
        Key key = {};
        std::string name;
        Glicko2::Rating before;
        Glicko2::Rating after;
    };

    struct Match {
        // Numbered from 1 in the order kept.
        std::int64_t number = 0;
        bool rated = false;
        std::int64_t startTime = 0;
        std::int64_t endTime = 0;
        Side first;
        Side second;
        Winner winner = Winner::draw;
        std::int64_t steps = 0;
        std::string recording;
    };

    // A row of the leaderboard: players with at least one rated game, by rating, highest first (ties by key).
    struct Standing {
        std::int64_t rank = 0;
        Key key = {};
        std::string name;
        // PlayerIdentity::fingerprint of the key.
        std::string fingerprint;
        double rating = 0.0;
        double deviation = 0.0;
        std::int64_t games = 0;
        std::int64_t wins = 0;
    };

    virtual ~PlayerStore() = default;

    // Adds the player with a new rating, or gives a known one this name (its rating stays). The name must be one
    // (PlayerIdentity::nameProblem).
    virtual bool upsertPlayer(const Key& key, const std::string& name, std::string& why) = 0;
    // The player; nothing with why empty when the store has no such player.
    virtual std::optional<Player> player(const Key& key, std::string& why) = 0;
    // The players of this name (at most mostRows), for finding one by name#fingerprint.
    virtual std::optional<std::vector<Player>> playersNamed(const std::string& name, std::string& why) = 0;
    // Rates a decided match between two known, different players at once: both players' ratings (Glicko-2, one game,
    // each against the other's rating before it), games and wins, and the match, all in one transaction. The kept
    // match tells the ratings before and after.
    virtual std::optional<Match> recordRatedMatch(const MatchReport& report, std::string& why) = 0;
    // Keeps a match that rates nobody, for the history.
    virtual std::optional<Match> recordFriendlyMatch(const MatchReport& report, std::string& why) = 0;
    // At most mostRows standings from rank offset + 1.
    virtual std::optional<std::vector<Standing>> leaderboard(int top, std::int64_t offset, std::string& why) = 0;
    // The player's rank on the leaderboard; nothing with why empty for a player not on it.
    virtual std::optional<std::int64_t> playerRank(const Key& key, std::string& why) = 0;
    // The last matches kept (of player, when given), newest first, at most mostRows.
    virtual std::optional<std::vector<Match>> history(const std::optional<Key>& player, int last, std::string& why) = 0;
    // The match numbered number; nothing with why empty when there is none.
    virtual std::optional<Match> match(std::int64_t number, std::string& why) = 0;
    // Whether the database finds itself whole; why tells what is not.
    virtual bool integrityCheck(std::string& why) = 0;
};
