/*
 * Keeps the waiting players, the running matches and their tokens in maps that mirror each other:
 * waiting with roomOf, quick with byRating, running with seats. A change to one map of a pair has
 * to reach the other. wait and waitQuick begin with stopWaiting, so a player waits in one place at
 * a time; quickPair only names two players, and the caller takes them off.
 */
#include "server/LocalFrontDesk.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
    // The waiter replaced here loses its roomOf entry too; otherwise its own stopWaiting would
    // later remove the new waiter from the room.
    if (found != waiting.end())
        roomOf.erase(found->second);
    waiting[room] = peer;
    roomOf[peer] = room;
}

double LocalFrontDesk::quickWindow(double waited)
{
    if (waited >= quickAnyoneSeconds)
        return std::numeric_limits<double>::infinity();
    // After 6 s: 100 + 50 * 6 = 400 points; a negative wait counts as 0 s.
    return quickWindowPoints + quickWideningPoints * std::max(0.0, waited);
}

void LocalFrontDesk::waitQuick(int peer, double rating, double since)
{
    stopWaiting(peer);
    Quick& entry = quick[peer];
    // A NaN would break the ordering of byRating, and an infinite rating the distances taken in
    // quickPair.
    entry.rating = std::isfinite(rating) ? rating : 0.0;
    entry.since = since;
    byRating.emplace(entry.rating, peer);
}

bool LocalFrontDesk::quickPair(double now, int& first, int& second) const
{
    if (quick.size() < 2)
        return false;
    // The longest waiters first: each with its neighbours in rating, the nearer one.
    std::vector<std::pair<double, int>> bySince;
    bySince.reserve(quick.size());
    for (const auto& entry : quick)
        bySince.emplace_back(entry.second.since, entry.first);
    std::sort(bySince.begin(), bySince.end());
    // A waiter with no one near enough does not hold up the rest. Say 1700 has waited 1 s, 1540
    // and 1500 less: 1700 is 160 from 1540, outside its window of 150, so the next waiter is
    // tried, and 1540 and 1500 pair at 40.
    for (const auto& waiter : bySince) {
        const Quick& own = quick.at(waiter.second);
        // Equal ratings share a key, so the walk goes on to this waiter's own entry.
        auto place = byRating.lower_bound(own.rating);
        while (place != byRating.end() && place->second != waiter.second)
            ++place;
        if (place == byRating.end())
            continue;
        int nearest = -1;
        double distance = std::numeric_limits<double>::infinity();
        if (place != byRating.begin()) {
            const auto below = std::prev(place);
            distance = own.rating - below->first;
            nearest = below->second;
        }
        const auto above = std::next(place);
        if (above != byRating.end() && above->first - own.rating < distance) {
            distance = above->first - own.rating;
            nearest = above->second;
        }
        // The one waiting longer sets the window, and this waiter waits at least as long as any after it.
        if (nearest >= 0 && distance <= quickWindow(now - own.since)) {
            first = waiter.second;
            second = nearest;
            return true;
        }
    }
    return false;
}

void LocalFrontDesk::stopWaiting(int peer)
{
    const auto waitingQuick = quick.find(peer);
    if (waitingQuick != quick.end()) {
        auto range = byRating.equal_range(waitingQuick->second.rating);
        for (auto it = range.first; it != range.second; ++it) {
            if (it->second == peer) {
                byRating.erase(it);
                break;
            }
        }
        quick.erase(waitingQuick);
        // A quick waiter is in no room, so there is nothing more to remove.
        return;
    }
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
    // Token 0 means none and names no seat.
    if (token == 0 || found == seats.end())
        return false;
    match = found->second.first;
    seat = found->second.second;
    return true;
}

std::vector<int> LocalFrontDesk::matchesIn(const std::string& room) const
{
    std::vector<int> matches;
    // The keys are match numbers, which only grow, so going backwards gives the latest first.
    for (auto it = running.rbegin(); it != running.rend(); ++it) {
        if (it->second.room == room)
            matches.push_back(it->first);
    }
    return matches;
}
