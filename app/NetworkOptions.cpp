/*
 * Builds the game's options with CLI11 and reads the command line through them; usage() and help()
 * take their text from the same definitions. parse() runs the parser, gathers the words no option
 * took into rest, then checks that the given options fit together. Problems come back as one line
 * in error, the first found winning.
 */
#include "app/NetworkOptions.h"

#include <memory>

#include "app/ReplayPlayback.h"
#include "base/CommandLine.h"
#include "net/NetOptions.h"

namespace {

const char* const kProgram = "kelvoshard [WIDTH HEIGHT]";

// The game's options, read into options; the counts of the four modes tell which were given.
std::unique_ptr<CLI::App> define(NetworkOptions& options)
{
    // The parser keeps references into options, so options must outlive it.
    std::unique_ptr<CLI::App> app(new CLI::App("", "kelvoshard"));
    CommandLine::prepare(*app);
    // ReplayPlayback::takeFromArguments takes "--replay FILE" out before this parser runs: it is here for the help.
    app->add_option(ReplayPlayback::option, "play a recording made with KELVOSHARD_RECORD=FILE, on its own (no network option)")
        ->type_name("FILE");
    app->add_flag("--host", "wait for one player on the network and play red against it");
    NetOptions::addPort(*app, options.port, "with --host: the UDP port to listen on");
    // The address options share address and port, which works because parse() accepts just one
    // mode.
    NetOptions::addAddress(*app, "--join", options.address, options.port, "play blue against the host at ADDRESS");
    NetOptions::addAddress(*app, "--connect", options.address, options.port,
                           "play on the match server at ADDRESS, in --room NAME or the next quick match");
    NetOptions::addAddress(*app, "--watch", options.address, options.port,
                           "watch the match of --room NAME on the match server at ADDRESS");
    NetOptions::addRoom(*app, options.room, "with --connect or --watch: the room (none: a quick match)");
    return app;
}

}  // namespace

NetworkOptions NetworkOptions::parse(int argc, const char* const* argv)
{
    NetworkOptions options;
    const std::unique_ptr<CLI::App> app = define(options);
    const CommandLine::Outcome outcome =
        CommandLine::parse(*app, argc, argv, CommandLine::Wording::Quoted, true);
    options.helpAsked = outcome.help;
    options.error = outcome.error;
    // rest is still empty here, without even the program name, so callers must look at helpAsked
    // and error first.
    if (options.helpAsked || !options.error.empty())
        return options;
    options.rest.push_back(argv[0]);
    // The words no option took are the window's size, in the order given; each is one of argv's.
    int next = 1;
    // rest holds argv's own pointers, not pointers into outcome, which dies with this call. For
    // kelvoshard --host 800 600 the left words are 800 and 600: next moves from 1 to 2, stores
    // argv[2], then argv[3].
    for (const std::string& word : outcome.left) {
        while (next < argc && word != argv[next])
            ++next;
        if (CommandLine::looksLikeOption(word) && options.error.empty())
            options.error = CommandLine::leftError(*app, word, CommandLine::Wording::Quoted);
        if (next < argc)
            options.rest.push_back(argv[next++]);
    }
    const Mode modes[] = {Mode::Host, Mode::Join, Mode::Connect, Mode::Watch};
    const char* const names[] = {"--host", "--join", "--connect", "--watch"};
    int given = 0;
    for (int i = 0; i < 4; ++i)
        if (app->get_option(names[i])->count() > 0) {
            options.mode = modes[i];
            ++given;
        }
    const bool portGiven = app->get_option("--port")->count() > 0;
    const bool roomGiven = app->get_option("--room")->count() > 0;
    if (!options.error.empty())
        return options;
    // The count comes first: with two modes given, mode holds the later one in the table, and the
    // other tests would judge by that alone. Without a mode, mode is None, so --port or --room
    // alone is refused too.
    if (given > 1)
        options.error = "only one of --host, --join, --connect and --watch can be given";
    else if (portGiven && options.mode != Mode::Host)
        options.error = "--port goes with --host";
    else if (roomGiven && options.mode != Mode::Connect && options.mode != Mode::Watch)
        options.error = "--room goes with --connect or --watch";
    else if (options.mode == Mode::Watch && options.room.empty())
        options.error = "--watch needs the --room NAME of the match";
    return options;
}

std::string NetworkOptions::usage()
{
    NetworkOptions unused;
    return CommandLine::usage(*define(unused), kProgram);
}

std::string NetworkOptions::help()
{
    NetworkOptions unused;
    const std::unique_ptr<CLI::App> app = define(unused);
    return CommandLine::usage(*app, kProgram) +
        "\nKELVOSHARD in a window of WIDTH x HEIGHT pixels (1280 x 720), from the data in the working directory.\n\n" +
        CommandLine::optionLines(*app) +
        "Wrong arguments give the usage and exit status 2.\n";
}
