#pragma once

#include <string>
#include <vector>

// Glicko-2 ratings as in Glickman's "Example of the Glicko-2 system": a rating, its deviation (RD) and its
// volatility. The paper rates a period's games as if played at once (afterPeriod); a server that rates after every
// game calls afterGame, one opponent, with both players' ratings from before the game. Any input, however odd (NaN,
// infinite, negative), gives finite ratings.
class Glicko2 {
public:
    struct Rating {
        double rating = 1500.0;
        double deviation = 350.0;
        double volatility = 0.06;
    };
    // One game of a period: the opponent's rating before it and the score (1 a win, 0.5 a draw, 0 a loss).
    struct Game {
        Rating opponent;
        double score = 0.0;
    };

    // A new player.
    static constexpr double startRating = 1500.0;
    static constexpr double startDeviation = 350.0;
    static constexpr double startVolatility = 0.06;
    // The system constant: how far volatility may move. Glickman advises 0.3 to 1.2; 0.5, his example's value, keeps
    // one surprising result from raising a player's volatility much, which suits ratings updated after every game.
    static constexpr double tau = 0.5;
    // Glicko's scale: rating points per Glicko-2 unit.
    static constexpr double scale = 173.7178;
    // The volatility iteration stops when its interval is this narrow.
    static constexpr double epsilon = 0.000001;
    // A rating stays provisional (shown with "?") while its deviation is above this.
    static constexpr double provisionalDeviation = 110.0;
    // Ratings are kept within these bounds, far beyond any that play can reach, so that the arithmetic stays finite.
    static constexpr double lowestRating = -10000.0;
    static constexpr double highestRating = 10000.0;

    // The player's rating after a rating period with games (none: only the deviation grows).
    static Rating afterPeriod(const Rating& player, const std::vector<Game>& games);
    // The player's rating after one game against opponent with score.
    static Rating afterGame(const Rating& player, const Rating& opponent, double score);
    // The player's rating after periods rating periods without a game: the deviation grows, at most to the start's.
    static Rating afterIdlePeriods(const Rating& player, int periods);

    static bool provisional(const Rating& player);
    // The rating rounded to a whole number, with "?" after it while provisional: "1500?", "1623".
    static std::string shown(const Rating& player);
};
