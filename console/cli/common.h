// What the subcommands of zerkon share: the run's streams and language, the
// exit statuses, the output formats, the reading of numbers and options, the
// shortest text of a double, and the report of a library code.
//
// zerkon sees the library only through lib/ostrel.h. It installs a message
// box handler that shows nothing, so no call ever waits for a user; every
// code is reported here, on standard error, in the user's language.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "ostrel.h"

namespace zerkon::cli {

// The exit statuses, from the best case to the worst.
enum ExitStatus : int {
    kExitSuccess = 0,  // done; every code was 0
    kExitWarning = 1,  // done, with a warning code (1 to 99) on the way
    kExitUsage = 2,    // the command line (or a line of input) was not understood
    kExitFatal = 3,    // a fatal code (100 or more), or the output could not be written
};

enum class Language { Japanese, English };

enum class Format { Text, Csv, Json };

// One run of the program: where it writes and in which language it speaks.
struct Run {
    std::FILE *in;
    std::FILE *out;
    std::FILE *err;
    Language language;
};

// The language of messages: Japanese when the locale's name, from LC_ALL,
// LC_MESSAGES or LANG (the first that is set), starts with "ja"; English
// otherwise.
Language LanguageOfEnvironment();

// The code page 932 form of a formula typed in the user's encoding.
std::string FormulaOfArgument(std::string_view typed);

// Text typed in the user's encoding as UTF-8, for a message that quotes it.
std::string Utf8OfTyped(std::string_view typed);

// Makes every message box of the library silent (the program reports the
// codes itself) and returns nothing; call once before the first search.
void SilenceMessageBoxes();

// The exit status a library code calls for.
ExitStatus StatusOfCode(std::int32_t code);

// Writes "zerkon: ", the context (UTF-8, may be empty; "line 3: ") and the
// code with its name and message in the run's language to standard error.
// The formula (code page 932) is where the position of a fault would be
// shown once the library reports one.
void ReportCode(const Run &run, std::int32_t code, std::string_view formula, std::string_view context = {});

// Writes "zerkon: " and a message (UTF-8; converted to the user's
// encoding) to standard error.
void ReportError(const Run &run, std::string_view utf8);

// Picks the English or the Japanese text (both UTF-8).
inline const char *Say(const Run &run, const char *english, const char *japanese) {
    return run.language == Language::Japanese ? japanese : english;
}

// ---- Numbers ------------------------------------------------------------------

// Reads a whole argument or field as a double: an optional sign, then a
// decimal or an exponent notation, "inf" or "nan"; in the C notation
// whatever the locale. False for anything else, and for a finite text too
// large for a double.
bool ParseNumber(std::string_view text, double *value);

// Room for the shortest text of any double.
constexpr std::size_t kNumberTextCapacity = 32;

// Writes the shortest text that reads back (strtod) as the same double;
// returns its length. "inf", "-inf", "nan" for the values without digits.
std::size_t ShortestText(double value, char *text);
std::string ShortestText(double value);

// ---- Output -------------------------------------------------------------------

// A JSON string literal of UTF-8 text, quotes included.
std::string JsonString(std::string_view utf8);

// A number for JSON: its shortest text, or null where JSON has no number.
std::string JsonNumber(double value);

// Writes bytes to the run's output as they are (numbers, JSON, which is
// UTF-8 whatever the locale); false when they could not be written.
bool WriteOut(const Run &run, std::string_view text);

// Writes UTF-8 text to the run's output in the user's encoding.
bool WriteText(const Run &run, std::string_view utf8);

// Flushes the output; on failure reports it and gives kExitFatal, else
// `status`.
int FinishOutput(const Run &run, int status);

// ---- Command lines ------------------------------------------------------------

// An option a subcommand accepts: "--name", its one-letter form (0 for
// none) and whether it takes a value ("--name VALUE" or "--name=VALUE").
struct OptionDefinition {
    const char *name;
    char letter;
    bool takesValue;
};

struct ParsedOption {
    const OptionDefinition *definition;
    std::string value;
};

struct ParsedArguments {
    std::vector<ParsedOption> options;
    std::vector<std::string> positionals;
    bool help = false;
};

// Splits arguments into options and positionals. "--" ends the options; an
// argument that starts with "-" and a digit or a point, or reads as a
// number, is a positional (a negative bound). -h and --help are always
// known. False, with the reason
// in *problem (UTF-8, in the run's language), for an unknown option or a
// missing value.
bool ParseArguments(const Run &run, const std::vector<std::string> &arguments,
                    const std::vector<OptionDefinition> &definitions, ParsedArguments *parsed,
                    std::string *problem);

// The value of the last occurrence of an option, or nullptr.
const std::string *OptionValue(const ParsedArguments &parsed, const char *name);
bool HasOption(const ParsedArguments &parsed, const char *name);

// Reads the --format value; false with *problem for an unknown one.
bool ParseFormat(const Run &run, const ParsedArguments &parsed, Format *format, std::string *problem);

// Reads a numeric argument named `what` (for the message); false with
// *problem when it is not a number.
bool ParseNumberArgument(const Run &run, const std::string &text, const char *what, double *value,
                         std::string *problem);

// Writes "zerkon: " and the problem, then "usage: " and the usage lines,
// to standard error, and gives kExitUsage.
int UsageError(const Run &run, std::string_view problem, const char *usage);

// Writes "usage: " and the usage lines, then the help text in the run's
// language (both UTF-8), to the output, and gives the exit status.
int PrintHelp(const Run &run, const char *usage, const char *english, const char *japanese);

}  // namespace zerkon::cli
