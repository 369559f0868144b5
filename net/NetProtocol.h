#pragma once

#include <cstddef>
#include <cstdint>

// The numbers both sides of a network match must agree on. Changing any of them changes the protocol: raise
// net::protocolVersion with it, and the handshake refuses a peer of the other version.
namespace net {

// Raised whenever a message's layout or meaning changes.
inline constexpr std::uint16_t protocolVersion = 2;
// The UDP port a host listens on when none is given.
inline constexpr std::uint16_t defaultPort = 7750;
// Steps of the rules per second of game time, on both machines.
inline constexpr int stepsPerSecond = 60;
// Two ENet channels: the rare messages (handshake, refusals, hashes, the end, notices, a far-behind receiver's steps)
// on a reliable ordered one; steps, commands and progress reports unsequenced and unreliable on the other, each
// carrying everything the other side has not acknowledged, so that a lost datagram is repaired by the next one.
inline constexpr std::size_t channelCount = 2;
inline constexpr std::uint8_t reliableChannel = 0;
inline constexpr std::uint8_t lossyChannel = 1;
// Unacknowledged steps and commands are sent again once this much time has passed since they last went: a little more
// than a step, so that while steps close each step the new Steps message carries the repair, and the timer only
// speaks when they stop (a headless host waiting on its joiner) or for a command.
inline constexpr double resendSeconds = 1.25 / stepsPerSecond;
// A receiver's progress (the steps' acknowledgement) goes once every two steps: once a step would more than double the
// bytes it sends, and a step acknowledged later only makes the authority's next Steps message a byte longer.
inline constexpr double progressSeconds = 1.75 / stepsPerSecond;

// The largest message either side ever sends; ENet refuses larger packets before they cost memory.
inline constexpr std::size_t maximumMessageBytes = 1024;
// Data ENet may hold for one peer before it drops the peer.
inline constexpr std::size_t maximumWaitingBytes = 64 * 1024;
// The most steps one message carries, which keeps the largest one under maximumMessageBytes.
inline constexpr int maximumStepsPerMessage = 60;
// The longest program version and file name a handshake carries, the most files it names, the longest refusal.
inline constexpr std::size_t maximumNameBytes = 48;
inline constexpr int maximumHandshakeFiles = 8;
inline constexpr std::size_t maximumReasonBytes = 240;
// The longest room name.
inline constexpr std::size_t maximumRoomBytes = 32;

// A query of the server's store (Query): the most rows one answer holds, the longest player it names (name#fingerprint
// or a key in hex), the longest name a row carries (a name of 20 code points of UTF-8), and the longest recording name.
inline constexpr int maximumAnswerRows = 100;
inline constexpr std::size_t maximumPlayerBytes = 96;
inline constexpr std::size_t maximumShownNameBytes = 80;
inline constexpr std::size_t maximumRecordingNameBytes = 48;
// A fetched recording travels in chunks of at most this many bytes, this many at once ahead of what the fetcher said
// it got, and is at most maximumRecordingBytes long in all.
inline constexpr std::size_t maximumChunkBytes = 960;
inline constexpr std::uint32_t fetchWindowChunks = 32;
inline constexpr std::uint64_t maximumRecordingBytes = 16u * 1024u * 1024u;
// Seconds a query's asker waits for the whole answer.
inline constexpr double querySeconds = 20.0;

// How far, in steps, the host may run ahead of the last step the other side has played before it waits too: a few
// seconds, so that a late link never stops the host's game at once.
inline constexpr std::uint32_t realTimeLeadSteps = 3 * stepsPerSecond;
// Headless sides play as fast as the slower one: a short lead keeps policies answering fresh states.
inline constexpr std::uint32_t headlessLeadSteps = 8;
// Steps between two state hashes each side sends the other: once per second of game time.
inline constexpr std::uint32_t hashInterval = stepsPerSecond;
// Hashes kept for comparison: enough for the longest lead.
inline constexpr std::size_t keptHashes = 16;

// Seconds without a word after which the other side is shown as not answering, and after which it has left.
inline constexpr double notAnsweringSeconds = 5.0;
inline constexpr double leftSeconds = 30.0;
// Seconds a side that gets no steps waits before it says it is waiting (so that it shows within a quarter second, without flickering between frames).
inline constexpr double waitingShownSeconds = 0.2;
// Each side sends something at least this often, so that silence means a lost peer.
inline constexpr double heartbeatSeconds = 0.25;
// A joiner that has not finished its handshake within this many seconds is let go.
inline constexpr double handshakeSeconds = 5.0;

// Messages a peer may send in one second, and commands it may have waiting: far above what a player or the computer
// sends (a few commands and 60 progress reports a second), far below a flood.
inline constexpr int messagesPerSecond = 400;
inline constexpr std::size_t queuedCommands = 16;
// Commands one side may have sent and not yet seen acknowledged; a Command message carries all of them.
inline constexpr std::size_t unacknowledgedCommands = queuedCommands;

}  // namespace net
