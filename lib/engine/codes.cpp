// The table of return codes and the exported queries over it. Each row's
// UTF-8 Japanese column reads as its code page 932 message without the two
// blanks; a test converts the one into the other.
#include "engine/codes.h"

#include <cstddef>

namespace ostrel::engine {

namespace {

// A row starts with the code and its name, spelled once.
#define ROW(name) name, #name

// Columns: code, name, class, box message in code page 932, Japanese and English. ROW gives the
// first two from one word; the # operator takes its argument unexpanded, so the name stays as
// spelled even where the constant is a macro. A hex escape swallows every hex digit after it, so a
// literal is closed and reopened wherever the next plain character is 0-9, A-F or a-f: \x81""B is
// two bytes, while \x81B would be one escape too large for a char. A letter such as l in \x92l
// needs no split. Keep this when editing a message.
constexpr CodeRow kCodes[] = {
    {ROW(OSTREL_SUCCESS), CodeClass::kSuccess, nullptr, "正常終了", "success"},
    {ROW(OSTREL_NEGATIVE_ROOT), CodeClass::kWarning,
     "  \x95\xBD\x95\xFB\x8D\xAA\x82\xCC\x8E\xAE\x82\xCC\x92l\x82\xAA\x96\xB3\x8C\xF8\x82\xC5\x82\xB7\x81""B",
     "平方根の式の値が無効です。",
     "the value under a square root (sqrt, sqr) is negative"},
    {ROW(OSTREL_FORMULA_ERROR), CodeClass::kWarning,
     "  \x89\x89\x8EZ\x8E\xAE\x82\xCC\x8C\xEB\x82\xE8",
     "演算式の誤り",
     "error in the formula (raised by no operation)"},
    {ROW(OSTREL_ASIN_RANGE), CodeClass::kWarning,
     "  asin\x82\xCC\x88\xF8\x90\x94\x82\xCC\x92l\x82\xCC\x90\xE2\x91\xCE\x92l\x82\xCD 1 \x88\xC8\x89\xBA\x82\xC5\x82\xC8\x82\xAF\x82\xEA\x82\xCE\x82\xC8\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81""B",
     "asinの引数の値の絶対値は 1 以下でなければなりません。",
     "the argument of asin lies outside -1 to 1"},
    {ROW(OSTREL_ACOS_RANGE), CodeClass::kWarning,
     "  acos\x82\xCC\x88\xF8\x90\x94\x82\xCC\x92l\x82\xCC\x90\xE2\x91\xCE\x92l\x82\xCD 1 \x88\xC8\x89\xBA\x82\xC5\x82\xC8\x82\xAF\x82\xEA\x82\xCE\x82\xC8\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81""B",
     "acosの引数の値の絶対値は 1 以下でなければなりません。",
     "the argument of acos lies outside -1 to 1"},
    {ROW(OSTREL_ACOSEC_RANGE), CodeClass::kWarning,
     "  acosec\x82\xCC\x88\xF8\x90\x94\x82\xCC\x92l\x82\xCC\x90\xE2\x91\xCE\x92l\x82\xCD 1 \x88\xC8\x8F\xE3\x82\xC5\x82\xC8\x82\xAF\x82\xEA\x82\xCE\x82\xC8\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81""B",
     "acosecの引数の値の絶対値は 1 以上でなければなりません。",
     "the argument of acosec lies strictly between -1 and 1"},
    {ROW(OSTREL_ASEC_RANGE), CodeClass::kWarning,
     "  asec\x82\xCC\x88\xF8\x90\x94\x82\xCC\x92l\x82\xCC\x90\xE2\x91\xCE\x92l\x82\xCD 1 \x88\xC8\x8F\xE3\x82\xC5\x82\xC8\x82\xAF\x82\xEA\x82\xCE\x82\xC8\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81""B",
     "asecの引数の値の絶対値は 1 以上でなければなりません。",
     "the argument of asec lies strictly between -1 and 1"},
    {ROW(OSTREL_ATANH_RANGE), CodeClass::kWarning,
     "  atanh\x82\xCC\x88\xF8\x90\x94\x82\xCC\x92l\x82\xCC\x90\xE2\x91\xCE\x92l\x82\xCD 1 \x88\xC8\x89\xBA\x82\xC5\x82\xC8\x82\xAF\x82\xEA\x82\xCE\x82\xC8\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81""B",
     "atanhの引数の値の絶対値は 1 以下でなければなりません。",
     "the argument of atanh is not strictly between -1 and 1"},
    {ROW(OSTREL_ACOSH_RANGE), CodeClass::kWarning,
     "  acosh\x82\xCC\x88\xF8\x90\x94\x82\xCC\x92l\x82\xCD 1 \x88\xC8\x8F\xE3\x82\xC5\x82\xC8\x82\xAF\x82\xEA\x82\xCE\x82\xC8\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81""B",
     "acoshの引数の値は 1 以上でなければなりません。",
     "the argument of acosh is below 1"},
    {ROW(OSTREL_ACOTH_RANGE), CodeClass::kWarning,
     "  acoth\x82\xCC\x88\xF8\x90\x94\x82\xCC\x92l\x82\xCC\x90\xE2\x91\xCE\x92l\x82\xCD 1 \x88\xC8\x8F\xE3\x82\xC5\x82\xC8\x82\xAF\x82\xEA\x82\xCE\x82\xC8\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81""B",
     "acothの引数の値の絶対値は 1 以上でなければなりません。",
     "the argument of acoth lies within -1 to 1"},
    {ROW(OSTREL_ASECH_RANGE), CodeClass::kWarning,
     "  asech\x82\xCC\x88\xF8\x90\x94\x82\xCC\x92l\x82\xCD 0 \x88\xC8\x8F\xE3 1 \x88\xC8\x89\xBA\x82\xC5\x82\xC8\x82\xAF\x82\xEA\x82\xCE\x82\xC8\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81""B",
     "asechの引数の値は 0 以上 1 以下でなければなりません。",
     "the argument of asech is not strictly between 0 and 1"},
    {ROW(OSTREL_ACOSECH_RANGE), CodeClass::kWarning,
     "  acosech\x82\xCC\x88\xF8\x90\x94\x82\xCC\x92l\x82\xCD 0 \x88\xC8\x8AO\x82\xC5\x82\xC8\x82\xAF\x82\xEA\x82\xCE\x82\xC8\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81""B",
     "acosechの引数の値は 0 以外でなければなりません。",
     "the argument of acosech is 0"},
    {ROW(OSTREL_TAN_RANGE), CodeClass::kWarning,
     "  tan\x82\xCC\x88\xF8\x90\x94\x82\xCC\x92l\x82\xCC\x90\xE2\x91\xCE\x92l\x82\xCD \x83\xCE/2 \x88\xC8\x89\xBA\x82\xC5\x82\xC8\x82\xAF\x82\xEA\x82\xCE\x82\xC8\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81""B",
     "tanの引数の値の絶対値は π/2 以下でなければなりません。",
     "the argument of tan is out of range (raised by no operation)"},
    {ROW(OSTREL_COT_RANGE), CodeClass::kWarning,
     "  cot\x82\xCC\x88\xF8\x90\x94\x82\xCC\x92l\x82\xCC\x90\xE2\x91\xCE\x92l\x82\xCD 0 \x88\xC8\x8F\xE3 \x83\xCE \x88\xC8\x89\xBA\x82\xC5\x82\xC8\x82\xAF\x82\xEA\x82\xCE\x82\xC8\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81""B",
     "cotの引数の値の絶対値は 0 以上 π 以下でなければなりません。",
     "the argument of cot is out of range (raised by no operation)"},
    {ROW(OSTREL_COSEC_RANGE), CodeClass::kWarning,
     "  cosec\x82\xCC\x88\xF8\x90\x94\x82\xCC\x92l\x82\xCC\x90\xE2\x91\xCE\x92l\x82\xCD 0 \x88\xC8\x8F\xE3 \x83\xCE \x88\xC8\x89\xBA\x82\xC5\x82\xC8\x82\xAF\x82\xEA\x82\xCE\x82\xC8\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81""B",
     "cosecの引数の値の絶対値は 0 以上 π 以下でなければなりません。",
     "the argument of cosec is out of range (raised by no operation)"},
    {ROW(OSTREL_LOG_RANGE), CodeClass::kWarning,
     "  log\x82\xCC\x88\xF8\x90\x94\x82\xCC\x92l\x82\xCD 0 \x88\xC8\x8F\xE3 \x82\xC5\x82\xC8\x82\xAF\x82\xEA\x82\xCE\x82\xC8\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81""B",
     "logの引数の値は 0 以上 でなければなりません。",
     "the argument of log is 0 or negative"},
    {ROW(OSTREL_DIVISION_BY_ZERO), CodeClass::kWarning,
     "  0\x82\xC5\x8A\x84\x82\xE9\x8E\x96\x82\xCD\x8Fo\x97\x88\x82\xDC\x82\xB9\x82\xF1\x81""B",
     "0で割る事は出来ません。",
     "division by zero (also cot, sec, cosec, coth, cosech where they have no value)"},
    {ROW(OSTREL_EXP_TOO_LARGE), CodeClass::kWarning,
     "  exp\x82\xCC\x88\xF8\x90\x94\x82\xCC\x92l\x82\xCD 709 \x88\xC8\x89\xBA\x82\xC5\x82\xC8\x82\xAF\x82\xEA\x82\xCE\x82\xC8\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81""B",
     "expの引数の値は 709 以下でなければなりません。",
     "the argument of exp (or cosh, sinh, sech, coth, cosech) is above 709"},
    {ROW(OSTREL_EXP_TOO_SMALL), CodeClass::kWarning,
     "  exp\x82\xCC\x88\xF8\x90\x94\x82\xCC\x92l\x82\xCD -708 \x88\xC8\x8F\xE3\x82\xC5\x82\xC8\x82\xAF\x82\xEA\x82\xCE\x82\xC8\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81""B",
     "expの引数の値は -708 以上でなければなりません。",
     "the argument of exp (or cosh, sinh, sech, coth, cosech) is below -708"},
    {ROW(OSTREL_MORE_ROOTS_THAN_ROOM), CodeClass::kWarning,
     "  \x89\xF0\x82\xCC\x90\x94\x82\xAA\x8Ai\x94[\x97\xCC\x88\xE6\x82\xCC\x91\xE5\x82\xAB\x82\xB3\x82\xF0\x92\xB4\x82\xA6\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81""B",
     "解の数が格納領域の大きさを超えています。",
     "more roots exist than the caller's list can hold"},
    {ROW(OSTREL_BUDGET_REACHED), CodeClass::kWarning,
     "  \x95]\x89\xBF\x89\xF1\x90\x94\x82\xCC\x8F\xE3\x8C\xC0\x82\xC9\x92""B\x82\xB5\x82\xBD\x82\xBD\x82\xDF\x81""A\x8C\xA9\x82\xC2\x82\xAF\x82\xC4\x82\xA2\x82\xC8\x82\xA2\x89\xF0\x82\xAA\x82\xA0\x82\xE9\x82\xA9\x82\xE0\x82\xB5\x82\xEA\x82\xDC\x82\xB9\x82\xF1\x81""B",
     "評価回数の上限に達したため、見つけていない解があるかもしれません。",
     "The search reached its evaluation budget; some roots may be missing."},
    {ROW(OSTREL_BAD_WORD), CodeClass::kFatal,
     "  \x8Eg\x97p\x8Fo\x97\x88\x82\xC8\x82\xA2\x95\xB6\x8E\x9A\x96\x94\x82\xCD\x92P\x8C\xEA\x82\xAA\x8A\xDC\x82\xDC\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81""B",
     "使用出来ない文字又は単語が含まれています。",
     "a character or word the formula language does not know (also rnd, fix, sgn)"},
    {ROW(OSTREL_BAD_BOUNDS), CodeClass::kFatal,
     "  \x8F\xE3\x89\xBA\x8C\xC0\x82\xCC\x8Ew\x92\xE8\x82\xC9\x8C\xEB\x82\xE8\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7\x81""B",
     "上下限の指定に誤りがあります。",
     "the bounds of x are wrong: the lower is not below the upper, or a bound is not usable"},
    {ROW(OSTREL_MISSING_OPENING), CodeClass::kFatal,
     "  \x8D\xB6\x8A\x87\x8C\xCA\x82\xAA\x91\xAB\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81""B",
     "左括弧が足りません。",
     "a closing parenthesis without an opening one"},
    {ROW(OSTREL_MISSING_CLOSING), CodeClass::kFatal,
     "  \x89""E\x8A\x87\x8C\xCA\x82\xAA\x91\xAB\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81""B",
     "右括弧が足りません。",
     "an opening parenthesis that is never closed"},
    {ROW(OSTREL_EMPTY_PARENTHESES), CodeClass::kFatal,
     "  \x8A\x87\x8C\xCA\x93\xE0\x82\xC9\x83""f\x81[\x83^\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81""B",
     "括弧内にデータがありません。",
     "empty parentheses, or a formula of blanks only"},
    {ROW(OSTREL_MISPLACED_OPERATOR), CodeClass::kFatal,
     "  \x89\x89\x8EZ\x8Eq\x82\xCC\x88\xCA\x92u\x82\xAA\x90\xB3\x82\xB5\x82\xAD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81""B",
     "演算子の位置が正しくありません。",
     "an operator without its left operand, or a sign after ^ with nothing after it"},
    {ROW(OSTREL_BAD_OPERAND), CodeClass::kFatal,
     "  \x90\x94\x8E\xAE\x82\xCC\x8Ew\x92\xE8\x82\xC9\x8C\xEB\x82\xE8\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7",
     "数式の指定に誤りがあります",
     "an operand is missing or malformed (for example a sign after *)"},
    {ROW(OSTREL_MISSING_EQUALS), CodeClass::kFatal,
     "  \x93\x99\x8D\x86\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1",
     "等号がありません",
     "an equals sign is missing (raised by no operation)"},
    {ROW(OSTREL_MISSING_COMMA), CodeClass::kFatal,
     "  ,\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1",
     ",がありません",
     "a comma is missing (raised by no operation)"},
    {ROW(OSTREL_EMPTY_FORMULA), CodeClass::kFatal,
     "  \x90\x94\x8E\xAE\x82\xF0\x8Ew\x92\xE8\x82\xB5\x82\xC4\x89\xBA\x82\xB3\x82\xA2\x81""B",
     "数式を指定して下さい。",
     "no formula was given"},
    {ROW(OSTREL_BAD_LOOP_COUNT), CodeClass::kFatal,
     "  \x83\x8B\x81[\x83v\x89\xF1\x90\x94\x82\xAA\x8A\xD4\x88\xE1\x82\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81""B",
     "ループ回数が間違っています。",
     "the number of intervals (or the room for roots) is not usable"},
    {ROW(OSTREL_FORMULA_TOO_LONG), CodeClass::kFatal,
     "  \x90\x94\x8E\xAE\x82\xAA\x92\xB7\x82\xB7\x82\xAC\x82\xDC\x82\xB7\x81""B",
     "数式が長すぎます。",
     "the formula is longer than 999 bytes (also after each π has become 3.1416)"},
    {ROW(OSTREL_TOO_MANY_PAIRS), CodeClass::kFatal,
     "  \x8A\x87\x8C\xCA\x82\xCC\x91g\x82\xAA\x91\xBD\x82\xB7\x82\xAC\x82\xDC\x82\xB7\x81""B",
     "括弧の組が多すぎます。",
     "more than 256 pairs of parentheses"},
    {ROW(OSTREL_TOO_MANY_VALUES), CodeClass::kFatal,
     "  \x90\x94\x8E\xAE\x82\xAA\x95\xA1\x8EG\x82\xB7\x82\xAC\x82\xDC\x82\xB7\x81""B",
     "数式が複雑すぎます。",
     "more than 300 computed values in one evaluation"},
    {ROW(OSTREL_LITERAL_TOO_LONG), CodeClass::kFatal,
     "  \x90\x94\x92l\x82\xAA\x92\xB7\x82\xB7\x82\xAC\x82\xDC\x82\xB7\x81""B",
     "数値が長すぎます。",
     "a number written with more than 43 characters"},
    {ROW(OSTREL_MODULE_MISSING), CodeClass::kFatal,
     "  Mekdal.dll\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81""B",
     "Mekdal.dllが見つかりません。",
     "the compiler module libMekdal.so cannot be loaded"},
    {ROW(OSTREL_COMPILE_MISSING), CodeClass::kFatal,
     "  \x8A\xD6\x90\x94 Compile \x82\xCC\x83""A\x83h\x83\x8C\x83X\x82\xAAGET\x8Fo\x97\x88\x82\xDC\x82\xB9\x82\xF1\x81""B",
     "関数 Compile のアドレスがGET出来ません。",
     "the compiler module has no function Compile"},
    {ROW(OSTREL_WORKER_NOT_STARTED), CodeClass::kFatal,
     "  \x8Cv\x8EZ\x83v\x83\x8D\x83O\x83\x89\x83\x80\x82\xF0\x8BN\x93\xAE\x8Fo\x97\x88\x82\xDC\x82\xB9\x82\xF1\x81""B",
     "計算プログラムを起動出来ません。",
     "a worker program (or its shared memory) cannot be started"},
    {ROW(OSTREL_WORKER_VANISHED), CodeClass::kFatal,
     "  \x8Cv\x8EZ\x83v\x83\x8D\x83O\x83\x89\x83\x80\x82\xAA\x89\x9E\x93\x9A\x82\xB9\x82\xB8\x82\xC9\x8FI\x97\xB9\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81""B",
     "計算プログラムが応答せずに終了しました。",
     "a worker program ended without answering"},
    {ROW(OSTREL_WORKER_TOO_SLOW), CodeClass::kFatal,
     "  \x8Cv\x8EZ\x83v\x83\x8D\x83O\x83\x89\x83\x80\x82\xAA\x8E\x9E\x8A\xD4\x93\xE0\x82\xC9\x89\x9E\x93\x9A\x82\xB5\x82\xDC\x82\xB9\x82\xF1\x81""B",
     "計算プログラムが時間内に応答しません。",
     "a worker program did not answer in time"},
    {ROW(OSTREL_STOPPED_BY_HOST), CodeClass::kFatal,
     "  \x83z\x83X\x83g\x82\xAA\x92T\x8D\xF5\x82\xF0\x92\x86\x8E~\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81""B",
     "ホストが探索を中止しました。",
     "the search was stopped by its host"},
};

#undef ROW

// True when each code is greater than the one before it. Gaps are allowed: 22 followed by 24
// passes, while 22 followed by 22 or by 21 fails. Because no code can repeat, the first match that
// CodeRowOf finds is also the only one, and ostrel_codes hands out a sorted list.
constexpr bool CodesAscend() {
    // Starts at 1 because each step looks back at row i - 1. A table of one row would pass without
    // any comparison.
    for (std::size_t i = 1; i < std::size(kCodes); ++i)
        if (kCodes[i - 1].code >= kCodes[i].code) return false;
    return true;
}

// The class column agrees with the threshold of ostrel.h, and only success
// goes without a message in the box.
constexpr bool ClassesFollowTheThreshold() {
    for (const CodeRow &row : kCodes) {
        // Success has to be picked out first, since the other two branches can answer only fatal
        // or warning. The threshold then decides: 30 is expected to be a warning and 100 to be
        // fatal. The class column is thus written by hand in each row but cannot drift from the
        // header's macro.
        const CodeClass expected = row.code == OSTREL_SUCCESS        ? CodeClass::kSuccess
                                   : OSTREL_IS_FATAL(row.code) ? CodeClass::kFatal
                                                               : CodeClass::kWarning;
        if (row.codeClass != expected) return false;
        // Compares two yes-or-no answers, so it fails both ways: for a warning or fatal row
        // without a box message, and for a success row that has one. Code that skips the success
        // class, as the help's table dump does, can therefore use the message of the remaining
        // rows without a null test.
        if ((row.message == nullptr) != (row.codeClass == CodeClass::kSuccess)) return false;
    }
    return true;
}

// The compiler evaluates these checks, so a new row in the wrong place or with the wrong class
// stops the build and costs nothing at run time. A new code goes where its number belongs, not at
// the end.
static_assert(CodesAscend(), "the table of codes is in ascending order, without repeats");
static_assert(ClassesFollowTheThreshold(), "a code's class follows OSTREL_FIRST_FATAL");
// Ascending order alone would also accept a table without success, or one with a negative code
// ahead of it. This check rules out both.
static_assert(kCodes[0].code == OSTREL_SUCCESS, "success comes first");

}  // namespace

// A view of the static table, not a copy: it stays valid as long as the library is loaded, and its
// rows cannot be changed through it. It runs in ascending order and includes the success row,
// whose message is null, so a caller that wants only warnings and fatal codes must skip that row
// itself.
std::span<const CodeRow> CodeRows() { return kCodes; }

// Walks the table from the start and returns the row itself, or null for a code that has none. For
// example 23, which falls in the gap between 22 and 24, gives null. Callers must test for null
// before reading a field, as both exported functions below do.
const CodeRow *CodeRowOf(int32_t code) {
    // The loop variable must stay a reference: the address returned is that of the table's row.
    // With a copy it would point at a local that is gone after the return.
    for (const CodeRow &row : kCodes)
        if (row.code == code) return &row;
    return nullptr;
}

}  // namespace ostrel::engine

