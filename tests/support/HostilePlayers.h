/*
 * Builds a table of joiners that each break one rule of the protocol, paired with the text the
 * host is expected to report. The small builders fill in a message, and the lambdas in
 * hostilePlayers wrap it into a function that encodes and sends it when the test calls it with a
 * link and the host's number. Two rows pass raw bytes to the link instead of going through the
 * encoder.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/ActionCode.h"
#include "net/NetMessage.h"
#include "net/NetProtocol.h"
#include "net/Transport.h"

// What a hostile joiner sends a two-machine host once it has shaken hands as blue, and the one line the host lets it
// go with: the same table for the host on loopback and in memory.
struct HostilePlayer {
    std::string name;
    std::function<void(Transport& link, int host)> send;
    // Three rows end before the window's upper bound, so the text is to be looked for as a part of
    // the host's line, not compared whole.
    std::string line;
};

// The id of 1 suits a lone command; senders of several overwrite it.
inline NetMessage commandOf(int code)
{
    NetMessage message;
    message.type = NetMessage::Type::Command;
    message.code = static_cast<std::int16_t>(code);
    message.id = 1;
    return message;
}

// Fields other than type and step keep their defaults.
inline NetMessage numbered(NetMessage::Type type, std::uint32_t step)
{
    NetMessage message;
    message.type = type;
    message.step = step;
    return message;
}

inline std::vector<HostilePlayer> hostilePlayers()
{
    using Type = NetMessage::Type;
    // The message is captured by copy, because the senders run after hostilePlayers has returned
    // and its locals are gone.
    const auto message = [](const NetMessage& sent) {
        return [sent](Transport& link, int host) { link.send(host, NetMessage::encode(sent)); };
    };
    const auto many = [](const NetMessage& sent, int count) {
        return [sent, count](Transport& link, int host) {
            for (int i = 0; i < count; ++i)
                link.send(host, NetMessage::encode(sent));
        };
    };
    // Commands numbered 1, 2, 3, ...: each a new one, as a true player's are.
    const auto numberedCommands = [](int code, int count) {
        // The command is made anew inside the sender, so each run numbers from 1 again.
        return [code, count](Transport& link, int host) {
            NetMessage sent = commandOf(code);
            for (int i = 0; i < count; ++i) {
                sent.id = static_cast<std::uint32_t>(i + 1);
                link.send(host, NetMessage::encode(sent));
            }
        };
    };
    // Command 3 carries an earlier command numbered 5, which breaks the rising order; the expected
    // line names both numbers.
    NetMessage outOfOrder = commandOf(FirstBlueCardCode);
    outOfOrder.id = 3;
    NetMessage::TeamCommand later;
    later.given = true;
    later.code = FirstBlueCardCode;
    later.id = 5;
    outOfOrder.earlier = {later};
    // Step 0 is also what the flood row reports, so here it is the known value of 100000 that
    // falls outside the window.
    NetMessage receivedBeforePlayed = numbered(Type::Played, 0);
    receivedBeforePlayed.known = 100000;
    // One default step numbered 1 fills the message, so the expected refusal concerns who sent it
    // and not what it holds.
    NetMessage steps;
    steps.type = Type::Steps;
    steps.first = 1;
    steps.steps.resize(1);
    // The lines spell out codes 11 and 36 and the steps as text, so they must change along with
    // the constants and numbers sent beside them.
    return {
        {"malformed bytes",
         [](Transport& link, int host) {
             // The first byte is the type, here Command as the expected line says, and a single
             // byte follows, too few for its fields.
             link.send(host, {4, 1});
         },
         "blue sent a Command message of 2 bytes is cut short: disconnected"},
        {"an unknown type",
         [](Transport& link, int host) {
             link.send(host, {200, 0, 0});
         },
         "blue sent a message of unknown type 200: disconnected"},
        {"red's card from blue", message(commandOf(FirstRedCardCode)),
         "blue sent a command its team may not give (code 11): disconnected"},
        {"god mode from blue", message(commandOf(GodModeCode)),
         "blue sent a command its team may not give (code 36): disconnected"},
        {"a step played beyond the window", message(numbered(Type::Played, 100000)),
         "blue reported step 100000, outside the window 0 to "},
        {"a hash of a step not closed", message(numbered(Type::Hash, 6000)),
         "blue sent a hash for step 6000, outside the window up to "},
        {"steps from the joiner", message(steps), "blue sent a Steps message, which it may not send: disconnected"},
        {"a flood", many(numbered(Type::Played, 0), 3 * net::messagesPerSecond),
         "blue sent too many messages: disconnected"},
        {"more commands than may wait", numberedCommands(FirstBlueCardCode, static_cast<int>(net::queuedCommands) + 9),
         "blue sent more commands than a team may have waiting: disconnected"},
        {"commands out of order", message(outOfOrder), "blue sent command 3 after 5: disconnected"},
        {"a step received beyond the window", message(receivedBeforePlayed),
         "blue reported step 100000 received, outside the window 0 to "},
    };
}
