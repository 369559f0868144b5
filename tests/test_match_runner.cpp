// The headless runner and its policies: matches are reproducible by seed whatever the number of threads, policies
// choose only what a player could, the table's shares carry sound intervals, and the matrix of kinds adds up.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/ScreenSize.h"
#include "app/World.h"
#include "game/ActionCode.h"
#include "game/Card.h"
#include "app/PlayerView.h"
#include "game/PolicyRegistry.h"
#include "sim/KindMatrix.h"
#include "sim/MatchRunner.h"
#include "sim/MatchSummary.h"
#include "app/RulesData.h"
#include "tests/support/ShippedRules.h"

namespace {

// Plays headless matches on the shipped rules and checks what comes out by seed, by number of
// jobs, by policy and by pair of card kinds. The runner tests build their settings here, hand them
// to a MatchRunner and compare the Results of its plays. The policy tests run no frames: they
// start one prepared world, set hands and mana by hand and ask each policy for a code through a
// PlayerView. The matrix tests either play short matches or fill in the counts themselves, so that
// the thresholds meet known numbers.
MatchRunner::Settings settings(const std::string& red, const std::string& blue, double limit)
{
    MatchRunner::Settings chosen;
    chosen.red = red;
    chosen.blue = blue;
    chosen.limit = limit;
    return chosen;
}

TEST(MatchRunner, TheShippedDataLoadsWithoutProblemsOrGl)
{
    EXPECT_TRUE(shippedRules().problems.empty());
    // One more kind than there are card pictures, so the two counts are not interchangeable: loops
    // over played cards run to World::cardKinds, not to kindCount().
    EXPECT_EQ(shippedRules().kindCount(), 5);
    EXPECT_EQ(shippedRules().cardPictures(), 4);
    EXPECT_EQ(shippedRules().heights().size(), 256u);
}

TEST(MatchRunner, TheSameSeedPlaysTheSameMatchAndOtherSeedsOtherMatches)
{
    // One const runner serves both plays of seed 11, so equal results also show that a match
    // leaves nothing behind in the runner or the rules that would change the next.
    const MatchRunner runner(shippedRules(), settings("random", "greedy", 90.0));
    const MatchRunner::Result first = runner.play(0, 11);
    const MatchRunner::Result again = runner.play(0, 11);
    EXPECT_EQ(first.seconds, again.seconds);
    EXPECT_EQ(first.winner, again.winner);
    EXPECT_EQ(first.cardsPlayed, again.cardsPlayed);
    EXPECT_EQ(first.aliveAtEnd, again.aliveAtEnd);
    EXPECT_EQ(first.strikes, again.strikes);
    EXPECT_EQ(first.deaths, again.deaths);
    // Guards the comparisons above: two matches in which nothing happened would be equal too.
    EXPECT_GT(first.strikes + first.shots, 0) << "ninety seconds of cards should bring a fight";

    // Another seed may give the same counts by chance, so four seeds are tried and one difference
    // among them is enough.
    bool anyDiffers = false;
    for (std::uint64_t seed = 12; seed < 16; ++seed) {
        const MatchRunner::Result other = runner.play(0, seed);
        anyDiffers = anyDiffers || other.cardsPlayed != first.cardsPlayed || other.strikes != first.strikes;
    }
    EXPECT_TRUE(anyDiffers);
}

TEST(MatchRunner, ResultsAndTheirRowsDoNotDependOnTheNumberOfJobs)
{
    const MatchRunner runner(shippedRules(), settings("random", "random", 60.0));
    // Six matches from seed 100 on, so match 5 plays seed 105; the third number is the jobs, the
    // only thing that differs between the two calls.
    const std::vector<MatchRunner::Result> alone = runner.playMany(6, 100, 1, nullptr);
    const std::vector<MatchRunner::Result> shared = runner.playMany(6, 100, 3, nullptr);
    ASSERT_EQ(alone.size(), 6u);
    // Results stand in match order, not in the order threads finish them; the texts compared below
    // rely on it.
    for (std::size_t i = 0; i < alone.size(); ++i) {
        EXPECT_EQ(alone[i].index, static_cast<int>(i));
        EXPECT_EQ(alone[i].seed, 100 + i);
    }
    EXPECT_EQ(MatchSummary::csv(alone), MatchSummary::csv(shared));
    EXPECT_EQ(MatchSummary::table(alone, settings("random", "random", 60.0), 100, {"a", "b", "c", "d"}),
              MatchSummary::table(shared, settings("random", "random", 60.0), 100, {"a", "b", "c", "d"}));
    // Pins the order of the first four columns for whoever reads the file by position.
    EXPECT_EQ(MatchSummary::csv(alone).substr(0, 27), "match,seed,winner,seconds,f");
}

TEST(MatchRunner, AMatchNobodyWinsEndsAsADrawAtTheLimit)
{
    MatchRunner::Settings idle = settings("idle", "idle", 5.0);
    // A quarter of a second is exact in binary, so twenty steps add up to exactly 5.0 and no
    // rounding adds or loses a frame.
    idle.step = 0.25;
    const MatchRunner::Result result = MatchRunner(shippedRules(), idle).play(0, 1);
    EXPECT_EQ(result.winner, 0);
    EXPECT_DOUBLE_EQ(result.seconds, 5.0);
    // The start frame at time 0, then one frame per step.
    EXPECT_EQ(result.frames, 21);
    // The empty braces make an array of zeros: neither side played a card of any kind.
    EXPECT_EQ(result.cardsPlayed, (std::array<std::array<int, World::cardKinds>, 2>{}));
}

TEST(MatchRunner, AGreedyPlayerBeatsAnIdleOneOnEitherSide)
{
    const MatchRunner::Result red = MatchRunner(shippedRules(), settings("greedy", "idle", 600.0)).play(0, 3);
    EXPECT_EQ(red.winner, 1);
    // Ending before the limit shows a real win and not a match that ran out of time.
    EXPECT_LT(red.seconds, 600.0);
    EXPECT_GT(red.cardsPlayed[0][0] + red.cardsPlayed[0][1] + red.cardsPlayed[0][2] + red.cardsPlayed[0][3], 0);
    // The same seed with the policies swapped, so that an advantage of one colour cannot explain
    // both wins.
    const MatchRunner::Result blue = MatchRunner(shippedRules(), settings("idle", "greedy", 600.0)).play(0, 3);
    EXPECT_EQ(blue.winner, 2);
}

// Holds a match that has just started and never moves on: cards are dealt and both ancients stand,
// but no frame runs, so hands and mana stay as a test sets them.
class Policies : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The world is built without loading anything, so the rules must fill it before StartCode
        // deals cards and places units.
        shippedRules().prepare(world);
        world.announcesWins = false;
        world.carryOut(StartCode);
    }
    // Runs after a failed ASSERT too, and before the world itself is destroyed.
    void TearDown() override { world.releaseAll(); }

    // Gives a hand the kinds listed (cost from the card costs).
    void setHand(std::vector<Card*>& hand, const std::vector<int>& kinds)
    {
        // The shorter length ends the loop: extra kinds are ignored, and cards beyond the list
        // keep what they were dealt.
        for (std::size_t i = 0; i < hand.size() && i < kinds.size(); ++i) {
            hand[i]->kind = kinds[i];
            // A card carries its own cost beside its kind, so both change together; otherwise it
            // would keep the price of the kind it was dealt as.
            hand[i]->cost = world.cardCosts[static_cast<std::size_t>(kinds[i])];
        }
    }

    // Declared before the world, which is given its address, and so destroyed after it.
    ScreenSize screen{1280, 720};
    World world{&screen, World::NoLoading{}};
};