extern "C" {

// Gives the constant's name as spelled in its row, for instance "OSTREL_BAD_WORD" for 100, or null
// for a code without a row. The text is a string literal inside the library: the caller must not
// free it or write to it.
OSTREL_API const char *ostrel_code_name(int32_t code) {
    const ostrel::engine::CodeRow *row = ostrel::engine::CodeRowOf(code);
    return row != nullptr ? row->name : nullptr;
}

// Returns the table's Japanese or English text, not the code page 932 message of the box, so the
// result has no two leading blanks, and success has a text here although its box message is null.
// The pointer is to static text that the caller must not free. Null means either an unknown code
// or an unknown language, and the caller cannot tell which from the result alone.
OSTREL_API const char *ostrel_code_message(int32_t code, int32_t language) {
    const ostrel::engine::CodeRow *row = ostrel::engine::CodeRowOf(code);
    if (row == nullptr) return nullptr;
    if (language == OSTREL_LANGUAGE_JAPANESE) return row->japanese;
    if (language == OSTREL_LANGUAGE_ENGLISH) return row->english;
    // An unknown language gets no fallback to English or Japanese, even when the code itself is
    // known.
    return nullptr;
}

// Copies the codes in ascending order, success first, and returns how many the table has, not how
// many were stored. A caller can thus ask for the size with a null pointer, make room and call
// again. With a capacity of 3 the first three codes are stored and the result is still the full
// count, so a result above the capacity means the list was cut. With more room than codes, the
// entries past the count stay untouched.
OSTREL_API int32_t ostrel_codes(int32_t *codes, int32_t capacity) {
    const std::span<const ostrel::engine::CodeRow> rows = ostrel::engine::CodeRows();
    int32_t written = 0;
    for (const ostrel::engine::CodeRow &row : rows) {
        // Tested before each store, so nothing is written past the capacity. A zero or negative
        // capacity ends the loop at once, because written starts at 0, and a null pointer does the
        // same whatever the capacity says.
        if (written >= capacity || codes == nullptr) break;
        codes[written++] = row.code;
    }
    // Taken from the table and not from written, which would be 0 for a call that only asks for
    // the size.
    return static_cast<int32_t>(rows.size());
}

}  // extern "C"
