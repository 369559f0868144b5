// kelvoshard-sim: the rules of the game without a window (see SimArguments::help).
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

#include <IL/il.h>
#include <unistd.h>

#include "app/World.h"
#include "app/MatchRecording.h"
#include "app/StateHash.h"
#include "game/UnitTemplate.h"
#include "policies/OnlyKindPolicy.h"
#include "sim/DataCheck.h"
#include "sim/KindMatrix.h"
#include "sim/MatchReplay.h"
#include "sim/MatchRunner.h"
#include "sim/MatchSummary.h"
#include "app/RulesData.h"
#include "sim/BlindClients.h"
#include "sim/NetworkMatch.h"
#include "sim/SimArguments.h"
#include "sim/StoreCommands.h"

namespace {

// The exit status for a wrong command line, a policy naming an unknown kind included; work that
// was asked for correctly and failed exits with 1.
const int kUsageStatus = 2;
// In characters, without the brackets and the count beside them.
const int kBarWidth = 40;

// Sides are numbered from 1; any other number reads as none.
const char* winnerName(int winner)
{
    return winner == 1 ? "red" : (winner == 2 ? "blue" : "none");
}

// The data of the match, its problems told on standard error; null, with the reason told, when no match can start.
std::unique_ptr<RulesData> loadPlayable(const SimArguments& arguments)
{
    // Problems in the data are printed but do not stop the match by themselves; only the refusal
    // asked for below does.
    std::unique_ptr<RulesData> data = RulesData::load(arguments.dataDirectory);
    for (const std::string& problem : data->problems)
        std::fprintf(stderr, "%s\n", problem.c_str());
    // A world made only to be asked whether a match could start with this data. The refusal is
    // kept in a string of its own before the world is released, and the data goes on to the caller
    // without that world.
    World world(World::NoLoading{});
    data->prepare(world);
    const std::string refusal = world.matchRefusal();
    world.releaseAll();
    if (!refusal.empty()) {
        std::fprintf(stderr, "kelvoshard-sim: Cannot start a match with the data in %s: %s\n",
                     arguments.dataDirectory.c_str(), refusal.c_str());
        return nullptr;
    }
    return data;
}

// The number asked for when it is above 0, otherwise one per processor. hardware_concurrency may
// answer 0 when it cannot tell, and then one job runs.
int jobsFor(const SimArguments& arguments)
{
    const int processors = static_cast<int>(std::thread::hardware_concurrency());
    return arguments.jobs > 0 ? arguments.jobs : (processors > 0 ? processors : 1);
}

// The progress bar on standard error for `total` matches; none when standard error is no terminal.
MatchRunner::Progress progressBar(int total)
{
    // Without a terminal the carriage returns would pile up in a log, so no callback is handed
    // out.
    if (isatty(STDERR_FILENO) == 0)
        return nullptr;
    return [total](int finished) {
        // 30 of 120 finished gives 30 * 40 / 120 = 10 filled places and 30 dots. A total of 0
        // draws a full bar instead of dividing by it. finished must stay within 0 to total, or one
        // of the two lengths below would turn negative and become a huge size.
        const int filled = total > 0 ? finished * kBarWidth / total : kBarWidth;
        std::fprintf(stderr, "\r[%s%s] %d/%d", std::string(static_cast<std::size_t>(filled), '#').c_str(),
                     std::string(static_cast<std::size_t>(kBarWidth - filled), '.').c_str(), finished, total);
        std::fflush(stderr);
    };
}

void clearProgressBar()
{
    // Tests for a terminal as progressBar() does, so nothing is written where no bar was drawn. It
    // overwrites the line with 64 spaces, room for the bar, its brackets and the count: [bar]
    // 100/100 takes 50.
    if (isatty(STDERR_FILENO) != 0)
        std::fprintf(stderr, "\r%*s\r", kBarWidth + 24, "");
}

// In the order of unitKinds(), so a name's place in the list is its kind's index.
std::vector<std::string> kindNames(const RulesData& data)
{
    std::vector<std::string> names;
    for (const UnitTemplate* kind : data.unitKinds())
        names.push_back(kind->name);
    return names;
}

// A side told to play only a kind that the data does not have would play nothing at all: told on standard error.
bool playsKnownKinds(const SimArguments& arguments, const RulesData& data)
{
    const std::string family = "only:";
    // Kept as a flag rather than returned at once, so that both sides are checked and each wrong
    // one gets its own line.
    bool known = true;
    for (const std::string& policy : {arguments.settings.red, arguments.settings.blue}) {
        if (policy.compare(0, family.size(), family) != 0)
            continue;
        // The part after the colon, an index or a name: only:2 asks for 2. Policies without the
        // prefix were skipped above and are not judged here.
        if (OnlyKindPolicy::kindFor(policy.substr(family.size()), data.unitKinds()) < 0) {
            std::string names;
            for (const std::string& name : kindNames(data))
                names += (names.empty() ? "" : ", ") + name;
            std::fprintf(stderr,
                         "kelvoshard-sim: %s: the data in %s has no unit kind of that index or name (0 to %d: %s)\n",
                         policy.c_str(), arguments.dataDirectory.c_str(), data.kindCount() - 1, names.c_str());
            known = false;
        }
    }
    return known;
}

// Plays the matches, prints the table and the speed, and writes the CSV file if one was asked for.
// Data that cannot start a match ends it with 1, an unknown kind in a policy with 2.
int play(const SimArguments& arguments)
{
    const std::unique_ptr<RulesData> data = loadPlayable(arguments);
    if (data == nullptr)
        return 1;
    if (!playsKnownKinds(arguments, *data))
        return kUsageStatus;

    // Opened before the first match, so that a path that cannot be written is told at once and not
    // after a long run. An existing file is emptied here already.
    std::ofstream csv;
    if (!arguments.csvPath.empty()) {
        csv.open(arguments.csvPath, std::ios::binary | std::ios::trunc);
        if (!csv) {
            std::fprintf(stderr, "kelvoshard-sim: cannot write %s\n", arguments.csvPath.c_str());
            return 1;
        }
    }

    const int jobs = jobsFor(arguments);
    const int matches = arguments.matches;
    const MatchRunner runner(*data, arguments.settings);
    // The steady clock does not jump when the system's time is set, so the difference is the time
    // really spent.
    const auto start = std::chrono::steady_clock::now();
    const std::vector<MatchRunner::Result> results =
        runner.playMany(matches, arguments.seed, jobs, progressBar(matches));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The bar goes before the table is printed, since both may share one terminal.
    clearProgressBar();

    std::fputs(MatchSummary::table(results, arguments.settings, arguments.seed, kindNames(*data)).c_str(), stdout);
    std::fputs("\n", stdout);
    std::fputs(MatchSummary::speed(results, wall, jobs).c_str(), stdout);
    if (csv.is_open()) {
        csv << MatchSummary::csv(results);
        // Written text may still sit in the stream's buffer; closing pushes it out, so a full disk
        // can show only here. The stream is therefore tested after the close, not after the write.
        csv.close();
        if (!csv) {
            std::fprintf(stderr, "kelvoshard-sim: cannot write %s\n", arguments.csvPath.c_str());
            return 1;
        }
    }
    return 0;
}

int matrix(const SimArguments& arguments)
{
    const std::unique_ptr<RulesData> data = loadPlayable(arguments);
    if (data == nullptr)
        return 1;
    const int kinds = World::cardKinds;
    // Each pair of different kinds counts once, whichever comes first: 6 kinds would make 6 * 5 /
    // 2 = 15 pairs, and at 400 matches a pair the bar would run to 6000.
    const int pairs = kinds * (kinds - 1) / 2;
    const int jobs = jobsFor(arguments);
    const auto start = std::chrono::steady_clock::now();
    const KindMatrix result = KindMatrix::play(*data, arguments.settings, kinds, arguments.matches, arguments.seed,
                                               jobs, progressBar(pairs * arguments.matches));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    clearProgressBar();
    std::fputs(result.table(arguments.settings, kindNames(*data)).c_str(), stdout);
    std::printf("\n%d matches in %.1f s on %d jobs\n", pairs * arguments.matches, wall, jobs);
    return 0;
}

int replay(const SimArguments& arguments)
{
    std::ifstream file(arguments.recordingPath, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "kelvoshard-sim: cannot open the recording %s\n", arguments.recordingPath.c_str());
        return 1;
    }
    // The extra parentheses keep this from being read as the declaration of a function.
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    MatchRecording recording;
    std::string problem;
    if (!MatchRecording::parse(arguments.recordingPath, text, recording, problem)) {
        std::fprintf(stderr, "kelvoshard-sim: %s\n", problem.c_str());
        return 1;
    }
    // Loaded directly rather than through loadPlayable(), so neither the data's problems nor a
    // refusal is printed; the recording is run against the data as it stands.
    const std::unique_ptr<RulesData> data = RulesData::load(arguments.dataDirectory);
    const MatchReplay::Outcome outcome = MatchReplay::run(recording, *data);
    // Printed before the verdict, so a replay that differs from its recording still shows where it
    // ended.
    std::printf("winner: %s\nframes: %d\nhash: %s\n", winnerName(outcome.winner), outcome.frames,
                StateHash::text(outcome.finalHash).c_str());
    if (!outcome.matches) {
        std::printf("%s\n", outcome.problem.c_str());
        return 1;
    }
    std::printf("every recorded hash matches\n");
    return 0;
}

