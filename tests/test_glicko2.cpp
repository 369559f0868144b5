// Glicko-2: the paper's worked example to its printed precision, how single games move new, absent, strong and weak
// players, the provisional mark, and finite ratings from any input.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rating/Glicko2.h"

namespace {

using Rating = Glicko2::Rating;

Rating rating(double r, double rd, double volatility = 0.06)
{
    Rating made;
    made.rating = r;
    made.deviation = rd;
    made.volatility = volatility;
    return made;
}

TEST(Glicko2, ThePapersWorkedExample)
{
    const Rating player = rating(1500, 200);
    const Rating after = Glicko2::afterPeriod(player, {{rating(1400, 30), 1.0},
                                                       {rating(1550, 100), 0.0},
                                                       {rating(1700, 300), 0.0}});
    // The paper prints the new values on its own scale to four decimals (mu' -0.2069, phi' 0.8722) and computes the
    // ratings from those rounded figures; the volatility it prints cut to five.
    EXPECT_NEAR(-0.2069, (after.rating - 1500.0) / Glicko2::scale, 0.00005);
    EXPECT_NEAR(0.8722, after.deviation / Glicko2::scale, 0.00005);
    EXPECT_NEAR(1464.06, after.rating, 0.01);
    EXPECT_NEAR(151.52, after.deviation, 0.01);
    EXPECT_NEAR(0.05999, after.volatility, 0.00001);
}

TEST(Glicko2, ANewPlayerStartsProvisionalAndTheMarkGoesAtRd110)
{
    const Rating fresh;
    EXPECT_EQ(1500.0, fresh.rating);
    EXPECT_EQ(350.0, fresh.deviation);
    EXPECT_EQ(0.06, fresh.volatility);
    const struct {
        Rating player;
        const char* shown;
    } cases[] = {
        {fresh, "1500?"},
        {rating(1623.4, 80), "1623"},
        {rating(1623.5, 110), "1624"},
        {rating(1623.5, 110.01), "1624?"},
        {rating(987.49, 30), "987"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.shown, Glicko2::shown(c.player)) << c.player.rating << " / " << c.player.deviation;
}

TEST(Glicko2, SingleGamesMovePlayersTheWayTheSystemMeans)
{
    // The first game of two new players: the winner rises and the loser falls by as much, both surer than before.
    const Rating fresh;
    const Rating winner = Glicko2::afterGame(fresh, fresh, 1.0);
    const Rating loser = Glicko2::afterGame(fresh, fresh, 0.0);
    EXPECT_GT(winner.rating, 1500.0);
    EXPECT_LT(loser.rating, 1500.0);
    EXPECT_NEAR(winner.rating - 1500.0, 1500.0 - loser.rating, 1e-9);
    EXPECT_LT(winner.deviation, 350.0);
    EXPECT_LT(loser.deviation, 350.0);
    // A draw between equals moves neither rating.
    EXPECT_NEAR(1500.0, Glicko2::afterGame(fresh, fresh, 0.5).rating, 1e-9);

    // A win against a much stronger player gains much, against a much weaker one little; and losing to the weaker
    // one costs much.
    const Rating settled = rating(1500, 80);
    const double upset = Glicko2::afterGame(settled, rating(1900, 60), 1.0).rating - 1500.0;
    const double expected = Glicko2::afterGame(settled, rating(1100, 60), 1.0).rating - 1500.0;
    const double blunder = 1500.0 - Glicko2::afterGame(settled, rating(1100, 60), 0.0).rating;
    EXPECT_GT(upset, 5.0 * expected);
    EXPECT_GT(expected, 0.0);
    EXPECT_GT(blunder, 5.0 * expected);
    // An opponent whose rating is uncertain counts for less than a settled one of the same rating.
    EXPECT_LT(Glicko2::afterGame(settled, rating(1900, 300), 1.0).rating - 1500.0, upset);
}

TEST(Glicko2, AnAbsentPlayersDeviationGrowsUpToTheStart)
{
    const Rating settled = rating(1720, 60);
    double previous = settled.deviation;
    for (int periods : {1, 2, 10, 100}) {
        const Rating later = Glicko2::afterIdlePeriods(settled, periods);
        EXPECT_GT(later.deviation, previous) << periods;
        EXPECT_EQ(1720.0, later.rating);
        EXPECT_EQ(0.06, later.volatility);
        previous = later.deviation;
    }
    EXPECT_EQ(350.0, Glicko2::afterIdlePeriods(settled, 100000).deviation);
    EXPECT_EQ(60.0, Glicko2::afterIdlePeriods(settled, 0).deviation);
    EXPECT_EQ(60.0, Glicko2::afterIdlePeriods(settled, -5).deviation);
    // A period without games is the same as one idle period; a new player's deviation stays at 350.
    EXPECT_EQ(Glicko2::afterIdlePeriods(settled, 1).deviation, Glicko2::afterPeriod(settled, {}).deviation);
    EXPECT_EQ(350.0, Glicko2::afterPeriod(Rating(), {}).deviation);
}

TEST(Glicko2, AnyInputGivesFiniteRatings)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        Rating player;
        Rating opponent;
        double score;
    } cases[] = {
        {rating(nan, 200), Rating(), 1.0},
        {rating(1500, nan, nan), Rating(), 0.0},
        {rating(inf, -inf), rating(-inf, inf), 1.0},
        {rating(1500, -50, -1), rating(1500, 0, 0), 0.0},
        {rating(1e300, 1e-300, 1e300), rating(-1e300, 1e300, 1e-300), 1.0},
        {rating(9000, 1), rating(-9000, 1), 0.0},
        {rating(-9000, 1), rating(9000, 1), 1.0},
        {rating(3000, 30, 0.9), rating(0, 30, 0.9), 0.0},
        {Rating(), Rating(), nan},
        {Rating(), Rating(), 7.0},
        {rating(1500, 0, 0), rating(1500, 0, 0), 1.0},
    };
    for (const auto& c : cases) {
        for (const Rating& after : {Glicko2::afterGame(c.player, c.opponent, c.score),
                                    Glicko2::afterIdlePeriods(c.player, 1000000)}) {
            EXPECT_TRUE(std::isfinite(after.rating)) << c.player.rating << " vs " << c.opponent.rating;
            EXPECT_TRUE(after.deviation > 0.0 && after.deviation <= 350.0) << after.deviation;
            EXPECT_TRUE(after.volatility > 0.0 && std::isfinite(after.volatility)) << after.volatility;
        }
        EXPECT_FALSE(Glicko2::shown(c.player).empty());
    }
    // A long series of upsets keeps everything finite and the volatility rising.
    Rating player = rating(1500, 50);
    for (int game = 0; game < 200; ++game)
        player = Glicko2::afterGame(player, rating(player.rating + (game % 2 == 0 ? 800 : -800), 30),
                                   game % 2 == 0 ? 1.0 : 0.0);
    EXPECT_TRUE(std::isfinite(player.rating));
    EXPECT_GT(player.volatility, 0.06);
}

}  // namespace
