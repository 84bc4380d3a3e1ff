// The console programs' screens as the user reads them (UTF-8), built from
// their lines, for comparing whole transcripts.
#pragma once

#include <string>
#include <vector>

namespace zerkon::testing {

// How the programs show clearing and indents: through a pipe form feeds and
// nothing for clearing; on a terminal blanks and the ANSI clear.
enum class Screen { Pipe, Terminal };

inline std::string Indent(Screen screen, int count) {
    return std::string(static_cast<size_t>(count), screen == Screen::Pipe ? '\f' : ' ');
}

inline std::string Clear(Screen screen) {
    return screen == Screen::Pipe ? "" : "\x1b[H\x1b[2J";
}

inline const std::string kDefaultEquation = "x*sin(1/x)+0.1";

// The menu up to the entry point (its three indents), after a clear.
inline std::string Menu(Screen screen, const std::string &equation = kDefaultEquation,
                        const std::string &xlow = "-10", const std::string &xhigh = "10") {
    return Clear(screen) + "\n\n" + Indent(screen, 6) +
           "---------メニュー（１～４の番号を入力）---------\n"
           "\n" +
           Indent(screen, 9) + "１．方程式の入力（ 現在の方程式 ＝ " + equation + " ）\n" +
           Indent(screen, 9) + "２．方程式 " + equation + "=0 を３の条件で実行\n" +
           Indent(screen, 9) + "３．Ｘの上下限の入力（ 現在のＸの下限値 ＝ " + xlow +
           "  上限値 ＝ " + xhigh + " ）\n" + Indent(screen, 9) + "４．終了\n" +
           Indent(screen, 3);
}

// Choice 1 up to the entry of the equation.
inline std::string AskEquation(Screen screen) {
    return Clear(screen) + "方程式を入力して下さい\n" + Indent(screen, 3);
}

// Choice 3 with both bound entries.
inline std::string AskBounds(Screen screen) {
    return Clear(screen) + "xの下限値、上限値の入力\n" + Indent(screen, 3) +
           "xの下限値を入力して下さい　" + Indent(screen, 3) + "xの上限値を入力して下さい　";
}

inline const std::string kPause = "\nEnterキーを押して下さい。\n";

inline std::string RootLines(Screen screen, const std::vector<std::string> &roots) {
    std::string lines = "解の数 ＝ ";
    lines += std::to_string(roots.size());
    lines += "\n";
    for (const std::string &root : roots) lines += Indent(screen, 4) + "Ｘ ＝ " + root + "\n";
    return lines;
}

// The menu's search (from the empty line written before it) and its result
// screen with the roots, up to the pause.
inline std::string MenuResult(Screen screen, int returnCode, const std::string &equation,
                              const std::vector<std::string> &roots) {
    std::string text = "\n";
    text += Clear(screen);
    text += "復帰コード＝ ";
    text += std::to_string(returnCode);
    text += "\n\n方程式 ＝ " + equation + " の解\n";
    text += RootLines(screen, roots);
    if (roots.empty())
        text += "解の数が０です。Ｘの上下限値を調節するか方程式に解が存在するかどうか調べて下さい。\n";
    return text + kPause;
}

inline const std::string kErrorLine =
    "何らかの誤りがあります。zerkon.chm（ヘルプファイル）のリターンコードを参照して下さい。\n";

// The menu's search and its result screen for a fatal code.
inline std::string MenuError(Screen screen, int returnCode) {
    // Appended piece by piece: GCC 12 at -O3 reports a false -Wrestrict in
    // operator+(const char *, std::string &&).
    std::string screenText = "\n";
    screenText += Clear(screen);
    screenText += "復帰コード＝ ";
    screenText += std::to_string(returnCode);
    screenText += "\n\n";
    screenText += kErrorLine;
    screenText += kPause;
    return screenText;
}

}  // namespace zerkon::testing