TEST_F(Policies, EveryPolicyIsRegisteredByName)
{
    std::vector<std::string> names;
    for (const PolicyRegistry::Listing& listing : PolicyRegistry::all()) {
        names.push_back(listing.name);
        EXPECT_FALSE(listing.summary.empty());
        // The listed names are themselves accepted, even the pattern only:KIND, which in play
        // carries a number, as in only:0.
        EXPECT_NE(PolicyRegistry::create(listing.name, 1), nullptr);
    }
    // The comparison includes the order, so a new policy must be added here at its place in the
    // listing.
    EXPECT_EQ(names, (std::vector<std::string>{"computer", "greedy", "idle", "random", "only:KIND"}));
    EXPECT_EQ(PolicyRegistry::create("nobody", 1), nullptr);
}

TEST_F(Policies, GreedyPlaysTheDearestAffordableCardAndRandomOnlyAffordableOnes)
{
    // Costs by kind: 2, 3, 4, 4. Hands are given top to bottom.
    const struct {
        std::vector<int> kinds;
        int mana;
        // Position in the hand that greedy should pick, or -1 when the mana buys nothing.
        int greedyIndex;
        // Positions in the hand, in ascending order, as affordable() returns them.
        std::vector<int> affordable;
    } cases[] = {
        {{0, 1, 2, 3}, 1, -1, {}},          {{0, 1, 2, 3}, 2, 0, {0}},       {{0, 1, 2, 3}, 3, 1, {0, 1}},
        {{3, 0, 2, 1}, 4, 0, {0, 1, 2, 3}}, {{1, 0, 0, 2}, 3, 0, {0, 1, 2}}, {{0, 0, 0, 0}, 100, 0, {0, 1, 2, 3}},
    };
    // Greedy takes the first of equally dear cards: kinds 3, 0, 2, 1 cost 4, 2, 4, 3, so with 4
    // mana positions 0 and 2 tie and 0 is expected.
    for (const auto& c : cases) {
        for (int team : {1, 2}) {
            SCOPED_TRACE(::testing::Message() << "team " << team << ", mana " << c.mana);
            std::vector<Card*>& hand = team == 1 ? world.redHand : world.blueHand;
            setHand(hand, c.kinds);
            (team == 1 ? world.redMana : world.blueMana) = c.mana;
            const PlayerView view(world, team);
            EXPECT_EQ(view.affordable(), c.affordable);

            const int first = team == 1 ? FirstRedCardCode : FirstBlueCardCode;
            const int greedy = PolicyRegistry::create("greedy", 1)->choose(view);
            // Policies answer with key codes, not positions: position 1 in red's hand is
            // FirstRedCardCode + 1.
            EXPECT_EQ(greedy, c.greedyIndex < 0 ? NoCode : first + c.greedyIndex);
            EXPECT_EQ(PolicyRegistry::create("idle", 1)->choose(view), NoCode);

            // Kept across the 200 choices so that its random state moves on; a new policy with
            // seed 9 for each choice would repeat the first one.
            std::unique_ptr<Policy> random = PolicyRegistry::create("random", 9);
            std::vector<int> seen(4, 0);
            for (int i = 0; i < 200; ++i) {
                const int code = random->choose(view);
                if (c.affordable.empty()) {
                    EXPECT_EQ(code, NoCode);
                    continue;
                }
                // These stop the test before a code outside the hand could index past the four
                // counters.
                ASSERT_GE(code, first);
                ASSERT_LT(code, first + 4);
                ++seen[static_cast<std::size_t>(code - first)];
            }
            for (int index : c.affordable)
                EXPECT_GT(seen[static_cast<std::size_t>(index)], 0) << "card " << index << " was never chosen";
            // The reverse check: a card that costs too much must not be chosen even once. With
            // nothing affordable it covers all four positions.
            for (int index = 0; index < 4; ++index) {
                if (std::find(c.affordable.begin(), c.affordable.end(), index) == c.affordable.end())
                    EXPECT_EQ(seen[static_cast<std::size_t>(index)], 0) << "card " << index << " is not affordable";
            }
        }
    }
}

