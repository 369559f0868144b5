/*
 * Plays each pair of different kinds against each other and turns the results into a printed
 * report on balance. One square matrix per quantity carries the data: the row is the kind being
 * counted, the column its opponent, and the diagonal stays zero because no kind meets itself. The
 * play step fills the matrices, the share of wins is derived from them, the two balance lists
 * compare shares with one threshold, and the table prints all of it. The later steps only read, so
 * they need filled matrices with matching kinds and matches.
 */
#include "sim/KindMatrix.h"

#include "sim/MatchSummary.h"
#include "app/RulesData.h"

namespace {

// A kind beyond the end of kindNames still gets its number, followed by an empty name. Only the
// upper bound is checked, so kind must not be negative.
std::string label(int kind, const std::vector<std::string>& kindNames)
{
    const std::string name = kind < static_cast<int>(kindNames.size()) ? kindNames[static_cast<std::size_t>(kind)] : "";
    return MatchSummary::format("%d %s", kind, name.c_str());
}

}  // namespace

// Each pair is visited once, with low below high, and played in two halves with the sides swapped,
// so that an advantage of playing red or blue does not count for one kind only.
KindMatrix KindMatrix::play(const RulesData& data, const MatchRunner::Settings& settings, int kinds, int matches,
                            std::uint64_t firstSeed, int jobs, const MatchRunner::Progress& progress)
{
    KindMatrix matrix;
    matrix.kinds = kinds;
    matrix.matches = matches;
    matrix.firstSeed = firstSeed;
    matrix.wins.assign(static_cast<std::size_t>(kinds), std::vector<int>(static_cast<std::size_t>(kinds), 0));
    matrix.draws = matrix.wins;
    matrix.cardsPlayed = matrix.wins;
    // Rounds up, so an odd match goes to the half where the lower kind is red: 5 matches give 3
    // and then 2. With 1 match the second half is empty and is skipped.
    const int asRed = (matches + 1) / 2;
    int finishedBefore = 0;
    for (int low = 0; low < kinds; ++low) {
        for (int high = low + 1; high < kinds; ++high) {
            for (int half = 0; half < 2; ++half) {
                const int count = half == 0 ? asRed : matches - asRed;
                if (count == 0)
                    continue;
                MatchRunner::Settings pair = settings;
                const int red = half == 0 ? low : high;
                const int blue = half == 0 ? high : low;
                pair.red = "only:" + std::to_string(red);
                pair.blue = "only:" + std::to_string(blue);
                pair.dealtKind = {red, blue};
                const MatchRunner runner(data, pair);
                // The runner counts from the start of its own half, so the matches of earlier
                // halves are added. With 10 matches per pair, the first pair's second half starts
                // at 5, and its 2 finished matches are reported as 7.
                const int before = finishedBefore;
                MatchRunner::Progress each;
                if (progress)
                    each = [&progress, before](int finished) { progress(before + finished); };
                // Every half starts from the same firstSeed, so all pairs and both side
                // arrangements share their starting seed.
                for (const MatchRunner::Result& result : runner.playMany(count, firstSeed, jobs, each)) {
                    for (int side = 0; side < 2; ++side) {
                        int played = 0;
                        for (int cards : result.cardsPlayed[static_cast<std::size_t>(side)])
                            played += cards;
                        // Side 0 is red and side 1 blue; the cards go to the row of the kind that
                        // played them, summed over both halves.
                        const int row = side == 0 ? red : blue;
                        const int column = side == 0 ? blue : red;
                        matrix.cardsPlayed[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] += played;
                    }
                    if (result.winner == 1)
                        ++matrix.wins[static_cast<std::size_t>(red)][static_cast<std::size_t>(blue)];
                    else if (result.winner == 2)
                        ++matrix.wins[static_cast<std::size_t>(blue)][static_cast<std::size_t>(red)];
                    else
                        ++matrix.draws[static_cast<std::size_t>(low)][static_cast<std::size_t>(high)];
                }
                finishedBefore += count;
            }
            // Draws were counted only in the low, high cell; the mirror cell is filled once both
            // halves are done, so a draw reads the same from either kind's row.
            matrix.draws[static_cast<std::size_t>(high)][static_cast<std::size_t>(low)] =
                matrix.draws[static_cast<std::size_t>(low)][static_cast<std::size_t>(high)];
        }
    }
    return matrix;
}

