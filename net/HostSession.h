#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "net/LockstepSession.h"

// The host of a two-machine match (red) and its step authority: it takes one player (blue) after a handshake,
// refuses any other, closes the steps that are due with its HostStep, sends them on and takes blue's commands and
// progress. It never runs more than the lead ahead of what blue has played.
class HostSession : public LockstepSession {
public:
    // Listens on port (0: any free one). Null with why set when it cannot.
    static std::unique_ptr<HostSession> listen(const std::string& address, std::uint16_t port, const Settings& settings,
                                               std::string& why);
    // A host on a transport that listens already.
    HostSession(std::unique_ptr<Transport> transport, const Settings& settings);

    int team() const override;

    // A host holds its player and one more connection, told that the match is taken.
    static const int peers = 2;

protected:
    void connected(int from, double now) override;
    void disconnected(int from, double now) override;
    void received(const Transport::Event& event, double now) override;
    bool roleMessage(const NetMessage& message, double now) override;
    void checkTimers(double now) override;
    bool mustWait() const override;
    void stepsClosed(const std::vector<NetMessage::Step>& steps, std::uint32_t first, double now) override;
    bool endTold() const override { return endSent || peer < 0; }
    std::string waitingStatus() const override;
    std::string playingStatus(double now) const override;

private:
    void handshake(const Transport::Event& event, double now);
    // Sends the player every step it has not acknowledged (see net::channelCount), with the commands taken.
    void sendSteps(double now);
    // Takes the player's commands not taken yet, oldest first; false when it was let go for one.
    bool takeCommands(const NetMessage& message, double now);
    // Takes the player's progress (its Played, or what its Command says of it); a report out of the window lets it go.
    void takeProgress(const NetMessage& message, double now);

    // A player still shaking hands (-1 for none), since when.
    int handshaking = -1;
    double handshakeSince = 0.0;
    // The player's last played step, and the last it said it received in order.
    std::uint32_t peerPlayed = 0;
    std::uint32_t peerKnown = 0;
    // The steps closed beyond peerKnown, in order (at most the lead), kept until the player acknowledges them.
    std::deque<NetMessage::Step> unacknowledged;
    // When steps last went, whether a command taken waits to be acknowledged, and the last step sent on the reliable
    // channel to a player too far behind for one lossy message (0 while it is not).
    double stepsSentAt = 0.0;
    bool ackDue = false;
    std::uint32_t reliableUpTo = 0;
    // Whether the end was sent to the player.
    bool endSent = false;
};