TEST_F(Policies, AViewOnlyReachesCardsAKeyReaches)
{
    // Red's keys 1 to 4 reach its first four cards, blue's keypad 1 to 5 its first five.
    const PlayerView red(world, 1);
    const PlayerView blue(world, 2);
    EXPECT_EQ(red.playCode(0), FirstRedCardCode);
    EXPECT_EQ(red.playCode(3), LastRedCardCode);
    // Position 4 separates the sides: red has no key for a fifth card, blue does.
    EXPECT_EQ(red.playCode(4), NoCode);
    EXPECT_EQ(blue.playCode(4), LastBlueCardCode);
    EXPECT_EQ(blue.playCode(5), NoCode);
    EXPECT_EQ(red.playCode(-1), NoCode);
    // Addresses are compared, so hand() must return the world's own vector and not a copy.
    EXPECT_EQ(&red.hand(), &world.redHand);
    EXPECT_EQ(&red.otherHand(), &world.blueHand);
    EXPECT_EQ(&blue.hand(), &world.blueHand);
    EXPECT_EQ(red.units().size(), 2u);
    EXPECT_TRUE(red.matchRunning());
    EXPECT_FALSE(red.matchWon());
}

TEST(MatchSummary, WilsonIntervalsMatchTheirFormula)
{
    const struct {
        int hits;
        int total;
        double low;
        double high;
    } cases[] = {
        {50, 100, 0.4038, 0.5962}, {0, 100, 0.0, 0.0370}, {100, 100, 0.9630, 1.0},
        {1, 10, 0.0179, 0.4042},   {0, 0, 0.0, 0.0},
    };
    // With z = 1.96, 0 of 100 gives a high end of 0.038416 / 1.038416 = 0.0370. The case 0 of 0
    // must give zeros instead of dividing by zero.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.hits << " of " << c.total);
        const MatchSummary::Share share = MatchSummary::wilson(c.hits, c.total);
        EXPECT_NEAR(share.low, c.low, 5e-4);
        EXPECT_NEAR(share.high, c.high, 5e-4);
        // The share must lie inside its own interval even at 0 and 100 percent, where rounding
        // could push a bound past it.
        EXPECT_LE(share.low, share.value);
        EXPECT_GE(share.high, share.value);
    }
}

}  // namespace