// Draws stay in the divisor, so the shares of two opponents can add up to less than 1: 6 wins, 3
// losses and 1 draw give 0.6 and 0.3.
double KindMatrix::share(int row, int column) const
{
    return matches > 0 ? static_cast<double>(wins[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]) /
            static_cast<double>(matches)
                       : 0.0;
}

std::vector<int> KindMatrix::overpowered() const
{
    std::vector<int> found;
    for (int row = 0; row < kinds; ++row) {
        // A lone kind has no opponent to fail the test against and would pass it unopposed, so at
        // least two kinds are required.
        bool always = kinds > 1;
        for (int column = 0; column < kinds; ++column)
            always = always && (column == row || share(row, column) > imbalance);
        if (always)
            found.push_back(row);
    }
    return found;
}

// Reads down a column instead of along a row: a kind is listed when every opponent's win share
// against it exceeds the threshold. Draws therefore do not count as losses.
std::vector<int> KindMatrix::underpowered() const
{
    std::vector<int> found;
    for (int column = 0; column < kinds; ++column) {
        bool always = kinds > 1;
        for (int row = 0; row < kinds; ++row)
            always = always && (row == column || share(row, column) > imbalance);
        if (always)
            found.push_back(column);
    }
    return found;
}

std::string KindMatrix::table(const MatchRunner::Settings& settings, const std::vector<std::string>& kindNames) const
{
    const int asRed = (matches + 1) / 2;
    std::string out =
        MatchSummary::format("%d matches per pair of kinds (%d with each as red), seeds %llu to %llu, step %s, "
                             "limit %g s\n",
                             matches, asRed, static_cast<unsigned long long>(firstSeed),
                             static_cast<unsigned long long>(firstSeed + static_cast<std::uint64_t>(asRed) - 1),
                             MatchSummary::stepText(settings.step).c_str(), settings.limit);
    const char* const titles[] = {"\nthe row's kind won, against the column's kind\n", "\ndraws (the time limit)\n",
                                  "\ncards the row's kind played per match, against the column's kind\n"};
    // A matrix filled by hand may come without the cards played.
    const int parts = cardsPlayed.size() == static_cast<std::size_t>(kinds) ? 3 : 2;
    for (int part = 0; part < parts; ++part) {
        out += titles[part];
        out += MatchSummary::format("%-12s", "");
        for (int column = 0; column < kinds; ++column)
            out += MatchSummary::format(" %10s", label(column, kindNames).c_str());
        out += "\n";
        for (int row = 0; row < kinds; ++row) {
            out += MatchSummary::format("%-12s", label(row, kindNames).c_str());
            for (int column = 0; column < kinds; ++column) {
                if (row == column) {
                    out += MatchSummary::format(" %10s", "-");
                    continue;
                }
                const std::size_t r = static_cast<std::size_t>(row);
                const std::size_t c = static_cast<std::size_t>(column);
                // The part number picks both the title and the matrix, so the two orders must
                // agree.
                const int count = part == 0 ? wins[r][c] : (part == 1 ? draws[r][c] : cardsPlayed[r][c]);
                // Cards are an average per match, not a percentage: 45 cards in 10 matches print
                // as 4.5. Both formats fill 11 characters, like the column headings, which keeps
                // the columns aligned.
                if (part == 2)
                    out += MatchSummary::format(" %10.1f", matches > 0 ? static_cast<double>(count) / matches : 0.0);
                else
                    out += MatchSummary::format(" %8.1f %%", matches > 0 ? 100.0 * count / matches : 0.0);
            }
            out += "\n";
        }
    }
    const std::vector<int> strong = overpowered();
    const std::vector<int> weak = underpowered();
    out += "\n";
    if (strong.empty() && weak.empty())
        out += MatchSummary::format(
            "balanced: no kind wins more than %.0f %% against every other kind, none loses more than that "
            "against every other\n",
            imbalance * 100.0);
    for (int kind : strong)
        out += MatchSummary::format("out of balance: %s wins more than %.0f %% against every other kind\n",
                                    label(kind, kindNames).c_str(), imbalance * 100.0);
    for (int kind : weak)
        out += MatchSummary::format("out of balance: %s loses more than %.0f %% against every other kind\n",
                                    label(kind, kindNames).c_str(), imbalance * 100.0);
    return out;
}
