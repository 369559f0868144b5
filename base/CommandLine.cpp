/*
 * Runs a CLI11 parse and turns its result or exception into an Outcome with at most one error
 * line, and builds the help text from the options registered in the app. An app goes through
 * prepare first, then gets its options, then is parsed. Number options call readNumber during the
 * parse, and what it throws travels through CLI11 back to parse, which does the wording. The usage
 * and the option list share the same naming and wrapping helpers, so both show an option alike.
 */
#include "base/CommandLine.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace {

// The help's lines end before this column; option descriptions begin at kDescriptionColumn.
const std::size_t kWidth = 116;
const std::size_t kDescriptionColumn = 24;

// An option counts as a flag when it has no type name, so an option that takes a value must keep a
// non-empty one to have it shown.
bool isFlag(const CLI::Option& option)
{
    return option.get_type_name().empty();
}

// The option as the usage and the help name it: "--matches N", "--real-time", or a positional's value name.
std::string optionWords(const CLI::Option& option)
{
    // An option with both a positional and a dashed name goes by the dashed one.
    if (option.get_positional() && !option.nonpositional())
        return option.get_type_name();
    return option.get_name() + (isFlag(option) ? "" : " " + option.get_type_name());
}

std::vector<const CLI::Option*> shownOptions(const CLI::App& app)
{
    std::vector<const CLI::Option*> shown;
    for (const CLI::Option* option : app.get_options())
        if (option != app.get_help_ptr())
            shown.push_back(option);
    return shown;
}

// The first required option of app that was not given, or null.
const CLI::Option* firstMissing(const CLI::App& app)
{
    for (const CLI::Option* option : app.get_options())
        if (option->get_required() && option->count() == 0)
            return option;
    return nullptr;
}

}  // namespace

// The message given to the base class is only a short form; parse builds the full line from the
// fields, because the wording is not known here.
CommandLine::OutOfRange::OutOfRange(const std::string& name, const std::string& value, long long low, long long high)
    : std::runtime_error(name + " is out of range"), name(name), value(value), low(low), high(high)
{}

void CommandLine::prepare(CLI::App& app)
{
    app.set_help_flag("-h,--help", "this help");
    // Without this policy CLI11 refuses a repeated option that takes one value.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // Words no option takes are kept for parse to refuse in the program's own words.
    app.allow_extras(true);
}

CommandLine::Outcome CommandLine::parse(CLI::App& app, int argc, const char* const* argv, Wording wording,
                                        bool keepLeft)
{
    Outcome outcome;
    bool missing = false;
    try {
        // CallForHelp, RequiredError and ArgumentMismatch all derive from ParseError, so their
        // handlers must stand before the general one.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        outcome.help = true;
    } catch (const OutOfRange& refusal) {
        const std::string range = rangeText(refusal.low, refusal.high);
        outcome.error = wording == Wording::Quoted
            ? refusal.name + " needs a whole number " + range + ", got \"" + refusal.value + "\""
            : refusal.name + " needs a whole number in range, got \"" + refusal.value + "\" (" + range + ")";
    } catch (const Refusal& refusal) {
        outcome.error = refusal.what();
    } catch (const CLI::RequiredError&) {
        missing = true;
    } catch (const CLI::ArgumentMismatch& mismatch) {
        // CLI11 names the option before a colon: "--seed: 1 required TEXT missing".
        const std::string said = mismatch.what();
        // Keeps what precedes the colon, here "--seed", giving "--seed needs a value"; without a
        // colon the whole message is kept.
        outcome.error = said.substr(0, said.find(':')) + " needs a value";
    } catch (const CLI::ParseError& error) {
        outcome.error = error.what();
    }
    // Read after a failed parse too, so that help and errors can refer to the subcommand that was
    // typed.
    const std::vector<CLI::App*> given = app.get_subcommands();
    outcome.subcommand = given.empty() ? nullptr : given.front();
    const CLI::App& asked = outcome.subcommand != nullptr ? *outcome.subcommand : app;
    // Worded only now because the handler above runs before the subcommand is known. The general
    // words serve when no option of the asked app turns out to be missing.
    if (missing) {
        // Named as "play needs --blue POLICY", or in the words the option gives for it.
        const CLI::Option* option = firstMissing(asked);
        const std::string what = option == nullptr ? "a required option"
            : option->get_option_text().empty()  ? optionWords(*option)
                                                 : option->get_option_text();
        outcome.error = (outcome.subcommand != nullptr ? outcome.subcommand->get_name() + " " : "") + "needs " + what;
    }
    if (outcome.help || !outcome.error.empty())
        return outcome;
    // Passing true also collects the words left over in subcommands. After help or an error this
    // is not reached and left stays empty.
    outcome.left = app.remaining(true);
    if (!keepLeft && !outcome.left.empty())
        outcome.error = leftError(asked, outcome.left.front(), wording);
    return outcome;
}