TEST(KindMatrix, EveryPairPlaysBothColoursAndTheCountsAddUp)
{
    MatchRunner::Settings brief;
    brief.limit = 40.0;
    brief.step = 1.0 / 30.0;
    const KindMatrix alone = KindMatrix::play(shippedRules(), brief, World::cardKinds, 3, 5, 1, nullptr);
    int progressed = 0;
    // Four kinds make 4 * 3 / 2 = 6 pairs, so the last count passed to the callback must be 18.
    const KindMatrix shared = KindMatrix::play(shippedRules(), brief, World::cardKinds, 3, 5, 2,
                                               [&progressed](int finished) { progressed = finished; });
    EXPECT_EQ(progressed, 18) << "six pairs of three matches";
    EXPECT_EQ(alone.wins, shared.wins);
    EXPECT_EQ(alone.draws, shared.draws);
    for (int row = 0; row < World::cardKinds; ++row) {
        EXPECT_EQ(alone.wins[row][row], 0);
        for (int column = 0; column < World::cardKinds; ++column) {
            if (row == column)
                continue;
            EXPECT_EQ(alone.draws[row][column], alone.draws[column][row]);
            // Both orders of a pair share the same three matches: a win counts in the winner's row
            // only, a draw in both cells.
            EXPECT_EQ(alone.wins[row][column] + alone.wins[column][row] + alone.draws[row][column], 3);
        }
    }
    // A cleric never strikes: its side never wins.
    for (int column = 0; column < World::cardKinds; ++column)
        EXPECT_EQ(alone.wins[2][column], 0);
}

