/*
 * Turns a decided match into a report and passes players and matches to the store through one
 * first-in, first-out queue. seated and decided append entries with add, then flush writes from
 * the front until the queue is empty or a write fails; retry just runs flush again. An entry
 * leaves the queue only once its write has succeeded, so a match cannot overtake the players
 * queued before it.
 */
#include "server/ResultKeeper.h"

#include <algorithm>

#include "net/PlayerIdentity.h"

namespace {

// The bare name of name#fingerprint (the whole text when it has no fingerprint).
std::string bareName(const std::string& shownName)
{
    // The last '#' counts: "ann#12ab" gives "ann". A '#' at position 0 would leave an empty name,
    // so that text is returned whole.
    const std::size_t mark = shownName.rfind('#');
    return mark == std::string::npos || mark == 0 ? shownName : shownName.substr(0, mark);
}

bool keyOf(const std::string& identity, PlayerStore::Key& key)
{
    // std::copy checks no bounds, so an identity longer than the key would be written past its
    // end.
    if (identity.size() != key.size())
        return false;
    std::copy(identity.begin(), identity.end(), key.begin());
    return true;
}

}  // namespace

ResultKeeper::ResultKeeper(PlayerStore& store, Log log) : kept(&store), logLine(std::move(log)) {}

ResultKeeper::Result ResultKeeper::resultOf(ServerMatch& match, const ServerMatch::Outcome& outcome,
                                            std::int64_t startTime, std::int64_t endTime,
                                            const std::string& recording)
{
    Result result;
    for (int index = 0; index < 2; ++index) {
        result.identities[index] = match.seat(index).identity;
        result.shownNames[index] = match.seat(index).shownName;
    }
    result.rated = match.room().empty() && keepable(result.identities[0], result.identities[1]);
    result.report.winner = outcome.winner == 0 ? PlayerStore::Winner::first : PlayerStore::Winner::second;
    result.report.endTime = endTime;
    // A start later than the end is pulled back to it: start 105 with end 100 gives 100, so no
    // match has a negative length.
    result.report.startTime = std::min(startTime, endTime);
    result.report.steps = outcome.step;
    result.report.recording = recording;
    // The report's two player keys are still unset here; decided fills them from the identities.
    return result;
}

bool ResultKeeper::keepable(const std::string& first, const std::string& second)
{
    return first.size() == PlayerIdentity::publicKeyBytes && second.size() == PlayerIdentity::publicKeyBytes &&
        first != second;
}

void ResultKeeper::seated(const std::string& identity, const std::string& shownName, double now)
{
    Write entry;
    if (!keyOf(identity, entry.key))
        return;
    entry.name = bareName(shownName);
    if (!PlayerIdentity::nameProblem(entry.name).empty())
        return;
    add(std::move(entry));
    flush(now);
}

void ResultKeeper::decided(const Result& result, double now)
{
    // Both keyOf answers are ignored further down, which relies on this check and on Key being
    // publicKeyBytes long.
    if (!keepable(result.identities[0], result.identities[1]))
        return;
    // The players first: a match names players the store knows.
    for (int index = 0; index < 2; ++index) {
        Write player;
        keyOf(result.identities[index], player.key);
        player.name = bareName(result.shownNames[index]);
        // A name that nameProblem objects to leaves out this player's write only; the match is
        // still queued.
        if (PlayerIdentity::nameProblem(player.name).empty())
            add(std::move(player));
    }
    Write match;
    match.match = true;
    match.result = result;
    keyOf(result.identities[0], match.result.report.first);
    keyOf(result.identities[1], match.result.report.second);
    add(std::move(match));
    flush(now);
}

void ResultKeeper::retry(double now)
{
    if (!queue.empty() && now - lastTry >= retrySeconds)
        flush(now);
}

void ResultKeeper::add(Write entry)
{
    if (queue.size() >= mostWaiting) {
        logLine("store: " + std::to_string(queue.size()) +
                (entry.match ? " writes wait already; a match is not kept"
                             : " writes wait already; a player is not kept"));
        return;
    }
    queue.push_back(std::move(entry));
}

void ResultKeeper::flush(double now)
{
    // Set before the outcome is known, so a failed try also starts the wait: after one at 10.0,
    // retry does nothing until 15.0.
    lastTry = now;
    while (!queue.empty()) {
        std::string why;
        if (!write(queue.front(), why)) {
            logLine("store: " + why + " (" + std::to_string(queue.size()) + " waiting, tried again later)");
            // The failed entry stays at the front and those behind it are not tried, which keeps
            // the order.
            return;
        }
        queue.pop_front();
    }
}

bool ResultKeeper::write(const Write& entry, std::string& why)
{
    if (!entry.match)
        return kept->upsertPlayer(entry.key, entry.name, why);
    const auto match = entry.result.rated ? kept->recordRatedMatch(entry.result.report, why)
                                          : kept->recordFriendlyMatch(entry.result.report, why);
    // Gives flush something to log when the store returns no match and no reason.
    if (!match.has_value() && why.empty())
        why = "the match was not kept";
    return match.has_value();
}
