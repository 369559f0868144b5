#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "net/StepReceiver.h"

// The joiner of a two-machine host (blue): it plays the steps red closes and sends blue's commands; once red has
// left, it plays on alone with both teams.
class JoinSession : public StepReceiver {
public:
    // Starts connecting to address:port. Null with why set when it cannot.
    static std::unique_ptr<JoinSession> connect(const std::string& address, std::uint16_t port,
                                                const Settings& settings, std::string& why);
    // A joiner on a transport that connects already.
    JoinSession(std::unique_ptr<Transport> transport, const Settings& settings);

    int team() const override;

protected:
    bool welcomeFits(int team) const override;
};
