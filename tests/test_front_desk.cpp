// The match server's front desk in one process, without sockets: a script of arrivals, matches and departures with
// what the desk answers after each; the match numbers a restarted server finds in its record folder. And the seat
// tokens of the system's generator.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "server/LocalFrontDesk.h"
#include "server/SystemRandom.h"
#include "tests/support/TempDir.h"

namespace {

// What the script does to the desk.
enum class Act { Wait, StopWaiting, Open, Close };

struct Line {
    Act act;
    std::string room;
    // The waiting peer, or the match opened or closed.
    int number;
};

// What the desk must answer after a line: the room's waiter, the running matches a watcher of it may follow, and the
// match and seat of a token (match 0: the token is unknown).
struct Answer {
    std::string room;
    int waiter;
    std::vector<int> watchable;
    std::uint64_t token;
    int match;
    int seat;
};

struct Case {
    const char* what;
    std::vector<Line> script;
    Answer answer;
};

// Tokens of match N: red's 100 N + 1, blue's 100 N + 2.
std::uint64_t tokenOf(int match, int seat)
{
    return static_cast<std::uint64_t>(100 * match + 1 + seat);
}

const Case kCases[] = {
    {"a player waits in its room", {{Act::Wait, "arena", 4}}, {"arena", 4, {}, 0, 0, 0}},
    {"the quick-match queue is a room apart", {{Act::Wait, "arena", 4}}, {"", -1, {}, 0, 0, 0}},
    {"a quick player waits in the queue", {{Act::Wait, "", 5}}, {"", 5, {}, 0, 0, 0}},
    {"a quick player waits in no room", {{Act::Wait, "", 5}}, {"arena", -1, {}, 0, 0, 0}},
    {"the room's pair is taken from it", {{Act::Wait, "arena", 4}, {Act::StopWaiting, "", 4}},
     {"arena", -1, {}, 0, 0, 0}},
    {"a second player takes the place of the first", {{Act::Wait, "arena", 4}, {Act::Wait, "arena", 6}},
     {"arena", 6, {}, 0, 0, 0}},
    {"the first one's going leaves the second waiting",
     {{Act::Wait, "arena", 4}, {Act::Wait, "arena", 6}, {Act::StopWaiting, "", 4}},
     {"arena", 6, {}, 0, 0, 0}},
    {"a player who moves to another room waits only there",
     {{Act::Wait, "arena", 4}, {Act::Wait, "yard", 4}},
     {"arena", -1, {}, 0, 0, 0}},
    {"one who never waited goes without a trace", {{Act::Wait, "", 5}, {Act::StopWaiting, "", 9}},
     {"", 5, {}, 0, 0, 0}},
    {"red's token names its match and seat", {{Act::Open, "arena", 3}}, {"arena", -1, {3}, tokenOf(3, 0), 3, 0}},
    {"blue's token names its match and seat", {{Act::Open, "", 3}}, {"", -1, {3}, tokenOf(3, 1), 3, 1}},
    {"no seat holds the token 0", {{Act::Open, "arena", 3}}, {"arena", -1, {3}, 0, 0, 0}},
    {"a token never given", {{Act::Open, "arena", 3}}, {"arena", -1, {3}, 777, 0, 0}},
    {"a token after its match ended", {{Act::Open, "arena", 3}, {Act::Open, "arena", 4}, {Act::Close, "", 3}},
     {"arena", -1, {4}, tokenOf(3, 0), 0, 0}},
    {"the other match's tokens stay", {{Act::Open, "arena", 3}, {Act::Open, "arena", 4}, {Act::Close, "", 3}},
     {"arena", -1, {4}, tokenOf(4, 1), 4, 1}},
    {"a watcher of a room nobody plays in", {{Act::Open, "arena", 3}}, {"yard", -1, {}, 0, 0, 0}},
    {"a watcher of a room follows its latest match first",
     {{Act::Open, "arena", 3}, {Act::Open, "yard", 4}, {Act::Open, "arena", 5}},
     {"arena", -1, {5, 3}, 0, 0, 0}},
    {"a room whose matches ended has none to watch", {{Act::Open, "arena", 3}, {Act::Close, "", 3}},
     {"arena", -1, {}, 0, 0, 0}},
};

TEST(LocalFrontDesk, AnswersWhoWaitsWhereAndWhoseTokenIsWhose)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        LocalFrontDesk desk("");
        for (const Line& line : c.script) {
            switch (line.act) {
            case Act::Wait:
                desk.wait(line.room, line.number);
                break;
            case Act::StopWaiting:
                desk.stopWaiting(line.number);
                break;
            case Act::Open:
                desk.opened(line.number, line.room, tokenOf(line.number, 0), tokenOf(line.number, 1));
                break;
            case Act::Close:
                desk.closed(line.number);
                break;
            }
        }
        EXPECT_EQ(c.answer.waiter, desk.waiter(c.answer.room));
        EXPECT_EQ(c.answer.watchable, desk.matchesIn(c.answer.room));
        int match = 0;
        int seat = 0;
        EXPECT_EQ(c.answer.match != 0, desk.seatOf(c.answer.token, match, seat));
        if (c.answer.match != 0) {
            EXPECT_EQ(c.answer.match, match);
            EXPECT_EQ(c.answer.seat, seat);
        }
    }
}

