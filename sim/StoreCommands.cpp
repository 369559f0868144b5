/*
 * Asks a match server's store one question over the network and prints the answer for a person to
 * read. Each command fills a NetMessage with the kind of question and its limits; ask() sends it
 * to the address and port of the command line and either collects the answer or prints why there
 * is none. Small helpers turn the rows that come back into text for players, ratings and times. A
 * failed question ends the command with status 1, while an answer without rows is a success with
 * status 0.
 */
#include "sim/StoreCommands.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

#include "app/RecordingFile.h"
#include "net/PlayerIdentity.h"
#include "net/StoreQuery.h"
#include "rating/Glicko2.h"

namespace {

// How a row's player is shown: name#fingerprint of its key.
std::string shownPlayer(const NetMessage::Side& side)
{
    // Starts as zeros and copies no more than the shorter of the two lengths, so a key of another
    // length in the message is neither read nor written past its end.
    PlayerIdentity::PublicKey key = {};
    for (std::size_t i = 0; i < key.size() && i < side.key.size(); ++i)
        key[i] = static_cast<std::uint8_t>(side.key[i]);
    return PlayerIdentity::shownAs(side.name, key);
}

std::string shownRating(double rating, double deviation)
{
    // Only the rating and its deviation come with the message; the volatility keeps its default.
    Glicko2::Rating shown;
    shown.rating = rating;
    shown.deviation = deviation;
    return Glicko2::shown(shown);
}

std::string utcTime(std::int64_t seconds)
{
    const std::time_t when = static_cast<std::time_t>(seconds);
    std::tm parts{};
    char text[32] = {};
    // gmtime_r gives null when the year does not fit and strftime gives 0 when the text does not;
    // both show as a question mark. A four-digit year takes 19 characters, so second 0 reads
    // 1970-01-01 00:00:00.
    if (gmtime_r(&when, &parts) == nullptr || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts) == 0)
        return "?";
    return text;
}

// Asks the question and prints why there is no answer; false then.
bool ask(const SimArguments& arguments, const NetMessage& query, StoreQuery::Answer& answer)
{
    std::string why;
    if (StoreQuery::ask(arguments.address, arguments.port, query, answer, why))
        return true;
    std::fprintf(stderr, "kelvoshard-sim: %s\n", why.c_str());
    return false;
}

}  // namespace

int StoreCommands::ratings(const SimArguments& arguments)
{
    NetMessage query;
    query.query = NetMessage::asksLeaderboard;
    query.count = static_cast<std::uint8_t>(arguments.top);
    StoreQuery::Answer answer;
    if (!ask(arguments, query, answer))
        return 1;
    if (answer.rows.empty())
        std::printf("no rated players yet\n");
    for (const NetMessage& row : answer.rows) {
        const NetMessage::Side& side = row.sides[0];
        std::printf("%llu. %s %s, %llu games, %llu wins\n", static_cast<unsigned long long>(row.number),
                    shownPlayer(side).c_str(), shownRating(side.ratingAfter, side.deviationAfter).c_str(),
                    static_cast<unsigned long long>(row.games), static_cast<unsigned long long>(row.wins));
    }
    return 0;
}

int StoreCommands::history(const SimArguments& arguments)
{
    NetMessage query;
    query.query = NetMessage::asksHistory;
    query.count = static_cast<std::uint8_t>(arguments.last);
    query.player = arguments.player;
    StoreQuery::Answer answer;
    if (!ask(arguments, query, answer))
        return 1;
    if (answer.rows.empty())
        std::printf("no matches kept yet\n");
    for (const NetMessage& row : answer.rows) {
        std::string sides[2];
        for (int index = 0; index < 2; ++index) {
            const NetMessage::Side& side = row.sides[index];
            sides[index] = shownPlayer(side) + " " + shownRating(side.ratingBefore, side.deviationBefore);
            // A friendly match leaves the ratings alone, so only a rated one shows the arrow and a
            // second rating.
            if (row.rated)
                sides[index] += " -> " + shownRating(side.ratingAfter, side.deviationAfter);
        }
        const std::string winner = row.winner == NetMessage::firstWon    ? shownPlayer(row.sides[0]) + " won"
                                   : row.winner == NetMessage::secondWon ? shownPlayer(row.sides[1]) + " won"
                                                                         : "a draw";
        std::printf("match %llu (%s, %s): %s against %s: %s after %llu steps%s\n",
                    static_cast<unsigned long long>(row.number), row.rated ? "rated" : "friendly",
                    utcTime(row.endTime).c_str(), sides[0].c_str(), sides[1].c_str(), winner.c_str(),
                    static_cast<unsigned long long>(row.length),
                    row.recording.empty() ? "" : (", recorded as " + row.recording).c_str());
    }
    return 0;
}

int StoreCommands::fetch(const SimArguments& arguments)
{
    NetMessage query;
    query.query = NetMessage::asksFetch;
    query.number = arguments.matchNumber;
    StoreQuery::Answer answer;
    if (!ask(arguments, query, answer))
        return 1;
    std::string failure;
    // The callback writes into failure, which is declared first so that it outlives the file. The
    // file object is made only after the answer has come, so a failed question never gets as far
    // as the output path.
    RecordingFile file(arguments.outputPath, [&failure](const std::string& why) { failure = why; });
    file.stream().write(reinterpret_cast<const char*>(answer.bytes.data()),
                        static_cast<std::streamsize>(answer.bytes.size()));
    if (!file.finish()) {
        std::fprintf(stderr, "kelvoshard-sim: cannot write %s: %s\n", arguments.outputPath.c_str(), failure.c_str());
        return 1;
    }
    std::printf("match %llu: %zu bytes written to %s\n", static_cast<unsigned long long>(arguments.matchNumber),
                answer.bytes.size(), arguments.outputPath.c_str());
    return 0;
}