int check(const SimArguments& arguments)
{
    const DataCheck result = DataCheck::run(arguments.dataDirectory);
    for (const std::string& problem : result.problems)
        std::printf("%s\n", problem.c_str());
    for (const std::string& warning : result.warnings)
        std::printf("warning: %s\n", warning.c_str());
    std::printf("%s\n", result.summary(arguments.dataDirectory).c_str());
    // Warnings are printed either way but fail the check only when strict is set; a missing folder
    // or a single problem always fails it.
    const bool failed =
        result.folderMissing || !result.problems.empty() || (arguments.strict && !result.warnings.empty());
    return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const SimArguments arguments = SimArguments::parse(argc, argv);
    // Tested before the command, because command is Help until it is set and a wrong command line
    // must end with status 2, not as a request for help.
    if (!arguments.error.empty()) {
        std::fprintf(stderr, "kelvoshard-sim: %s\n%s", arguments.error.c_str(),
                     SimArguments::usage(arguments.topic).c_str());
        return kUsageStatus;
    }
    if (arguments.command == SimArguments::Command::Help) {
        std::fputs(SimArguments::help(arguments.topic).c_str(), stdout);
        return 0;
    }
    // The store's questions need neither pictures nor rules data, so they are answered before
    // DevIL is started.
    switch (arguments.command) {
    case SimArguments::Command::Ratings:
        return StoreCommands::ratings(arguments);
    case SimArguments::Command::History:
        return StoreCommands::history(arguments);
    case SimArguments::Command::Fetch:
        return StoreCommands::fetch(arguments);
    default:
        break;
    }
    // Pictures are read through DevIL: the height map here, and every picture for check.
    ilInit();
    switch (arguments.command) {
    case SimArguments::Command::Play:
        return play(arguments);
    case SimArguments::Command::Replay:
        return replay(arguments);
    case SimArguments::Command::Check:
        return check(arguments);
    case SimArguments::Command::Matrix:
        return matrix(arguments);
    case SimArguments::Command::Host:
    case SimArguments::Command::Join:
    case SimArguments::Command::Connect:
    case SimArguments::Command::Watch: {
        // Blind clients play no world, so they run without loading the data, which could otherwise
        // refuse the match.
        if (arguments.blind)
            return BlindClients::run(arguments);
        const std::unique_ptr<RulesData> data = loadPlayable(arguments);
        return data != nullptr ? NetworkMatch::run(arguments, *data) : 1;
    }
    // These have returned above; they are named so that the switch covers the whole enum without a
    // default.
    case SimArguments::Command::Help:
    case SimArguments::Command::Ratings:
    case SimArguments::Command::History:
    case SimArguments::Command::Fetch:
        break;
    }
    return 0;
}
