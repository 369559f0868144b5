#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "net/LockstepSession.h"

// What every side that plays the steps of an authority elsewhere shares (a joiner of a host, a player or a watcher of
// a match server): the Hello and the Welcome, receiving and checking the steps and the end, the server's notices,
// sending its own team's commands, and reporting its progress. The roles on it differ only in what they say and how
// far ahead they take steps.
class StepReceiver : public LockstepSession {
public:
    // What a role on it is: how it names its authority, how many steps beyond its last played it takes, whether it
    // hears notices, and the flags of its Hello beyond those of its settings.
    struct Facts {
        std::string authorityName;
        std::uint32_t window = 0;
        bool takesNotices = false;
        std::uint8_t helloFlags = 0;
    };

    // What a player or a watcher of a server may hold: a whole match of four hours, sent at once when it comes back or
    // starts watching late.
    static const std::uint32_t serverWindow = 4 * 3600 * net::stepsPerSecond;

    // Starts connecting to address:port over ENet; null with why set when the address cannot be read or resolved.
    static std::unique_ptr<Transport> open(const std::string& address, std::uint16_t port, std::string& why);

protected:
    StepReceiver(std::unique_ptr<Transport> transport, const Settings& settings, const Facts& facts);

    void connected(int from, double now) override;
    void disconnected(int from, double now) override;
    void fromPeer(const NetMessage& message, double now) override;
    bool roleMessage(const NetMessage& message, double now) override;
    void checkTimers(double now) override;
    bool forward(int code, std::uint32_t id, double now) override;
    void reportProgress(std::uint32_t number, bool atEnd, double now) override;
    std::uint32_t peerMayKnow() const override;
    std::string waitingStatus() const override;
    std::string playingStatus(double now) const override;
    std::string peerName() const override;

    // Whether a Welcome for team is this role's, and what it keeps of it.
    virtual bool welcomeFits(int team) const = 0;
    virtual void welcomed(const NetMessage& welcome) { (void)welcome; }
    // The line told once welcomed.
    virtual std::string welcomeLine() const;
    // Everything from step 1 follows again (a server's Resync): nothing received is kept.
    void forgetSteps();

private:
    void takeSteps(const NetMessage& message, double now);
    // The authority took this side's commands up to id `acked`: they are not sent again. False for an id never sent.
    bool takeAck(std::uint32_t acked, double now);
    // Every command not yet acknowledged, with the progress, in one lossy message.
    void sendCommands(double now);
    // The progress report (played, received in order), lossy: a Played, or the Command while commands wait.
    void sendProgress(double now);

    Facts facts;
    double lastStepArrived = 0.0;
    std::uint32_t lastReported = 0;
    // Commands sent and not yet acknowledged, oldest first (at most net::unacknowledgedCommands), the last id sent,
    // and when they last went.
    std::vector<NetMessage::TeamCommand> unacknowledged;
    std::uint32_t lastCommandId = 0;
    double commandsSentAt = 0.0;
    // When the last progress report went.
    double progressSentAt = 0.0;
    // The server's last notice, shown for a while.
    std::string notice;
    double noticeSince = 0.0;
};