TEST(LocalFrontDesk, NumbersMatchesAfterTheRecordingsOfAnEarlierRun)
{
    struct Numbers {
        const char* what;
        std::vector<std::string> files;
        int last;
    };
    const Numbers cases[] = {
        {"an empty folder", {}, 0},
        {"the highest recording, not the latest or the most", {"match-7.rec", "match-12.rec", "match-9.rec"}, 12},
        {"files that are no recordings", {"match-3.rec", "match-40.txt", "notes-50.rec", "match-.rec", "match-x.rec"}, 3},
        {"recordings never finished hold their numbers too, other names do not",
         {"match-3.rec", "match-8.rec.part", "match-9.rec.tmp", "match-10.record", "match-11.part"}, 8},
    };
    for (const Numbers& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir records;
        for (const std::string& file : c.files)
            records.write(file, "kelvoshard-record 2\n");
        LocalFrontDesk desk(records.path());
        EXPECT_EQ(c.last, desk.lastMatchNumber());
        EXPECT_EQ(c.last + 1, desk.takeMatchNumber());
        EXPECT_EQ(c.last + 2, desk.takeMatchNumber());
        EXPECT_EQ(c.last + 2, desk.lastMatchNumber());
    }
    // Not recording, or a folder not made yet: from 1.
    EXPECT_EQ(1, LocalFrontDesk("").takeMatchNumber());
    EXPECT_EQ(1, LocalFrontDesk("/nonexistent/kelvoshard-records").takeMatchNumber());
}

// Tokens are 64 bits of the system's generator: never 0, never twice, and every bit both 0 and 1 among them (which a
// generator of 32 bits widened, or one with a fixed bit, fails).
// Quick-match waiters (peer, rating, since) and who plays whom at a time: the nearest in rating within the window
// the longer waiter has earned, anyone after 20 s.
struct QuickWaiter {
    int peer;
    double rating;
    double since;
};
struct QuickCase {
    const char* what;
    std::vector<QuickWaiter> waiting;
    double now;
    // The pair (longer waiter first), or {-1, -1} for none.
    int first;
    int second;
};

TEST(LocalFrontDesk, PairsQuickWaitersNearestInRatingWithinAWindowThatWidens)
{
    const double window = LocalFrontDesk::quickWindowPoints;
    const double widening = LocalFrontDesk::quickWideningPoints;
    const double anyone = LocalFrontDesk::quickAnyoneSeconds;
    const QuickCase cases[] = {
        {"one waiter plays nobody", {{1, 1500, 0}}, 100.0, -1, -1},
        {"two within the window pair at once", {{1, 1500, 0}, {2, 1500 + window, 0}}, 0.0, 1, 2},
        {"two far apart wait", {{1, 1500, 0}, {2, 1500 + window + 2 * widening, 0}}, 1.0, -1, -1},
        {"until the window has widened to them", {{1, 1500, 0}, {2, 1500 + window + 2 * widening, 0}}, 2.0, 1, 2},
        {"the longer waiter's window counts", {{1, 1500, 0}, {2, 1500 + window + 2 * widening, 1.9}}, 2.0, 1, 2},
        {"after 20 s anyone", {{1, 0, 0}, {2, 9000, 0}}, anyone, 1, 2},
        {"just before 20 s not everyone", {{1, 0, 0}, {2, 9000, 0}}, anyone - 0.5, -1, -1},
        {"the nearest among many",
         {{1, 1500, 0}, {2, 1580, 0.5}, {3, 1450, 0.6}, {4, 1900, 0.1}, {5, 1000, 0.2}},
         0.6, 1, 3},
        {"the nearest above",
         {{1, 1500, 0}, {2, 1530, 0.5}, {3, 1440, 0.6}},
         0.6, 1, 2},
        {"the longest waiter is served first", {{7, 1700, 0.3}, {8, 1750, 0}, {9, 1720, 0.4}}, 0.4, 8, 9},
        {"a pair of others when the longest waiter has nobody near",
         {{1, 100, 0}, {2, 2000, 1}, {3, 2010, 2}},
         3.0, 2, 3},
    };
    for (const QuickCase& test : cases) {
        SCOPED_TRACE(test.what);
        LocalFrontDesk desk("");
        for (const QuickWaiter& waiter : test.waiting)
            desk.waitQuick(waiter.peer, waiter.rating, waiter.since);
        int first = -1;
        int second = -1;
        const bool paired = desk.quickPair(test.now, first, second);
        EXPECT_EQ(test.first >= 0, paired);
        if (paired) {
            EXPECT_EQ(test.first, first);
            EXPECT_EQ(test.second, second);
        }
    }
}

TEST(LocalFrontDesk, AQuickWaiterWhoStopsWaitingIsNeverPaired)
{
    LocalFrontDesk desk("");
    desk.waitQuick(1, 1500, 0);
    desk.waitQuick(2, 1500, 0);
    desk.waitQuick(3, 1500, 0);
    desk.stopWaiting(1);
    desk.stopWaiting(2);
    int first = -1;
    int second = -1;
    EXPECT_FALSE(desk.quickPair(100.0, first, second));
    desk.waitQuick(4, 3000, 50.0);
    ASSERT_TRUE(desk.quickPair(100.0, first, second));
    EXPECT_EQ(3, first);
    EXPECT_EQ(4, second);
    // Quick waiters are no room's: the room queue of "" is apart.
    EXPECT_EQ(-1, desk.waiter(""));
}

TEST(SystemRandom, GivesDistinctTokensThatUseAllTheirBits)
{
    std::string why;
    ASSERT_TRUE(SystemRandom::ready(why)) << why;
    const int kTokens = 20000;
    std::set<std::uint64_t> seen;
    std::uint64_t anyOne = 0;
    std::uint64_t anyZero = 0;
    for (int i = 0; i < kTokens; ++i) {
        const std::uint64_t token = SystemRandom::token();
        ASSERT_NE(0u, token);
        ASSERT_TRUE(seen.insert(token).second) << "token " << i << " came twice";
        anyOne |= token;
        anyZero |= ~token;
    }
    EXPECT_EQ(~std::uint64_t{0}, anyOne);
    EXPECT_EQ(~std::uint64_t{0}, anyZero);
}

}  // namespace
