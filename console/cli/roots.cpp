// zerkon roots: every root of FORMULA = 0 for x in [LOW, HIGH], from the
// all-roots search (BrentAll) or, with --scan, from the Brent scan
// (Brent).
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common.h"
#include "subcommands.h"

namespace zerkon::cli {

namespace {

// Roots the first all-roots search has room for; when more exist, the
// search runs again with room for all of them.
constexpr std::int32_t kFirstRoom = 256;
// Room the Brent scan is given, as the console programs give it (it
// stores at most 10).
constexpr int kScanRoom = 12;
// Bounds the copy out of the scan's array, so it must not exceed kScanRoom.
constexpr std::int32_t kScanMostRoots = 10;

// KindOf names a root with this flag "crossing" and one with any other value "touching".
constexpr std::int32_t kCrossingFlag = 1;

// The result of either search, in one shape for the three formatters. When flags is not empty,
// flags[i] belongs to roots[i] and both have the same length. After a fatal code there are no
// roots.
struct Found {
    std::int32_t code = 0;
    std::vector<double> roots;
    std::vector<std::int32_t> flags;  // empty for the Brent scan
    std::optional<std::int32_t> evaluations;  // none from the Brent scan
};

// The formula is kept twice: the typed form goes into the JSON output, the converted one to the
// searches and to ReportCode. y and z stay 0 unless their options are given.
struct Problem {
    std::string typedFormula;  // as the user typed it
    std::string formula;       // code page 932
    double xlow = 0.0;
    double xhigh = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// A letter of 0 marks an option without a short form. RunRoots looks the options up by their long
// names.
const std::vector<OptionDefinition> kOptions = {
    {"scan", 0, false},
    {"format", 'f', true},
    {"y", 'y', true},
    {"z", 'z', true},
};


// Searches with room for kFirstRoom roots and repeats with a larger room while the library counts
// more than fit. With 300 roots the first pass has room for 256 and the second for 300. A fatal
// code ends the loop at once.
Found SearchAll(const Problem &p) {
    Found found;
    std::int32_t room = kFirstRoom;
    for (;;) {
        std::int32_t count = 0;
        // BrentAll is told it may fill room elements of both arrays, so both are sized to room
        // before each pass; assign also clears what an earlier pass left.
        found.roots.assign(static_cast<std::size_t>(room), 0.0);
        found.flags.assign(static_cast<std::size_t>(room), 0);
        found.code = BrentAll(p.formula.c_str(), p.xlow, p.xhigh, p.y, p.z, room, &count, found.roots.data(),
                              found.flags.data());
        // Read after each pass, so a repeated search replaces the figure of the one before.
        found.evaluations = ostrel_brent_all_evaluations();
        // More roots than room: once more with room for every one. A search
        // cut short by its budget (OSTREL_BUDGET_REACHED) may also have found
        // more roots than room; its warning comes before the other.
        if (!OSTREL_IS_FATAL(found.code) && count > room) {
            room = count;
            continue;
        }
        // Cuts the arrays from room down to the roots found, or to none after a fatal code. The
        // lower bound of the clamp matters because a negative count would turn into a huge size.
        const std::size_t kept = OSTREL_IS_FATAL(found.code)
                                     ? 0
                                     : static_cast<std::size_t>(std::clamp<std::int32_t>(count, 0, room));
        found.roots.resize(kept);
        found.flags.resize(kept);
        return found;
    }
}

// Leaves flags empty and evaluations unset; the formatters take these as "no kinds" and "not
// known".
Found SearchByScan(const Problem &p) {
    Found found;
    double roots[kScanRoom] = {};
    std::int32_t count = 0;
    // The Brent scan does not report its evaluations.
    found.code = Brent(p.formula.c_str(), p.xlow, p.xhigh, p.y, p.z, &count, roots);
    // After a fatal code the array is not read, and roots stays empty. Otherwise the clamp keeps
    // the copy inside the array whatever the count says.
    if (!OSTREL_IS_FATAL(found.code))
        found.roots.assign(roots, roots + std::clamp<std::int32_t>(count, 0, kScanMostRoots));
    return found;
}

// i must be an index into roots. For the scan the kind is an empty string, which AsCsv writes as
// an empty field.
const char *KindOf(const Found &found, std::size_t i) {
    if (found.flags.empty()) return "";
    return found.flags[i] == kCrossingFlag ? "crossing" : "touching";
}

std::string AsText(const Found &found) {
    std::string text;
    for (std::size_t i = 0; i < found.roots.size(); ++i) {
        text += ShortestText(found.roots[i]);
        // Without flags the line is the number alone, with no blank after it.
        if (!found.flags.empty()) text += std::string(" ") + KindOf(found, i);
        text += '\n';
    }
    return text;
}

// The header comes even without roots, and a row from the scan keeps its comma with nothing after
// it, so there are two columns either way.
std::string AsCsv(const Found &found) {
    std::string text = "x,kind\n";
    for (std::size_t i = 0; i < found.roots.size(); ++i)
        text += ShortestText(found.roots[i]) + "," + KindOf(found, i) + "\n";
    return text;
}

// Builds one object on one line. It also serves a fatal code: "code" then carries it, "count" is 0
// and "roots" is an empty array.
std::string AsJson(const Problem &p, const Found &found, bool scan) {
    std::string text = "{\"formula\":" + JsonString(Utf8OfTyped(p.typedFormula));
    text += ",\"low\":" + JsonNumber(p.xlow) + ",\"high\":" + JsonNumber(p.xhigh);
    text += ",\"y\":" + JsonNumber(p.y) + ",\"z\":" + JsonNumber(p.z);
    text += std::string(",\"search\":\"") + (scan ? "scan" : "all") + "\"";
    text += ",\"code\":" + std::to_string(found.code);
    text += ",\"count\":" + std::to_string(found.roots.size());
    text += ",\"roots\":[";
    for (std::size_t i = 0; i < found.roots.size(); ++i) {
        if (i > 0) text += ',';
        text += "{\"x\":" + JsonNumber(found.roots[i]) + ",\"kind\":";
        // null says that the search gives no kinds, unlike an empty string, which would look like
        // a kind.
        text += found.flags.empty() ? std::string("null") : JsonString(KindOf(found, i));
        text += '}';
    }
    text += "],\"evaluations\":";
    text += found.evaluations ? std::to_string(*found.evaluations) : std::string("null");
    text += "}\n";
    return text;
}

}  // namespace

const char *RootsUsage(const Run &run) {
    return Say(run, "zerkon roots [--scan] [-y Y] [-z Z] [--format text|csv|json] [--] FORMULA LOW HIGH\n",
               "zerkon roots [--scan] [-y Y] [-z Z] [--format text|csv|json] [--] 数式 下限 上限\n");
}

// Checks the arguments first, then runs one of the two searches, writes the result and reports the
// code. No search starts while there is a usage error.
int RunRoots(const Run &run, const Arguments &arguments) {
    ParsedArguments parsed;
    std::string problem;
    if (!ParseArguments(run, arguments, kOptions, &parsed, &problem)) return UsageError(run, problem, RootsUsage(run));
    if (parsed.help) {
        return PrintHelp(run, RootsUsage(run),
                         "Prints every root of FORMULA = 0 for x from LOW to HIGH, one a line:\n"
                         "the shortest text that reads back as the same number, then its kind\n"
                         "(crossing: the formula changes sign; touching: it touches 0).\n"
                         "  --scan      the Brent scan instead (at most 10 roots, no kinds)\n"
                         "  -y Y, -z Z  the values of y and z (0 unless given)\n"
                         "  --format F  text (the default), csv or json\n",
                         "数式 = 0 の x が下限から上限までの解をすべて、1 行に 1 つずつ表示します:\n"
                         "同じ数値に読み戻せる最短の表記と、その種類（crossing: 符号が変わる、\n"
                         "touching: 0 に接する）。\n"
                         "  --scan      Brent の走査で探します（解は 10 個まで、種類なし）\n"
                         "  -y Y, -z Z  y と z の値（省略時は 0）\n"
                         "  --format F  text（既定）、csv、json\n");
    }
    // Holds no value until ParseFormat succeeds, so nothing may read it before the return on
    // failure.
    Format format;
    if (!ParseFormat(run, parsed, &format, &problem)) return UsageError(run, problem, RootsUsage(run));
    if (parsed.positionals.size() < 3) {
        // The number of arguments given is the index of the first one missing: two given means
        // HIGH.
        const char *missing[] = {"FORMULA", "LOW", "HIGH"};
        problem = std::string(Say(run, "missing argument ", "引数が足りません: ")) +
                  missing[parsed.positionals.size()];
        return UsageError(run, problem, RootsUsage(run));
    }
    if (parsed.positionals.size() > 3) {
        problem = std::string(Say(run, "unexpected argument ", "余分な引数: ")) + Utf8OfTyped(parsed.positionals[3]);
        return UsageError(run, problem, RootsUsage(run));
    }

    Problem p;
    p.typedFormula = parsed.positionals[0];
    p.formula = FormulaOfArgument(p.typedFormula);
    const std::string *y = OptionValue(parsed, "y");
    const std::string *z = OptionValue(parsed, "z");
    // The chain stops at the first failure, so later numbers are not read. The null tests must
    // stay in front of *y and *z, which exist only if the option was given.
    if (!ParseNumberArgument(run, parsed.positionals[1], "LOW", &p.xlow, &problem) ||
        !ParseNumberArgument(run, parsed.positionals[2], "HIGH", &p.xhigh, &problem) ||
        (y != nullptr && !ParseNumberArgument(run, *y, "-y", &p.y, &problem)) ||
        (z != nullptr && !ParseNumberArgument(run, *z, "-z", &p.z, &problem)))
        return UsageError(run, problem, RootsUsage(run));

    const bool scan = HasOption(parsed, "scan");
    const Found found = scan ? SearchByScan(p) : SearchAll(p);
    const bool fatal = OSTREL_IS_FATAL(found.code);
    // JSON is written even after a fatal code, so a script still gets an object with the code in
    // it. Text and CSV then write nothing, not even the CSV header.
    if (format == Format::Json) {
        WriteOut(run, AsJson(p, found, scan));
    } else if (!fatal) {
        WriteOut(run, format == Format::Csv ? AsCsv(found) : AsText(found));
    }
    // A warning is reported in addition to the roots already written, not in place of them.
    if (found.code != 0) ReportCode(run, found.code, p.formula);
    return FinishOutput(run, StatusOfCode(found.code));
}

}  // namespace zerkon::cli
