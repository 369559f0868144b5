#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The messages of a network match and their bytes. Every message is one ENet packet: a type byte, then its fields in
// a fixed order, integers little-endian, texts as a length byte and that many bytes. decode() trusts nothing: it
// checks the size of every field, the ranges of lengths and counts, and that nothing follows the last field.
// docs/network.md describes each message and when it is sent.
struct NetMessage {
    enum class Type : std::uint8_t {
        // joiner -> host: protocol, program and the data files that decide a match; for a match server also what
        // it asks for (`flags`: to watch, to play fast), the `room` and the `token` of a player coming back.
        Hello = 1,
        // host -> joiner: accepted, playing `team` (0: watching), with the `token` that brings a player back.
        Welcome = 2,
        // either way: refused or stopped, with `reason`; the sender closes the connection after it.
        Refuse = 3,
        // joiner -> host, lossy: the newest command of the joiner's team (`code`, numbered `id` by its sender, ids
        // increasing), after the `earlier` ones its sender has not seen acknowledged, oldest first; and its progress as
        // a Played says it (`step`, `known`).
        Command = 4,
        // host -> joiner, lossy (reliable for a joiner far behind): closed steps `first`, `first + 1`, ... with their
        // commands, and the last command id of the joiner's team the host has taken (`acked`).
        Steps = 5,
        // either way, lossy: the last step the sender has played (`step`), the last it has received in order (`known`)
        // and the last command id of the receiver's team it has taken (`acked`); also says the sender is still there.
        Played = 6,
        // either way: the state hash after step `step`.
        Hash = 7,
        // either way: the sender found the two states different after step `step`.
        Desync = 8,
        // host -> joiner: the match session ends after step `step`; nothing follows.
        End = 9,
        // server -> player: a line to show and print (`reason`): a desync and who differs, a player not answering.
        Notice = 10,
        // server -> player: this side's state differs from the server's after `step`: it starts again from a fresh
        // state, and every step follows again from step 1.
        Resync = 11,
        // asker -> server, in place of a Hello: a question about the server's store (`query`, `count` rows, `number`:
        // the leaderboard's offset or the match to fetch, `player`); the server answers and closes the connection.
        Query = 24,
        // server -> asker: a row of the leaderboard (`number`: the rank, `sides[0]`: the player and rating, `games`,
        // `wins`).
        Standing = 25,
        // server -> asker: a kept match (`number`, `rated`, `startTime`, `endTime`, `winner`, `length`, `recording`,
        // both `sides`).
        MatchRow = 26,
        // server -> asker: the bytes of a fetched recording from offset `first`.
        RecordChunk = 27,
        // server -> asker: the answer is whole: `number` rows, or bytes of a recording.
        AnswerEnd = 28,
    };

    // Hello's flags.
    static constexpr std::uint8_t watches = 1;
    static constexpr std::uint8_t playsFast = 2;
    // A headless player that ends its session when its first match is decided.
    static constexpr std::uint8_t playsOneMatch = 4;

    // Query's questions.
    static constexpr std::uint8_t asksLeaderboard = 1;
    static constexpr std::uint8_t asksHistory = 2;
    static constexpr std::uint8_t asksFetch = 3;
    // MatchRow's winner: the first side, the second, or neither.
    static constexpr std::uint8_t firstWon = 0;
    static constexpr std::uint8_t secondWon = 1;
    static constexpr std::uint8_t noneWon = 2;

    // A player in a Standing or a MatchRow: the key (32 bytes), the name, and the rating before and after the match
    // (a Standing's is in after).
    struct Side {
        std::string key;
        std::string name;
        double ratingBefore = 0.0;
        double deviationBefore = 0.0;
        double ratingAfter = 0.0;
        double deviationAfter = 0.0;
    };

    struct File {
        std::string name;
        std::uint64_t hash = 0;
    };

    // One team's command in a step, with the number its sender gave it (for the delay log), or none.
    struct TeamCommand {
        bool given = false;
        std::int16_t code = 0;
        std::uint32_t id = 0;
    };

    // A closed step. A step that starts a match carries the start in red's place and the match's seed.
    struct Step {
        TeamCommand red;
        TeamCommand blue;
        bool startsMatch = false;
        std::uint32_t seed = 0;
    };

    Type type = Type::Played;
    // Hello
    std::uint16_t protocol = 0;
    std::string program;
    std::vector<File> files;
    std::uint8_t flags = 0;
    std::string room;
    // Hello, Welcome
    std::uint64_t token = 0;
    // Welcome
    std::uint8_t team = 0;
    // Refuse, Notice
    std::string reason;
    // Command
    std::int16_t code = 0;
    std::uint32_t id = 0;
    std::vector<TeamCommand> earlier;
    // Steps (first), Played, Command, Hash, Desync, End, Resync (step)
    std::uint32_t first = 0;
    std::vector<Step> steps;
    std::uint32_t step = 0;
    // Played, Command
    std::uint32_t known = 0;
    // Steps, Played
    std::uint32_t acked = 0;
    // Hash
    std::uint64_t hash = 0;
    // Query
    std::uint8_t query = 0;
    std::uint8_t count = 0;
    std::string player;
    // Query, Standing, MatchRow, AnswerEnd
    std::uint64_t number = 0;
    // Standing
    std::uint64_t games = 0;
    std::uint64_t wins = 0;
    // MatchRow
    bool rated = false;
    std::int64_t startTime = 0;
    std::int64_t endTime = 0;
    std::uint8_t winner = noneWon;
    std::uint64_t length = 0;
    std::string recording;
    // Standing (the first), MatchRow
    Side sides[2];
    // RecordChunk (at most net::maximumChunkBytes, from offset first)
    std::vector<std::uint8_t> chunk;

    // The message's bytes; texts longer than their limits are cut, lists longer than theirs are cut.
    static std::vector<std::uint8_t> encode(const NetMessage& message);
    // Reads one message from size bytes; false, with why set to a short phrase naming the fault ("a Steps message of
    // 3 bytes is cut short"), for anything that encode would not have written.
    static bool decode(const std::uint8_t* data, std::size_t size, NetMessage& message, std::string& why);

    // The message's name, for log lines.
    static const char* typeName(Type type);
};
