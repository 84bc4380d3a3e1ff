/*
 * Turns a subcommand's typed arguments into options, positionals and numbers, and carries its
 * results and errors back out in the user's language and encoding. Typed text stays in the user's
 * encoding until FormulaOfArgument or Utf8OfTyped converts it; messages are built in UTF-8 and
 * converted as they are written. Results go to run.out and problems to run.err. A subcommand
 * parses first, then writes, and ends with FinishOutput, UsageError or PrintHelp, whose return
 * value is the exit status.
 */
#include "common.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "textcodec.h"

namespace zerkon::cli {

namespace {

constexpr char kProgramPrefix[] = "zerkon: ";

// Ignores its arguments, so a message the library would show in a box is dropped; the user learns
// of a failure from ReportCode instead.
void QuietBox(const char *, const char *, int) {}

// Writes UTF-8 text to a stream in the user's encoding.
void WriteUser(std::FILE *stream, std::string_view utf8) {
    const std::string user = text::Convert(utf8, "UTF-8", text::UserEncoding().c_str());
    std::fwrite(user.data(), 1, user.size(), stream);
}

// Control characters of a typed text shown as "?", so that nothing a user
// passed moves the cursor or colours the terminal when it is echoed.
std::string Printable(std::string_view text) {
    // Going byte by byte is enough for UTF-8, because the bytes of a multi-byte character are all
    // 0x80 or above and pass unchanged. The cast to unsigned char keeps it so: as negative chars
    // they would count as below 0x20 and turn into "?".
    std::string shown(text);
    for (char &c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return shown;
}

// "-" and a digit or a point is a negative number, or an attempt at one
// that the subcommand then reports as such; "-inf" is a number too.
bool LooksLikeNumber(const std::string &argument) {
    // The first character is not checked here; ParseArguments asks only about arguments that begin
    // with "-". So -5x becomes a positional and not an unknown option, and a digit cannot serve as
    // an option letter.
    double ignored;
    const char second = argument.size() > 1 ? argument[1] : '\0';
    return (second >= '0' && second <= '9') || second == '.' || ParseNumber(argument, &ignored);
}

// The whole name must match; a shortened one such as --form is not taken for --format.
const OptionDefinition *FindByName(const std::vector<OptionDefinition> &definitions, std::string_view name) {
    for (const OptionDefinition &definition : definitions)
        if (name == definition.name) return &definition;
    return nullptr;
}

// A letter of 0 marks an option that has only its long name, so it is never matched.
const OptionDefinition *FindByLetter(const std::vector<OptionDefinition> &definitions, char letter) {
    for (const OptionDefinition &definition : definitions)
        if (definition.letter != 0 && definition.letter == letter) return &definition;
    return nullptr;
}

// Where in the formula (code page 932) a fatal code lies, as the compiler
// places it: " at byte N (\"text\")", N counted from 1 in the formula as the
// user typed it; empty when the code is not one the compiler places.
std::string PlaceInFormula(const Run &run, std::int32_t code, std::string_view formula) {
    if (!OSTREL_IS_FATAL(code) || formula.empty()) return {};
    // ostrel_compile takes a C string, and a string_view need not end in a null byte.
    const std::string text(formula);
    ostrel_error error{};
    // A code alone says nothing about the place, so the formula is compiled once more just to get
    // the error's offset and length.
    ostrel_formula *compiled = ostrel_compile(text.c_str(), OSTREL_TEXT_CP932, &error);
    // The formula itself compiles, so the code came from something else, such as wrong bounds
    // (101), and there is no place to show. The compiled formula has to be released all the same.
    if (compiled != nullptr) {
        ostrel_free(compiled);
        return {};
    }
    if (error.code != code || error.offset < 0 || error.length <= 0) return {};
    const auto offset = static_cast<std::size_t>(error.offset);
    const auto length = static_cast<std::size_t>(error.length);
    // Written as a subtraction so that the sum of the two cannot wrap round: for 10 bytes, offset
    // 8 and length 3, 3 exceeds the remaining 2 and no place is given.
    if (offset > text.size() || length > text.size() - offset) return {};
    // The compiler counts bytes of code page 932, the user those of the typed text. The part
    // before the error is converted back and measured: one katakana takes 2 bytes in code page 932
    // but 3 in UTF-8, so an error right after it, at offset 2, is reported to a UTF-8 user as byte
    // 4.
    const std::size_t typedOffset = text::ToUser(std::string_view(text).substr(0, offset)).size();
    const std::string excerpt = text::Convert(std::string_view(text).substr(offset, length), "CP932", "UTF-8");
    return std::string(Say(run, " at byte ", " ")) + std::to_string(typedOffset + 1) +
           Say(run, " (\"", " バイト目 (\"") + Printable(excerpt) + "\")";
}

}  // namespace

Language LanguageOfEnvironment() {
    // The first variable that is set and not empty decides alone, in the usual order of
    // precedence: with LC_ALL=C and LANG=ja_JP.UTF-8 the answer is English.
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char *value = std::getenv(variable);
        if (value == nullptr || value[0] == '\0') continue;
        return std::strncmp(value, "ja", 2) == 0 ? Language::Japanese : Language::English;
    }
    return Language::English;
}

std::string FormulaOfArgument(std::string_view typed) { return text::FromUser(typed); }

std::string Utf8OfTyped(std::string_view typed) {
    return text::Convert(typed, text::UserEncoding().c_str(), "UTF-8");
}

// Has to run before the library calls whose boxes are to be dropped.
void SilenceMessageBoxes() { Num_Form_SetMessageBox(QuietBox); }

// The same three classes that zerkon codes prints, as exit statuses: 30 gives kExitWarning, 101
// gives kExitFatal.
ExitStatus StatusOfCode(std::int32_t code) {
    if (code == 0) return kExitSuccess;
    return OSTREL_IS_FATAL(code) ? kExitFatal : kExitWarning;
}

// Builds one line from the parts that are known. With an empty context, code 30 reads "zerkon:
// code 30 (OSTREL_MORE_ROOTS_THAN_ROOM): " and the message, without a place because it is not
// fatal. A code the table lacks leaves just its number.
void ReportCode(const Run &run, std::int32_t code, std::string_view formula, std::string_view context) {
    const char *name = ostrel_code_name(code);
    const char *message = ostrel_code_message(
        code, run.language == Language::Japanese ? OSTREL_LANGUAGE_JAPANESE : OSTREL_LANGUAGE_ENGLISH);
    std::string line = kProgramPrefix;
    line += context;
    line += Say(run, "code ", "エラーコード ");
    line += std::to_string(code);
    if (name != nullptr) line += std::string(" (") + name + ")";
    // The place comes before the meaning, which may end in a full stop.
    line += PlaceInFormula(run, code, formula);
    if (message != nullptr) line += std::string(": ") + message;
    line += "\n";
    WriteUser(run.err, line);
}

void ReportError(const Run &run, std::string_view utf8) {
    WriteUser(run.err, std::string(kProgramPrefix) + Printable(utf8) + "\n");
}

// ---- Numbers ------------------------------------------------------------------

bool ParseNumber(std::string_view text, double *value) {
    const char *first = text.data();
    const char *last = text.data() + text.size();
    bool negative = false;
    // std::from_chars takes a leading minus but no plus, so the sign is read here and applied to
    // the magnitude at the end.
    if (first != last && (*first == '+' || *first == '-')) {
        negative = *first == '-';
        ++first;
    }
    // A second sign, or a blank, is not a number.
    if (first == last || *first == '+' || *first == '-') return false;
    double magnitude = 0.0;
    // Unlike strtod, from_chars ignores the locale, so the decimal point is "." everywhere, and it
    // skips no blanks. The general format takes 1e3 and inf but no hexadecimal.
    const std::from_chars_result read = std::from_chars(first, last, magnitude, std::chars_format::general);
    // The number must fill the whole text, which refuses 5x; 1e999 is refused as out of range. On
    // failure the caller's value is left untouched.
    if (read.ec != std::errc() || read.ptr != last) return false;
    *value = negative ? -magnitude : magnitude;
    return true;
}

// Writes the fewest digits that read back as the same double, so 0.1 stays 0.1. The buffer must
// hold kNumberTextCapacity characters; no null byte is added, so the returned length is the only
// mark of the end.
std::size_t ShortestText(double value, char *text) {
    const std::to_chars_result end = std::to_chars(text, text + kNumberTextCapacity, value);
    return static_cast<std::size_t>(end.ptr - text);
}

std::string ShortestText(double value) {
    char text[kNumberTextCapacity];
    return std::string(text, ShortestText(value, text));
}

// ---- Output -------------------------------------------------------------------

std::string JsonString(std::string_view utf8) {
    std::string quoted = "\"";
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

// JSON has no notation for infinity or NaN, so they become null.
std::string JsonNumber(double value) { return std::isfinite(value) ? ShortestText(value) : "null"; }

bool WriteOut(const Run &run, std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), run.out) == text.size();
}

