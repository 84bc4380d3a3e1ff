// zerkon plot: the plot of the windowed solver's plot form, written to an
// SVG or PNG file by the plot library's own call.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common.h"
#include "plot.h"
#include "subcommands.h"

#include <QtGlobal>

namespace zerkon::cli {

namespace {

// Qt's own notes (a missing runtime folder, fonts) are not the program's
// messages: standard error carries only what zerkon reports.
void DropQtNotes(QtMsgType type, const QMessageLogContext &, const QString &text) {
    // A fatal note is the one kind still shown, under the program's own prefix. The abort then
    // ends the process inside the handler, so RunPlot gives no exit status in that case.
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "zerkon: %s\n", text.toLocal8Bit().constData());
        std::abort();
    }
}

// RunPlot asks for the values by the long names, so a name changed here must change in its
// OptionValue calls too.
const std::vector<OptionDefinition> kOptions = {
    {"output", 'o', true},
    {"size", 's', true},
};

// The picture's default size and the limits of --size, in pixels.
constexpr int kDefaultWidth = 800;
// The help text of RunPlot spells the default out as 800x500 in both languages; change them
// together.
constexpr int kDefaultHeight = 500;
// Both limits are inclusive and hold for width and height alike. The help and the error message of
// RunPlot repeat them as plain numbers.
constexpr int kSmallestSide = 100;
constexpr int kLargestSide = 8000;

// Only text is lowered before the comparison, so suffix must be given in lower case. A name that
// is nothing but the suffix is refused: ".svg" fails, "a.SVG" passes. The length check also keeps
// the index below from wrapping around.
bool EndsWithNoCase(const std::string &text, const char *suffix) {
    const std::string tail(suffix);
    if (text.size() <= tail.size()) return false;
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which bytes of a non-ASCII name can be where char is signed.
    for (std::size_t i = 0; i < tail.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - tail.size() + i])) != tail[i]) return false;
    return true;
}

// Reads "WxH" with both sides whole numbers within the limits.
bool ParseSize(const std::string &text, int *width, int *height) {
    int w = 0, h = 0;
    char end = 0;
    // The trailing %c catches leftovers: "800x500" converts two items and passes, "800x500px"
    // converts three and "800" only one. The width of 5 keeps a long row of digits from
    // overflowing an int; "123456x500" stops at the 6, where an x is expected.
    if (std::sscanf(text.c_str(), "%5dx%5d%c", &w, &h, &end) != 2) return false;
    // The results are stored only after both sides pass, so on failure the caller's values stay as
    // they were.
    if (w < kSmallestSide || w > kLargestSide || h < kSmallestSide || h > kLargestSide) return false;
    *width = w;
    *height = h;
    return true;
}

}  // namespace

const char *PlotUsage(const Run &run) {
    return Say(run, "zerkon plot -o FILE.svg|FILE.png [--size WxH] [--] FORMULA LOW HIGH\n",
               "zerkon plot -o ファイル.svg|ファイル.png [--size 幅x高さ] [--] 数式 下限 上限\n");
}

