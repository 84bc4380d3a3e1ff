// zerkon: the system's jobs as a command for scripts. The subcommand names
// the job; its output goes to standard output in the chosen format, its
// messages to standard error in the user's language, and the exit status
// tells success (0), a warning (1), bad usage (2) and a fatal code (3).
#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include "common.h"
#include "subcommands.h"

#ifndef ZERKON_VERSION
#define ZERKON_VERSION "0"
#endif

namespace zerkon::cli {
namespace {

struct Subcommand {
    const char *name;
    int (*run)(const Run &, const Arguments &);
    const char *(*usage)(const Run &);
};

constexpr Subcommand kSubcommands[] = {
    {"roots", RunRoots, RootsUsage},
    {"eval", RunEval, EvalUsage},
#ifdef ZERKON_CLI_PLOT
    {"plot", RunPlot, PlotUsage},
#endif
    {"codes", RunCodes, CodesUsage},
};

std::string Usage(const Run &run) {
    std::string text = Say(run, "zerkon SUBCOMMAND [OPTION]... ARGUMENT...\n",
                           "zerkon サブコマンド [オプション]... 引数...\n");
    for (const Subcommand &subcommand : kSubcommands) text += std::string("  ") + subcommand.usage(run);
    text += Say(run, "  zerkon --help | --version\n", "  zerkon --help | --version\n");
    return text;
}

std::string Help(const Run &run) {
    return Usage(run) +
           Say(run,
               "\nSolves FORMULA = 0 for x, evaluates FORMULA, and explains the library's codes.\n"
               "FORMULA is in x, y and z; a FORMULA that starts with \"-\" follows \"--\".\n"
               "Output goes to standard output (--format text, csv or json), messages to\n"
               "standard error. Exit status: 0 success, 1 a warning code, 2 bad usage,\n"
               "3 a fatal code (or the output could not be written).\n"
               "\"zerkon SUBCOMMAND --help\" tells more of each; see also zerkon(1).\n",
               "\n数式 = 0 を x について解き、数式の値を求め、ライブラリのコードを説明します。\n"
               "数式には x、y、z を使えます。\"-\" で始まる数式は \"--\" の後に置きます。\n"
               "結果は標準出力へ（--format text、csv、json）、メッセージは標準エラーへ出ます。\n"
               "終了ステータス: 0 成功、1 警告コード、2 使い方の誤り、3 致命的なコード\n"
               "（または出力を書き込めなかった）。\n"
               "各サブコマンドの詳細は \"zerkon サブコマンド --help\"、または zerkon(1) を参照。\n");
}

int Main(int argc, char **argv) {
    const Run run{stdin, stdout, stderr, LanguageOfEnvironment()};
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (arguments.empty())
        return UsageError(run, Say(run, "missing subcommand", "サブコマンドがありません"), Usage(run).c_str());
    const std::string &first = arguments[0];
    if (first == "-h" || first == "--help") {
        WriteText(run, std::string(Say(run, "usage: ", "使い方: ")) + Help(run));
        return FinishOutput(run, kExitSuccess);
    }
    if (first == "-V" || first == "--version") {
        WriteOut(run, "zerkon " ZERKON_VERSION "\n");
        return FinishOutput(run, kExitSuccess);
    }
    for (const Subcommand &subcommand : kSubcommands) {
        if (first != subcommand.name) continue;
        SilenceMessageBoxes();
        return subcommand.run(run, Arguments(arguments.begin() + 1, arguments.end()));
    }
    const std::string problem = std::string(Say(run, "unknown subcommand ", "不明なサブコマンド ")) +
                                Utf8OfTyped(first);
    return UsageError(run, problem, Usage(run).c_str());
}

}  // namespace
}  // namespace zerkon::cli

int main(int argc, char **argv) {
    // The user's locale tells the encoding of text; numbers keep the C
    // notation, which the library's reading of a formula relies on.
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    return zerkon::cli::Main(argc, argv);
}