bool WriteText(const Run &run, std::string_view utf8) {
    return WriteOut(run, text::Convert(utf8, "UTF-8", text::UserEncoding().c_str()));
}

// Has to come last. Output is buffered, so a full disk may show only in the flush, while ferror
// still remembers an earlier write that failed; callers can therefore ignore what WriteOut and
// WriteText return. A failure replaces the given status by kExitFatal.
int FinishOutput(const Run &run, int status) {
    if (std::fflush(run.out) == 0 && !std::ferror(run.out)) return status;
    ReportError(run, std::string(Say(run, "cannot write the output: ", "出力を書き込めません: ")) +
                         std::strerror(errno));
    return kExitFatal;
}

// ---- Command lines ------------------------------------------------------------

bool ParseArguments(const Run &run, const std::vector<std::string> &arguments,
                    const std::vector<OptionDefinition> &definitions, ParsedArguments *parsed, std::string *problem) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        // Positionals are everything after "--", the empty text, a lone "-", anything without a
        // leading "-", and negative numbers.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-' || LooksLikeNumber(argument)) {
            parsed->positionals.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // Help needs no definition of its own, but parsing goes on, so an unknown option after
        // --help is still an error.
        if (argument == "-h" || argument == "--help") {
            parsed->help = true;
            continue;
        }
        const OptionDefinition *definition = nullptr;
        std::string value;
        bool hasInlineValue = false;
        if (argument[1] == '-') {
            // For --format=csv the "=" is at 8, so the name is the 6 characters from 2 and the
            // value starts at 9. The flag tells an empty value, as in --format=, from none at all.
            const std::size_t equals = argument.find('=');
            definition = FindByName(definitions, std::string_view(argument).substr(2, equals == std::string::npos
                                                                               ? std::string::npos
                                                                               : equals - 2));
            if (equals != std::string::npos) {
                value = argument.substr(equals + 1);
                hasInlineValue = true;
            }
        } else if (argument.size() == 2) {
            // A letter stands alone, its value in the next argument; -fcsv finds no definition and
            // is reported as unknown.
            definition = FindByLetter(definitions, argument[1]);
        }
        if (definition == nullptr || (hasInlineValue && !definition->takesValue)) {
            *problem = std::string(Say(run, "unknown option ", "不明なオプション ")) + Utf8OfTyped(argument);
            return false;
        }
        if (definition->takesValue && !hasInlineValue) {
            if (i + 1 >= arguments.size()) {
                *problem = std::string(Say(run, "option --", "オプション --")) + definition->name +
                           Say(run, " needs a value", " には値が必要です");
                return false;
            }
            // The next argument is taken as it stands, even with a leading "-", so a negative
            // number can be an option's value.
            value = arguments[++i];
        }
        // Keeps a pointer into definitions, which must therefore outlive parsed.
        parsed->options.push_back({definition, value});
    }
    return true;
}

