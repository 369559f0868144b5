// What the match server keeps of a decided match in its store, without sockets: a quick match between two identities
// is rated with both players' ratings before and after; a room's match is friendly; a seat without an identity keeps
// nothing; a seat that left first loses; a store that refuses a write keeps the result waiting and writes it once it
// can.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "net/NetMessage.h"
#include "net/PlayerIdentity.h"
#include "server/ResultKeeper.h"
#include "server/ServerMatch.h"
#include "store/SqliteStore.h"
#include "tests/support/ShippedRules.h"
#include "tests/support/TempDir.h"

namespace {

PlayerStore::Key keyOf(int seed)
{
    PlayerStore::Key key = {};
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<std::uint8_t>(seed * 31 + static_cast<int>(i));
    return key;
}

std::string identityOf(int seed)
{
    const PlayerStore::Key key = keyOf(seed);
    return std::string(key.begin(), key.end());
}

// Match 1 in room, its seats given identities ("" for none, else the key of the seed) named ann and bob.
struct Seated {
    std::vector<std::string> lines;
    ServerMatch match;

    Seated(const std::string& room, int red, int blue)
        : match(1, room, shippedRules(), 5, "", 1, [](int, const NetMessage&) {},
                [this](const std::string& line) { lines.push_back(line); })
    {
        const int seeds[2] = {red, blue};
        const char* const names[2] = {"ann", "bob"};
        for (int index = 0; index < 2; ++index) {
            match.seat(index).peer = index;
            if (seeds[index] != 0) {
                match.seat(index).identity = identityOf(seeds[index]);
                match.seat(index).shownName = PlayerIdentity::shownAs(names[index], keyOf(seeds[index]));
            }
        }
        match.start(0.0);
    }
};

struct StoreFolder {
    TempDir folder;
    std::string path = folder.path() + "/server.db";
    std::unique_ptr<SqliteStore> store;
    std::vector<std::string> lines;
    std::unique_ptr<ResultKeeper> keeper;

    StoreFolder()
    {
        std::string why;
        store = SqliteStore::open(path, why);
        EXPECT_TRUE(store) << why;
        keeper = std::make_unique<ResultKeeper>(*store, [this](const std::string& line) { lines.push_back(line); });
    }