// Every check of the arguments comes before RenderPlotFile is called, and each one that fails
// leaves through UsageError with the synopsis. After that, the outcome's code and its written flag
// decide the exit status.
int RunPlot(const Run &run, const Arguments &arguments) {
    ParsedArguments parsed;
    std::string problem;
    if (!ParseArguments(run, arguments, kOptions, &parsed, &problem)) return UsageError(run, problem, PlotUsage(run));
    // Help is answered before the checks for -o and the arguments, so --help works without them.
    if (parsed.help) {
        return PrintHelp(run, PlotUsage(run),
                         "Writes the plot of FORMULA (y = z = 0) for x from LOW to HIGH, as the windowed\n"
                         "solver's plot form shows it, to FILE: SVG or PNG by its name.\n"
                         "  -o, --output FILE  the file to write (.svg or .png)\n"
                         "  --size WxH         its size in pixels (800x500 unless given; 100 to 8000)\n",
                         "数式（y = z = 0）の x が下限から上限までのグラフを、ウィンドウ版のグラフ画面と\n"
                         "同じ姿でファイルに書きます。名前が .svg なら SVG、.png なら PNG です。\n"
                         "  -o, --output ファイル  書き出すファイル（.svg または .png）\n"
                         "  --size 幅x高さ         大きさ（ピクセル、省略時 800x500、100 から 8000）\n");
    }
    const std::string *output = OptionValue(parsed, "output");
    if (output == nullptr)
        return UsageError(run, Say(run, "missing option -o FILE", "オプション -o ファイル がありません"),
                          PlotUsage(run));
    if (!EndsWithNoCase(*output, ".svg") && !EndsWithNoCase(*output, ".png"))
        return UsageError(run,
                          Utf8OfTyped(*output) + Say(run, ": the name must end in .svg or .png",
                                                     ": 名前は .svg か .png で終わらなければなりません"),
                          PlotUsage(run));
    // These stand when --size is absent, since ParseSize is then not called.
    int width = kDefaultWidth, height = kDefaultHeight;
    const std::string *size = OptionValue(parsed, "size");
    if (size != nullptr && !ParseSize(*size, &width, &height))
        return UsageError(run,
                          std::string(Say(run, "--size is not WxH within 100 to 8000: ",
                                          "--size が 100 から 8000 の 幅x高さ ではありません: ")) +
                              Utf8OfTyped(*size),
                          PlotUsage(run));
    if (parsed.positionals.size() != 3) {
        // The number of arguments given is the index of the first one missing: with only a
        // formula, names[1] gives LOW. With too many, positionals[3] is the first one left over.
        const char *names[] = {"FORMULA", "LOW", "HIGH"};
        problem = parsed.positionals.size() < 3
                      ? std::string(Say(run, "missing argument ", "引数が足りません: ")) +
                            names[parsed.positionals.size()]
                      : std::string(Say(run, "unexpected argument ", "余分な引数: ")) +
                            Utf8OfTyped(parsed.positionals[3]);
        return UsageError(run, problem, PlotUsage(run));
    }
    double xlow = 0.0, xhigh = 0.0;
    if (!ParseNumberArgument(run, parsed.positionals[1], "LOW", &xlow, &problem) ||
        !ParseNumberArgument(run, parsed.positionals[2], "HIGH", &xhigh, &problem))
        return UsageError(run, problem, PlotUsage(run));

    const std::string formula = FormulaOfArgument(parsed.positionals[0]);
    // Installed before the rendering so that Qt's notes from it pass through the filter. The
    // handler holds for the whole process, and RunPlot does not put the former one back.
    qInstallMessageHandler(DropQtNotes);
    // The plot code reaches the library through these functions; they are matched by position, so
    // their order matters.
    const plot::LibraryEntries entries{Num_Form_Calc, BrentAll, Brent, ostrel_compile, ostrel_free, ostrel_eval_array};
    const plot::RenderOutcome outcome =
        plot::RenderPlotFile(entries, formula, xlow, xhigh, *output, QSize(width, height));
    // Tested before written, so a fatal code is reported as itself and not as a file that cannot
    // be written.
    if (OSTREL_IS_FATAL(outcome.code)) {
        ReportCode(run, outcome.code, formula);
        return kExitFatal;
    }
    // A failed write ends with the fatal status even if the code is 0 or a warning; the warning is
    // then not reported.
    if (!outcome.written) {
        ReportError(run, Utf8OfTyped(*output) + Say(run, ": cannot be written", ": 書き込めません"));
        return kExitFatal;
    }
    // A warning is reported although the file has been written, and StatusOfCode carries it into
    // the exit status.
    if (outcome.code != 0) ReportCode(run, outcome.code, formula);
    return StatusOfCode(outcome.code);
}

}  // namespace zerkon::cli
