#include "rating/Glicko2.h"

#include <algorithm>
#include <cmath>

namespace {

const double kPi = 3.14159265358979323846;
// The most rounds of the volatility iteration; it meets epsilon in a few dozen, this only bounds a broken input.
const int kMostIterations = 200;
// The least volatility and deviation kept, so that their logarithm and reciprocal stay finite.
const double kLeastVolatility = 1e-6;
const double kMostVolatility = 1.0;
const double kLeastDeviation = 1e-3;

double within(double value, double lowest, double highest, double otherwise)
{
    return std::isfinite(value) ? std::clamp(value, lowest, highest) : otherwise;
}

// A rating with every part finite and within its bounds; what is not a number becomes the start's.
Glicko2::Rating sane(const Glicko2::Rating& rating)
{
    Glicko2::Rating kept;
    kept.rating = within(rating.rating, Glicko2::lowestRating, Glicko2::highestRating, Glicko2::startRating);
    kept.deviation = within(rating.deviation, kLeastDeviation, Glicko2::startDeviation, Glicko2::startDeviation);
    kept.volatility = within(rating.volatility, kLeastVolatility, kMostVolatility, Glicko2::startVolatility);
    return kept;
}

// Step 2's deviation on the Glicko-2 scale, at most the start's.
double mostPhi()
{
    return Glicko2::startDeviation / Glicko2::scale;
}

// g(phi) of step 3.
double g(double phi)
{
    return 1.0 / std::sqrt(1.0 + 3.0 * phi * phi / (kPi * kPi));
}

// E(mu, mu_j, phi_j) of step 3.
double expected(double mu, double muJ, double phiJ)
{
    return 1.0 / (1.0 + std::exp(-g(phiJ) * (mu - muJ)));
}

// Step 5: the new volatility by the Illinois iteration on f.
double newVolatility(double phi, double volatility, double v, double delta)
{
    const double a = std::log(volatility * volatility);
    const double tauSquared = Glicko2::tau * Glicko2::tau;
    const auto f = [&](double x) {
        const double ex = std::exp(x);
        const double denominator = phi * phi + v + ex;
        return ex * (delta * delta - phi * phi - v - ex) / (2.0 * denominator * denominator) - (x - a) / tauSquared;
    };
    double A = a;
    double B = 0.0;
    if (delta * delta > phi * phi + v) {
        B = std::log(delta * delta - phi * phi - v);
    } else {
        int k = 1;
        while (f(a - k * Glicko2::tau) < 0.0 && k < kMostIterations)
            ++k;
        B = a - k * Glicko2::tau;
    }
    double fA = f(A);
    double fB = f(B);
    for (int round = 0; std::abs(B - A) > Glicko2::epsilon && round < kMostIterations; ++round) {
        const double C = A + (A - B) * fA / (fB - fA);
        const double fC = f(C);
        if (fC * fB <= 0.0) {
            A = B;
            fA = fB;
        } else {
            fA /= 2.0;
        }
        B = C;
        fB = fC;
    }
    return std::exp(A / 2.0);
}

}  // namespace

Glicko2::Rating Glicko2::afterPeriod(const Rating& player, const std::vector<Game>& games)
{
    const Rating start = sane(player);
    const double mu = (start.rating - startRating) / scale;
    const double phi = start.deviation / scale;

    // Steps 3 and 4: the estimated variance v from the games' information, and the improvement delta.
    double information = 0.0;
    double improvement = 0.0;
    for (const Game& game : games) {
        const Rating opponent = sane(game.opponent);
        const double muJ = (opponent.rating - startRating) / scale;
        const double phiJ = opponent.deviation / scale;
        const double score = within(game.score, 0.0, 1.0, 0.5);
        const double e = expected(mu, muJ, phiJ);
        information += g(phiJ) * g(phiJ) * e * (1.0 - e);
        improvement += g(phiJ) * (score - e);
    }
    // A period without games, or with games whose outcome was certain, tells nothing: only the deviation grows.
    if (!(information > 0.0) || !std::isfinite(1.0 / information))
        return afterIdlePeriods(start, 1);
    const double v = 1.0 / information;
    const double delta = v * improvement;

    // Steps 5 to 8.
    const double volatility = within(newVolatility(phi, start.volatility, v, delta), kLeastVolatility,
                                     kMostVolatility, start.volatility);
    const double phiStar = std::min(std::sqrt(phi * phi + volatility * volatility), mostPhi());
    const double newPhi = 1.0 / std::sqrt(1.0 / (phiStar * phiStar) + 1.0 / v);
    const double newMu = mu + newPhi * newPhi * improvement;

    Rating next;
    next.rating = within(scale * newMu + startRating, lowestRating, highestRating, start.rating);
    next.deviation = within(scale * newPhi, kLeastDeviation, startDeviation, start.deviation);
    next.volatility = volatility;
    return next;
}

Glicko2::Rating Glicko2::afterGame(const Rating& player, const Rating& opponent, double score)
{
    return afterPeriod(player, {Game{opponent, score}});
}

Glicko2::Rating Glicko2::afterIdlePeriods(const Rating& player, int periods)
{
    Rating next = sane(player);
    if (periods <= 0)
        return next;
    const double phi = next.deviation / scale;
    const double grown = phi * phi + std::max(periods, 0) * next.volatility * next.volatility;
    next.deviation = std::min(std::sqrt(grown), mostPhi()) * scale;
    return next;
}

bool Glicko2::provisional(const Rating& player)
{
    return !(sane(player).deviation <= provisionalDeviation);
}

std::string Glicko2::shown(const Rating& player)
{
    const Rating kept = sane(player);
    return std::to_string(std::lround(kept.rating)) + (provisional(kept) ? "?" : "");
}