    std::vector<PlayerStore::Match> history()
    {
        std::string why;
        const auto kept = store->history(std::nullopt, PlayerStore::mostRows, why);
        EXPECT_TRUE(kept.has_value()) << why;
        return kept.value_or(std::vector<PlayerStore::Match>());
    }
};

TEST(ResultKeeper, AQuickMatchRatesBothPlayersWithTheirRatingsBeforeAndAfter)
{
    StoreFolder kept;
    Seated seated("", 1, 2);
    ServerMatch::Outcome outcome;
    outcome.winner = 1;
    outcome.step = 4321;
    kept.keeper->decided(ResultKeeper::resultOf(seated.match, outcome, 1000, 1100, "match-1.rec"), 0.0);

    const std::vector<PlayerStore::Match> history = kept.history();
    ASSERT_EQ(1u, history.size());
    const PlayerStore::Match& match = history[0];
    EXPECT_TRUE(match.rated);
    EXPECT_EQ(PlayerStore::Winner::second, match.winner);
    EXPECT_EQ(4321, match.steps);
    EXPECT_EQ("match-1.rec", match.recording);
    EXPECT_EQ(1000, match.startTime);
    EXPECT_EQ(1100, match.endTime);
    EXPECT_EQ("ann", match.first.name);
    EXPECT_EQ("bob", match.second.name);
    EXPECT_EQ(1500.0, match.first.before.rating);
    EXPECT_EQ(1500.0, match.second.before.rating);
    EXPECT_LT(match.first.after.rating, 1500.0);
    EXPECT_GT(match.second.after.rating, 1500.0);
    std::string why;
    EXPECT_EQ(match.second.after.rating, kept.store->player(keyOf(2), why)->rating.rating);
    EXPECT_EQ(1, kept.store->player(keyOf(2), why)->wins);
    EXPECT_EQ(0u, kept.keeper->waiting());
    EXPECT_EQ(std::vector<std::string>(), kept.lines);
}

TEST(ResultKeeper, OnlyQuickMatchesBetweenTwoIdentitiesAreRatedAndOnlyIdentifiedSeatsAreKept)
{
    struct Case {
        const char* name;
        const char* room;
        int red;
        int blue;
        // -1: nothing kept; 0: kept friendly; 1: kept rated.
        int kept;
    };
    const Case cases[] = {
        {"a quick match of two identities", "", 1, 2, 1},
        {"a room's match", "friends", 1, 2, 0},
        {"a red seat without an identity", "", 0, 2, -1},
        {"a blue seat without an identity", "", 1, 0, -1},
        {"no identities at all", "", 0, 0, -1},
        {"one identity in both seats", "", 1, 1, -1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        StoreFolder kept;
        Seated seated(test.room, test.red, test.blue);
        ServerMatch::Outcome outcome;
        outcome.winner = 0;
        outcome.step = 100;
        const ResultKeeper::Result result = ResultKeeper::resultOf(seated.match, outcome, 5, 6, "");
        EXPECT_EQ(test.kept == 1, result.rated);
        kept.keeper->decided(result, 0.0);
        const std::vector<PlayerStore::Match> history = kept.history();
        ASSERT_EQ(test.kept < 0 ? 0u : 1u, history.size());
        if (test.kept < 0)
            continue;
        EXPECT_EQ(test.kept == 1, history[0].rated);
        EXPECT_EQ(PlayerStore::Winner::first, history[0].winner);
        if (test.kept == 0) {
            EXPECT_EQ(1500.0, history[0].first.after.rating);
            EXPECT_EQ(1500.0, history[0].second.after.rating);
            std::string why;
            EXPECT_EQ(0, kept.store->player(keyOf(test.red), why)->games);
        }
    }
}

TEST(ResultKeeper, ASeatThatLeavesBeforeTheDecisionLosesOnce)
{
    // Both seats fall silent at the start: red is found away first, and loses.
    Seated seated("", 1, 2);
    ServerMatch::Outcome outcome;
    EXPECT_FALSE(seated.match.takeOutcome(outcome));
    double now = 0.0;
    bool taken = false;
    for (int round = 0; round < 70 * 10 && !taken; ++round) {
        now += 0.1;
        seated.match.advance(now);
        taken = seated.match.takeOutcome(outcome);
    }
    ASSERT_TRUE(taken);
    EXPECT_TRUE(seated.match.seat(0).left);
    EXPECT_EQ(1, outcome.winner);
    EXPECT_GT(now, 60.0);
    // The step closed when the seat was found away, a round before this one's steps at most.
    EXPECT_LE(outcome.step, seated.match.closedSteps());
    EXPECT_GE(outcome.step + 10u, seated.match.closedSteps());
    EXPECT_FALSE(seated.match.takeOutcome(outcome));
}

TEST(ResultKeeper, AResultTheStoreRefusesWaitsAndIsWrittenWhenTheStoreIsBack)
{
    StoreFolder kept;
    Seated seated("", 1, 2);
    ServerMatch::Outcome outcome;
    outcome.winner = 0;
    outcome.step = 777;
    // The file moved away while open: SQLite refuses every write until it is back.
    ASSERT_EQ(0, std::rename(kept.path.c_str(), (kept.path + ".away").c_str()));
    kept.keeper->decided(ResultKeeper::resultOf(seated.match, outcome, 1, 2, ""), 10.0);
    EXPECT_EQ(3u, kept.keeper->waiting());
    ASSERT_EQ(1u, kept.lines.size());
    EXPECT_EQ(0u, kept.lines[0].find("store: " + kept.path + ": ")) << kept.lines[0];
    EXPECT_NE(std::string::npos, kept.lines[0].find("3 waiting")) << kept.lines[0];

    // Too soon: no new try, no new line.
    kept.keeper->retry(10.0 + ResultKeeper::retrySeconds / 2);
    EXPECT_EQ(1u, kept.lines.size());

    ASSERT_EQ(0, std::rename((kept.path + ".away").c_str(), kept.path.c_str()));
    kept.keeper->retry(10.0 + ResultKeeper::retrySeconds);
    EXPECT_EQ(0u, kept.keeper->waiting());
    EXPECT_EQ(1u, kept.lines.size());
    const std::vector<PlayerStore::Match> history = kept.history();
    ASSERT_EQ(1u, history.size());
    EXPECT_TRUE(history[0].rated);
    EXPECT_EQ(777, history[0].steps);
    EXPECT_GT(history[0].first.after.rating, 1500.0);
}

}  // namespace
