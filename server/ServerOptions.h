#pragma once

#include <string>

#include "server/MatchServer.h"

// kelvoshard-server's command line (see help()), and the limits its options are held to.
class ServerOptions {
public:
    // ENet names a peer with 12 bits: 4095 connections at most.
    static constexpr int mostPeers = 4095;
    // Connections beyond the matches' seats: watchers and players shaking hands.
    static constexpr int sparePeers = 512;
    // The most matches whose two seats each, with the spare connections, fit in mostPeers: a --max-matches beyond
    // it could never be reached, and players beyond it would be turned away unanswered rather than told the server
    // is full.
    static constexpr int mostMatches = (mostPeers - sparePeers) / 2;

    // The server's settings, maxPeers made from maxMatches.
    MatchServer::Settings settings;
    std::string dataDirectory = ".";
    // Seconds between two "figures:" lines; 0 for none.
    long figuresEvery = 0;
    // --help was given: the caller prints help() and stops.
    bool helpAsked = false;
    // One line saying what is wrong, or "".
    std::string error;

    static ServerOptions parse(int argc, const char* const* argv);
    static std::string usage();
    // The usage and what every option means.
    static std::string help();
};
