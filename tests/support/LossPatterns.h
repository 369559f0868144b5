#pragma once

#include <functional>
#include <string>
#include <vector>

#include "net/MemoryLink.h"
#include "net/NetMessage.h"

// A loss pattern of the lossy datagrams of a match in memory (reliable ones are delivered, as ENet's are in the end):
// whether the datagram numbered `count` from its side (the authority's or the player's) is dropped, doubled or held back
// for a few steps; and the most steps a command may then take from its sender to the step that carries it.
struct LossPattern {
    std::string name;
    std::function<MemoryLink::Fate(bool fromAuthority, int count, const MemoryLink::Datagram& datagram)> fate;
    std::uint32_t mostSteps;
};

// Every other datagram, bursts of 10, one direction only, acknowledgements lost, and doubles with overtaking: the same
// table for the host and its joiner and for the server and its players.
inline std::vector<LossPattern> lossPatterns()
{
    using Fate = MemoryLink::Fate;
    const auto isPlayed = [](const MemoryLink::Datagram& datagram) {
        return !datagram.bytes.empty() && datagram.bytes[0] == static_cast<std::uint8_t>(NetMessage::Type::Played);
    };
    return {
        {"every other datagram",
         [](bool, int count, const MemoryLink::Datagram&) { return count % 2 == 0 ? Fate::Drop : Fate::Deliver; }, 12},
        {"bursts of 10",
         [](bool, int count, const MemoryLink::Datagram&) { return count % 40 < 10 ? Fate::Drop : Fate::Deliver; }, 24},
        {"authority to player only, two in three",
         [](bool fromAuthority, int count, const MemoryLink::Datagram&) {
             return fromAuthority && count % 3 != 0 ? Fate::Drop : Fate::Deliver;
         },
         12},
        {"player to authority only, two in three",
         [](bool fromAuthority, int count, const MemoryLink::Datagram&) {
             return !fromAuthority && count % 3 != 0 ? Fate::Drop : Fate::Deliver;
         },
         12},
        {"acknowledgements lost, nine in ten",
         [isPlayed](bool fromAuthority, int count, const MemoryLink::Datagram& datagram) {
             return !fromAuthority && isPlayed(datagram) && count % 10 != 0 ? Fate::Drop : Fate::Deliver;
         },
         12},
        {"doubled, overtaken and lost",
         [](bool, int count, const MemoryLink::Datagram&) {
             if (count % 5 == 0)
                 return Fate::Hold;
             if (count % 5 == 1)
                 return Fate::Duplicate;
             return count % 7 == 0 ? Fate::Drop : Fate::Deliver;
         },
         12},
    };
}
