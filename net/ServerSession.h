#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "net/StepReceiver.h"

// A player of a match server: it plays the team the server gives in its Welcome, keeps the token that brings it back,
// hears the server's notices, and starts again from step 1 when the server says its state parted (Resync).
class ServerSession : public StepReceiver {
public:
    // Starts connecting to a match server at address:port. Null with why set when it cannot.
    static std::unique_ptr<ServerSession> connect(const std::string& address, std::uint16_t port,
                                                  const Settings& settings, std::string& why);
    // A player on a transport that connects already.
    ServerSession(std::unique_ptr<Transport> transport, const Settings& settings);

    int team() const override { return assignedTeam; }
    std::uint64_t token() const override { return welcomeToken; }
    int resyncs() const override { return resyncCount; }

protected:
    bool welcomeFits(int team) const override;
    void welcomed(const NetMessage& welcome) override;
    bool roleMessage(const NetMessage& message, double now) override;

private:
    int assignedTeam = 0;
    std::uint64_t welcomeToken = 0;
    int resyncCount = 0;
};
