#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "net/StepReceiver.h"

// A watcher of a match server's match: it plays the steps the server sends (2 s behind the match) and gives no
// command; when the server goes, the session ends, for a watcher has no team to play on with.
class WatchSession : public StepReceiver {
public:
    // Starts connecting to a match server at address:port. Null with why set when it cannot.
    static std::unique_ptr<WatchSession> connect(const std::string& address, std::uint16_t port,
                                                 const Settings& settings, std::string& why);
    // A watcher on a transport that connects already.
    WatchSession(std::unique_ptr<Transport> transport, const Settings& settings);

    int team() const override { return 0; }

protected:
    bool welcomeFits(int team) const override { return team == 0; }
    std::string welcomeLine() const override;
    bool playsOnAlone() const override { return false; }
};
