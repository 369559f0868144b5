#include "server/LocalFrontDesk.h"

#include "server/RecordFolder.h"

LocalFrontDesk::LocalFrontDesk(const std::string& recordFolder)
    : lastNumber(RecordFolder::highestNumber(recordFolder))
{}

int LocalFrontDesk::waiter(const std::string& room) const
{
    const auto found = waiting.find(room);
    return found != waiting.end() ? found->second : -1;
}

void LocalFrontDesk::wait(const std::string& room, int peer)
{
    stopWaiting(peer);
    const auto found = waiting.find(room);
    if (found != waiting.end())
        roomOf.erase(found->second);
    waiting[room] = peer;
    roomOf[peer] = room;
}

void LocalFrontDesk::stopWaiting(int peer)
{
    const auto found = roomOf.find(peer);
    if (found == roomOf.end())
        return;
    waiting.erase(found->second);
    roomOf.erase(found);
}

int LocalFrontDesk::takeMatchNumber()
{
    return ++lastNumber;
}

void LocalFrontDesk::opened(int match, const std::string& room, std::uint64_t redToken, std::uint64_t blueToken)
{
    Running& entry = running[match];
    entry.room = room;
    entry.tokens[0] = redToken;
    entry.tokens[1] = blueToken;
    seats[redToken] = {match, 0};
    seats[blueToken] = {match, 1};
}

void LocalFrontDesk::closed(int match)
{
    const auto found = running.find(match);
    if (found == running.end())
        return;
    for (const std::uint64_t token : found->second.tokens) {
        const auto seat = seats.find(token);
        if (seat != seats.end() && seat->second.first == match)
            seats.erase(seat);
    }
    running.erase(found);
}

bool LocalFrontDesk::seatOf(std::uint64_t token, int& match, int& seat) const
{
    const auto found = seats.find(token);
    if (token == 0 || found == seats.end())
        return false;
    match = found->second.first;
    seat = found->second.second;
    return true;
}

std::vector<int> LocalFrontDesk::matchesIn(const std::string& room) const
{
    std::vector<int> matches;
    for (auto it = running.rbegin(); it != running.rend(); ++it) {
        if (it->second.room == room)
            matches.push_back(it->first);
    }
    return matches;
}