// The last occurrence wins: -f csv -f json gives json. Null means the option was not given; the
// pointer leads into parsed and is valid as long as parsed is unchanged.
const std::string *OptionValue(const ParsedArguments &parsed, const char *name) {
    const std::string *value = nullptr;
    for (const ParsedOption &option : parsed.options)
        if (std::strcmp(option.definition->name, name) == 0) value = &option.value;
    return value;
}

bool HasOption(const ParsedArguments &parsed, const char *name) {
    for (const ParsedOption &option : parsed.options)
        if (std::strcmp(option.definition->name, name) == 0) return true;
    return false;
}

bool ParseFormat(const Run &run, const ParsedArguments &parsed, Format *format, std::string *problem) {
    const std::string *value = OptionValue(parsed, "format");
    // A missing option and an explicit "text" are the same; the comparison is exact, so "JSON" is
    // refused.
    if (value == nullptr || *value == "text") {
        *format = Format::Text;
    } else if (*value == "csv") {
        *format = Format::Csv;
    } else if (*value == "json") {
        *format = Format::Json;
    } else {
        *problem = std::string(Say(run, "unknown format ", "不明な出力形式 ")) + Utf8OfTyped(*value) +
                   Say(run, " (text, csv or json)", "（text、csv、json のいずれか）");
        return false;
    }
    return true;
}

bool ParseNumberArgument(const Run &run, const std::string &text, const char *what, double *value,
                         std::string *problem) {
    if (ParseNumber(text, value)) return true;
    *problem = std::string(what) + Say(run, " is not a number: ", " が数値ではありません: ") + Utf8OfTyped(text);
    return false;
}

// Returns the status so that a caller can report and leave in one statement.
int UsageError(const Run &run, std::string_view problem, const char *usage) {
    ReportError(run, problem);
    WriteUser(run.err, std::string(Say(run, "usage: ", "使い方: ")) + usage);
    return kExitUsage;
}

// Help that was asked for is a result: it goes to run.out and ends in success, where UsageError
// writes to run.err.
int PrintHelp(const Run &run, const char *usage, const char *english, const char *japanese) {
    WriteText(run, std::string(Say(run, "usage: ", "使い方: ")) + usage);
    WriteText(run, Say(run, english, japanese));
    return FinishOutput(run, kExitSuccess);
}

}  // namespace zerkon::cli