// only:KIND alone stops once its hand holds no card of its kind; with the runner dealing each side only its kind,
// both sides play all match long, and every card played is of the side's kind.
TEST(KindMatrix, EachSideIsDealtOnlyItsKindAndKeepsPlaying)
{
    MatchRunner::Settings pair = settings("only:0", "only:3", 120.0);
    pair.step = 1.0 / 30.0;
    // Red's kind, then blue's; each must agree with the number in that side's policy name, or the
    // policy would be dealt nothing it plays.
    pair.dealtKind = {0, 3};
    const MatchRunner runner(shippedRules(), pair);
    for (const MatchRunner::Result& result : runner.playMany(6, 1, 2, nullptr)) {
        EXPECT_GE(result.cardsPlayed[0][0], 3) << "seed " << result.seed;
        EXPECT_GE(result.cardsPlayed[1][3], 3) << "seed " << result.seed;
        // Together with the check of kind 0 above, this covers all of red's cards; blue's loop
        // below does the same around kind 3.
        for (std::size_t kind = 1; kind < World::cardKinds; ++kind)
            EXPECT_EQ(result.cardsPlayed[0][kind], 0) << "red played a card of kind " << kind;
        for (std::size_t kind = 0; kind < 3; ++kind)
            EXPECT_EQ(result.cardsPlayed[1][kind], 0) << "blue played a card of kind " << kind;
    }

    // The matrix counts each side's cards against the other, and prints them per match.
    MatchRunner::Settings brief;
    brief.limit = 40.0;
    brief.step = 1.0 / 30.0;
    const KindMatrix matrix = KindMatrix::play(shippedRules(), brief, World::cardKinds, 2, 5, 2, nullptr);
    for (int row = 0; row < World::cardKinds; ++row) {
        // One comparison covers both cases: above zero off the diagonal, and zero on it, since a
        // kind is not matched with itself.
        for (int column = 0; column < World::cardKinds; ++column)
            EXPECT_EQ(matrix.cardsPlayed[row][column] > 0, row != column) << row << " against " << column;
    }
    const std::string text = matrix.table(brief, {});
    EXPECT_NE(text.find("cards the row's kind played per match, against the column's kind"), std::string::npos);
}

TEST(KindMatrix, NamesTheKindsOutOfBalance)
{
    // Filled by hand, so matches must be set as well: the shares are taken of it.
    KindMatrix matrix;
    matrix.kinds = 3;
    matrix.matches = 100;
    // Kind 0 wins 80 of 100 against both others; kind 2 loses 76 to both; kind 1 is between.
    matrix.wins = {{0, 80, 80}, {10, 0, 76}, {10, 20, 0}};
    matrix.draws = {{0, 10, 10}, {10, 0, 4}, {10, 4, 0}};
    // A kind must pass the limit against every other one: kind 1 wins 76 against kind 2 but only
    // 10 against kind 0, so it is not named.
    EXPECT_EQ(matrix.overpowered(), std::vector<int>{0});
    EXPECT_EQ(matrix.underpowered(), std::vector<int>{2});
    const std::string text = matrix.table(MatchRunner::Settings(), {"a", "b", "c"});
    // A hundred matches need only fifty seeds, as each kind is red in half of them.
    EXPECT_NE(text.find("100 matches per pair of kinds (50 with each as red), seeds 1 to 50"), std::string::npos);
    EXPECT_NE(text.find("out of balance: 0 a wins more than 75 % against every other kind"), std::string::npos);
    EXPECT_NE(text.find("out of balance: 2 c loses more than 75 % against every other kind"), std::string::npos);
    EXPECT_NE(text.find("\n0 a                   -     80.0 %     80.0 %\n"), std::string::npos) << text;

    // At exactly 75 % nothing is out of balance.
    matrix.wins = {{0, 75, 75}, {10, 0, 75}, {10, 20, 0}};
    // The limit itself is not beyond it. Shares are taken of matches, not of the counted results:
    // 75 of 75 + 10 + 10 = 95 would be 79 % and would name kind 0.
    EXPECT_TRUE(matrix.overpowered().empty());
    EXPECT_TRUE(matrix.underpowered().empty());
    EXPECT_NE(matrix.table(MatchRunner::Settings(), {}).find("balanced: no kind wins more than 75 %"),
              std::string::npos);
}
