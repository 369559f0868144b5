#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/NetMessage.h"

// One question to a match server's store (a Query in place of a Hello) and its whole answer: the leaderboard's rows,
// a history's matches, or a recording's bytes. The server answers, then closes the connection. Everything it sends is
// checked: only the answer's kind of row, at most the rows asked for, chunks in order within
// net::maximumRecordingBytes, and an end that counts what came.
class StoreQuery {
public:
    struct Answer {
        // Standing or MatchRow messages, in the server's order.
        std::vector<NetMessage> rows;
        // A fetched recording.
        std::vector<std::uint8_t> bytes;
    };

    // Asks query (its type and protocol are set here) of the server at address:port and waits at most
    // net::querySeconds for the whole answer; false with why (one line: the server's refusal, a fault, the time out).
    static bool ask(const std::string& address, std::uint16_t port, NetMessage query, Answer& answer,
                    std::string& why);
    // Takes one message of the answer to query; false with why when it is not one the answer may hold, done when it
    // was the end.
    static bool take(const NetMessage& query, const NetMessage& message, Answer& answer, bool& done, std::string& why);
};
