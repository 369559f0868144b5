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
    };

    // Hello's flags.
    static constexpr std::uint8_t watches = 1;
    static constexpr std::uint8_t playsFast = 2;
    // A headless player that ends its session when its first match is decided.
    static constexpr std::uint8_t playsOneMatch = 4;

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

    // The message's bytes; texts longer than their limits are cut, lists longer than theirs are cut.
    static std::vector<std::uint8_t> encode(const NetMessage& message);
    // Reads one message from size bytes; false, with why set to a short phrase naming the fault ("a Steps message of
    // 3 bytes is cut short"), for anything that encode would not have written.
    static bool decode(const std::uint8_t* data, std::size_t size, NetMessage& message, std::string& why);

    // The message's name, for log lines.
    static const char* typeName(Type type);
};
