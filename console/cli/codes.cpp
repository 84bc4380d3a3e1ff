// zerkon codes: the meaning of one return code, or of every code, from the
// library's table of codes.
#include <cstdint>
#include <string>
#include <vector>

#include "common.h"
#include "subcommands.h"

namespace zerkon::cli {

namespace {

// The long name, the letter and whether a value follows: -f csv, --format csv and --format=csv
// mean the same to ParseArguments.
const std::vector<OptionDefinition> kOptions = {
    {"format", 'f', true},
};

// Codes the library's table may hold; more than it has ever had.
constexpr std::int32_t kMostCodes = 256;

// The strings belong to the library's table and are only borrowed here. They may be null, so they
// go through OrEmpty before they become part of a std::string.
struct CodeEntry {
    std::int32_t code;
    const char *name;
    const char *japanese;
    const char *english;
};

CodeEntry EntryOf(std::int32_t code) {
    return {code, ostrel_code_name(code), ostrel_code_message(code, OSTREL_LANGUAGE_JAPANESE),
            ostrel_code_message(code, OSTREL_LANGUAGE_ENGLISH)};
}

std::vector<CodeEntry> AllEntries() {
    std::int32_t codes[kMostCodes];
    const std::int32_t count = ostrel_codes(codes, kMostCodes);
    std::vector<CodeEntry> entries;
    // ostrel_codes returns how many codes exist, which can exceed what it wrote, so the loop stops
    // at the array's end as well.
    for (std::int32_t i = 0; i < count && i < kMostCodes; ++i) entries.push_back(EntryOf(codes[i]));
    return entries;
}

const char *ClassOf(std::int32_t code) {
    // 0 is set apart first, because OSTREL_IS_FATAL only separates the fatal codes from the rest
    // and would leave success among the warnings.
    if (code == 0) return "success";
    return OSTREL_IS_FATAL(code) ? "fatal" : "warning";
}

std::string OrEmpty(const char *text) { return text != nullptr ? text : ""; }

std::string MessageIn(const Run &run, const CodeEntry &entry) {
    return OrEmpty(run.language == Language::Japanese ? entry.japanese : entry.english);
}

// A field of CSV: quoted, with its quotes doubled.
std::string CsvField(const std::string &text) {
    // The quote is the one character that has to change inside a quoted field: a"b becomes "a""b",
    // while commas stay as they are.
    std::string quoted = "\"";
    for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::string AsText(const Run &run, const std::vector<CodeEntry> &entries) {
    std::string text;
    for (const CodeEntry &e : entries) {
        char head[96];
        // The name column is 27 wide, the length of OSTREL_MORE_ROOTS_THAN_ROOM; a longer name
        // would push the rest of its row to the right. The message is added outside head, so its
        // length is not bound by the 96 bytes.
        std::snprintf(head, sizeof head, "%3d  %-27s %-8s ", static_cast<int>(e.code), OrEmpty(e.name).c_str(),
                      ClassOf(e.code));
        text += head + MessageIn(run, e) + "\n";
    }
    return text;
}

std::string AsCsv(const Run &run, const std::vector<CodeEntry> &entries) {
    std::string text = "code,name,class,message\n";
    // The message alone is quoted, since messages can contain commas; the number, the name and the
    // class do not.
    for (const CodeEntry &e : entries)
        text += std::to_string(e.code) + "," + OrEmpty(e.name) + "," + ClassOf(e.code) + "," +
                CsvField(MessageIn(run, e)) + "\n";
    return text;
}

// Carries both messages whatever the run's language, unlike the text and CSV forms, which pick one
// through MessageIn.
std::string AsJson(const CodeEntry &e) {
    return "{\"code\":" + std::to_string(e.code) + ",\"name\":" + JsonString(OrEmpty(e.name)) +
           ",\"class\":\"" + ClassOf(e.code) + "\",\"japanese\":" + JsonString(OrEmpty(e.japanese)) +
           ",\"english\":" + JsonString(OrEmpty(e.english)) + "}";
}

std::string AsJson(const std::vector<CodeEntry> &entries) {
    std::string text = "[";
    // The comma goes before each entry but the first, so none trails the last, and an empty list
    // still gives a valid array.
    for (std::size_t i = 0; i < entries.size(); ++i) text += (i > 0 ? ",\n" : "\n") + AsJson(entries[i]);
    return text + "\n]\n";
}

// Reads the text as a number and accepts it when it is whole: 30.0 and 3e1 both give 30, while
// 30.5 differs from its cast, 30, and is refused.
bool ParseCode(const std::string &text, std::int32_t *code) {
    double value;
    if (!ParseNumber(text, &value) || value != static_cast<double>(static_cast<std::int32_t>(value)) ||
        value < -32768.0 || value > 32767.0)
        return false;
    *code = static_cast<std::int32_t>(value);
    return true;
}

}  // namespace

const char *CodesUsage(const Run &run) {
    return Say(run, "zerkon codes [--format text|csv|json] [CODE]\n",
               "zerkon codes [--format text|csv|json] [コード]\n");
}

int RunCodes(const Run &run, const Arguments &arguments) {
    ParsedArguments parsed;
    std::string problem;
    if (!ParseArguments(run, arguments, kOptions, &parsed, &problem)) return UsageError(run, problem, CodesUsage(run));
    if (parsed.help) {
        return PrintHelp(run, CodesUsage(run),
                         "Prints the return code CODE of the library, or every code: its number,\n"
                         "name, class (success, warning or fatal) and message.\n"
                         "  --format F  text (the default), csv or json (both languages)\n",
                         "ライブラリの戻りコード（省略時はすべてのコード）の番号、名前、\n"
                         "種別（success、warning、fatal）、メッセージを表示します。\n"
                         "  --format F  text（既定）、csv、json（両方の言語）\n");
    }
    Format format;
    if (!ParseFormat(run, parsed, &format, &problem)) return UsageError(run, problem, CodesUsage(run));
    if (parsed.positionals.size() > 1) {
        problem = std::string(Say(run, "unexpected argument ", "余分な引数: ")) + Utf8OfTyped(parsed.positionals[1]);
        return UsageError(run, problem, CodesUsage(run));
    }

    std::vector<CodeEntry> entries;
    if (parsed.positionals.empty()) {
        entries = AllEntries();
    } else {
        std::int32_t code = 0;
        // A text that is no whole number and a number without a row, such as 23, end in the same
        // message.
        if (!ParseCode(parsed.positionals[0], &code) || ostrel_code_name(code) == nullptr) {
            problem = Utf8OfTyped(parsed.positionals[0]) +
                      Say(run, " is not a return code of the library", " はライブラリの戻りコードではありません");
            return UsageError(run, problem, CodesUsage(run));
        }
        entries.push_back(EntryOf(code));
    }

    switch (format) {
    case Format::Text:
        WriteText(run, AsText(run, entries));
        break;
    case Format::Csv:
        WriteText(run, AsCsv(run, entries));
        break;
    case Format::Json:
        // JSON goes out as the UTF-8 it was built in, where text and CSV are converted to the
        // user's encoding. One requested code gives a single object, the whole list an array.
        WriteOut(run, parsed.positionals.empty() ? AsJson(entries) : AsJson(entries[0]) + "\n");
        break;
    }
    return FinishOutput(run, kExitSuccess);
}

}  // namespace zerkon::cli