bool CommandLine::looksLikeOption(const std::string& word)
{
    // A lone "-" is a value as well, being too short to name an option.
    return word.size() > 1 && word[0] == '-' && (word[1] < '0' || word[1] > '9');
}

std::string CommandLine::leftError(const CLI::App& app, const std::string& word, Wording wording)
{
    if (looksLikeOption(word))
        return wording == Wording::Quoted ? "unknown option \"" + word + "\"" : "unknown option " + word;
    // For an app named play whose positional has the type name POLICY, a surplus word x gives:
    // play takes one POLICY, got "x" as well.
    for (const CLI::Option* option : app.get_options())
        if (option->get_positional() && !option->nonpositional())
            return app.get_name() + " takes one " + option->get_type_name() + ", got \"" + word + "\" as well";
    return "unexpected \"" + word + "\"";
}

long long CommandLine::readNumber(const std::string& name, const std::string& text, long long low, long long high)
{
    // Digits only: no sign, no blank, no base prefix, and no more than a long long holds.
    if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos)
        throw OutOfRange(name, text, low, high);
    // Nineteen digits can still exceed a long long, as 9999999999999999999 does, and strtoll
    // reports that only through errno. It leaves errno alone on success, so an old value must be
    // cleared first.
    errno = 0;
    const long long read = std::strtoll(text.c_str(), nullptr, 10);
    if (errno != 0 || read < low || read > high)
        throw OutOfRange(name, text, low, high);
    return read;
}

std::string CommandLine::rangeText(long long low, long long high)
{
    return "from " + std::to_string(low) + (high == unbounded ? "" : " to " + std::to_string(high));
}

// The first argument is the column already reached by what the caller puts before the text. Words
// are split at spaces only, and one longer than the width stays whole.
std::string CommandLine::wrap(const std::string& text, std::size_t first, std::size_t indent)
{
    std::string wrapped;
    std::size_t column = first;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find(' ', at);
        const std::string word = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        const bool lineStart = wrapped.empty();
        // At column 110 a word of 5 letters still fits, since 110 + 1 + 5 is 116; one of 6 moves
        // to the next line. The very first word is never moved.
        if (!lineStart && column + 1 + word.size() > kWidth) {
            wrapped += "\n" + std::string(indent, ' ');
            column = indent;
        } else if (!lineStart) {
            wrapped += ' ';
            ++column;
        }
        wrapped += word;
        column += word.size();
    }
    return wrapped;
}

std::string CommandLine::usage(const CLI::App& app, const std::string& command, const std::string& lead)
{
    // An option's words are kept on one line: their spaces are units until the line is wrapped.
    const char unit = '\x1f';
    std::string words;
    for (const CLI::Option* option : shownOptions(app)) {
        std::string shown = option->get_required() ? optionWords(*option) : "[" + optionWords(*option) + "]";
        std::replace(shown.begin(), shown.end(), ' ', unit);
        words += (words.empty() ? "" : " ") + shown;
    }
    const std::string start = lead + command + " ";
    // With "usage: play " in front, 12 characters, both the starting column and the indent are 12,
    // which lines later rows up under the first option.
    std::string wrapped = wrap(words, start.size(), start.size());
    std::replace(wrapped.begin(), wrapped.end(), unit, ' ');
    return start + wrapped + "\n";
}

std::string CommandLine::optionLines(const CLI::App& app)
{
    std::string lines;
    for (const CLI::Option* option : shownOptions(app)) {
        // "  --seed N" is 10 characters and gets 14 spaces. Up to 22 characters fit, leaving at
        // least two spaces before the description; the test also keeps the subtraction from going
        // below zero.
        std::string left = "  " + optionWords(*option);
        // A name too long for its column has its description on the next line.
        left += left.size() + 2 > kDescriptionColumn ? "\n" + std::string(kDescriptionColumn, ' ')
                                                      : std::string(kDescriptionColumn - left.size(), ' ');
        lines += left + wrap(option->get_description(), kDescriptionColumn, kDescriptionColumn) + "\n";
    }
    return lines;
}
