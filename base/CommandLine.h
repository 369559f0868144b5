#pragma once

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

// What the programs' command lines share on top of CLI11: whole-number options checked as they are read and shown in
// the help with their range and default, CLI11's errors told as one line, and the help made from the options
// themselves (the usage line, then one line per option), so that the help cannot name an option the parser lacks.
class CommandLine {
public:
    // How a program words its refusals. Quoted (kelvoshard, kelvoshard-sim): `unknown option "--x"`,
    // `--x needs a whole number from 1 to 9, got "0"`. Plain (kelvoshard-server, whose lines scripts and operators
    // already read): `unknown option --x`, `--x needs a whole number in range, got "0" (from 1 to 9)`.
    enum class Wording { Quoted, Plain };

    // One whole line refusing the command line, thrown by an option's check as its value is read.
    struct Refusal : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // A value out of its range, worded by parse as the program words it.
    struct OutOfRange : std::runtime_error {
        OutOfRange(const std::string& name, const std::string& value, long long low, long long high);
        std::string name;
        std::string value;
        long long low = 0;
        long long high = 0;
    };

    // What parse made of a command line.
    struct Outcome {
        // --help was given (to the program or to its subcommand).
        bool help = false;
        // One line saying what is wrong, or "".
        std::string error;
        // The subcommand given, or null.
        const CLI::App* subcommand = nullptr;
        // The words no option took, in order (refused as error unless parse was told to keep them).
        std::vector<std::string> left;
    };

    // A high bound that means "no bound": the range is shown as "from LOW".
    static constexpr long long unbounded = std::numeric_limits<long long>::max();

    // Called on a new app before its options and subcommands are added (which inherit it): every option takes the
    // last of repeated values (the server's launcher puts its --data first so that a later one wins), and -h, --help
    // asks for the help.
    static void prepare(CLI::App& app);
    // Parses argv. Words no option takes are refused (the first named as an unknown option, or as an unexpected word)
    // unless keepLeft, when they are returned in Outcome::left.
    static Outcome parse(CLI::App& app, int argc, const char* const* argv, Wording wording, bool keepLeft = false);

    // An option NAME VALUE taking a whole number from low to high into target; the help says what it is, its range
    // and the default ("default " + defaultText).
    template <typename Number>
    static CLI::Option* addNumber(CLI::App& app, const std::string& name, const std::string& valueName, Number& target,
                                  long long low, long long high, const std::string& what,
                                  const std::string& defaultText)
    {
        CLI::Option* option = app.add_option_function<std::string>(
            name,
            [name, &target, low, high](const std::string& text) {
                target = static_cast<Number>(readNumber(name, text, low, high));
            },
            what + " (" + rangeText(low, high) + "; default " + defaultText + ")");
        option->type_name(valueName);
        return option;
    }
    // The whole number text is, from low to high; throws OutOfRange otherwise.
    static long long readNumber(const std::string& name, const std::string& text, long long low, long long high);
    // "from LOW to HIGH", or "from LOW" for an unbounded high.
    static std::string rangeText(long long low, long long high);

    // Whether word reads as an option (a dash and a letter, or two dashes) rather than a value such as "-5".
    static bool looksLikeOption(const std::string& word);
    // The line refusing the first of the words no option of app took: an unknown option, or a word beyond app's
    // one positional.
    static std::string leftError(const CLI::App& app, const std::string& word, Wording wording);

    // The usage of app as run by `command` ("kelvoshard-sim play"): its options in order, the optional ones in
    // brackets, wrapped below the first after `lead` ("usage: " or as many spaces).
    static std::string usage(const CLI::App& app, const std::string& command, const std::string& lead = "usage: ");
    // One entry per option of app (its help flag left out): the name, its value and what it means, wrapped.
    static std::string optionLines(const CLI::App& app);
    // text wrapped at the help's width, every line after the first indented by indent spaces.
    static std::string wrap(const std::string& text, std::size_t first, std::size_t indent);
};
