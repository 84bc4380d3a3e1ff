// A copy of the library's table of return codes, for a library whose
// header does not declare the table's queries yet (see code_table.h).
#include "code_table.h"

#ifdef ZERKON_CLI_OWN_CODE_TABLE

namespace {

// One return code with its texts. The strings are literals, so the pointers handed out by the
// queries stay valid for the whole run and must not be freed by a caller.
struct CodeRow {
    int32_t code;
    const char *name;
    const char *japanese;
    const char *english;
};

// Codes rise from row to row but leave gaps (1 to 9, 23, 29, 32 to 99, 115 to 119), so a row's
// index says nothing about its code. Numbers must stay unique, because RowOf stops at the first
// match and would never reach a second row with the same code. The order shows outside, since
// ostrel_codes hands the codes out in it. A row's number also fixes its class through
// OSTREL_IS_FATAL: 31 is a warning, 100 is fatal.
constexpr CodeRow kCodeRows[] = {
    {0, "OSTREL_SUCCESS", "正常終了", "success"},
    {10, "OSTREL_NEGATIVE_ROOT", "平方根の式の値が無効です。", "the value under a square root (sqrt, sqr) is negative"},
    {11, "OSTREL_FORMULA_ERROR", "演算式の誤り", "error in the formula (raised by no operation)"},
    {12, "OSTREL_ASIN_RANGE", "asinの引数の値の絶対値は 1 以下でなければなりません。", "the argument of asin lies outside -1 to 1"},
    {13, "OSTREL_ACOS_RANGE", "acosの引数の値の絶対値は 1 以下でなければなりません。", "the argument of acos lies outside -1 to 1"},
    {14, "OSTREL_ACOSEC_RANGE", "acosecの引数の値の絶対値は 1 以上でなければなりません。", "the argument of acosec lies strictly between -1 and 1"},
    {15, "OSTREL_ASEC_RANGE", "asecの引数の値の絶対値は 1 以上でなければなりません。", "the argument of asec lies strictly between -1 and 1"},
    {16, "OSTREL_ATANH_RANGE", "atanhの引数の値の絶対値は 1 以下でなければなりません。", "the argument of atanh is not strictly between -1 and 1"},
    {17, "OSTREL_ACOSH_RANGE", "acoshの引数の値は 1 以上でなければなりません。", "the argument of acosh is below 1"},
    {18, "OSTREL_ACOTH_RANGE", "acothの引数の値の絶対値は 1 以上でなければなりません。", "the argument of acoth lies within -1 to 1"},
    {19, "OSTREL_ASECH_RANGE", "asechの引数の値は 0 以上 1 以下でなければなりません。", "the argument of asech is not strictly between 0 and 1"},
    {20, "OSTREL_ACOSECH_RANGE", "acosechの引数の値は 0 以外でなければなりません。", "the argument of acosech is 0"},
    {21, "OSTREL_TAN_RANGE", "tanの引数の値の絶対値は π/2 以下でなければなりません。", "the argument of tan is out of range (raised by no operation)"},
    {22, "OSTREL_COT_RANGE", "cotの引数の値の絶対値は 0 以上 π 以下でなければなりません。", "the argument of cot is out of range (raised by no operation)"},
    {24, "OSTREL_COSEC_RANGE", "cosecの引数の値の絶対値は 0 以上 π 以下でなければなりません。", "the argument of cosec is out of range (raised by no operation)"},
    {25, "OSTREL_LOG_RANGE", "logの引数の値は 0 以上 でなければなりません。", "the argument of log is 0 or negative"},
    {26, "OSTREL_DIVISION_BY_ZERO", "0で割る事は出来ません。", "division by zero (also cot, sec, cosec, coth, cosech where they have no value)"},
    {27, "OSTREL_EXP_TOO_LARGE", "expの引数の値は 709 以下でなければなりません。", "the argument of exp (or cosh, sinh, sech, coth, cosech) is above 709"},
    {28, "OSTREL_EXP_TOO_SMALL", "expの引数の値は -708 以上でなければなりません。", "the argument of exp (or cosh, sinh, sech, coth, cosech) is below -708"},
    {30, "OSTREL_MORE_ROOTS_THAN_ROOM", "解の数が格納領域の大きさを超えています。", "more roots exist than the caller's list can hold"},
    {31, "OSTREL_BUDGET_REACHED", "評価回数の上限に達したため、見つけていない解があるかもしれません。", "The search reached its evaluation budget; some roots may be missing."},
    {100, "OSTREL_BAD_WORD", "使用出来ない文字又は単語が含まれています。", "a character or word the formula language does not know (also rnd, fix, sgn)"},
    {101, "OSTREL_BAD_BOUNDS", "上下限の指定に誤りがあります。", "the bounds of x are wrong: the lower is not below the upper, or a bound is not usable"},
    {102, "OSTREL_MISSING_OPENING", "左括弧が足りません。", "a closing parenthesis without an opening one"},
    {103, "OSTREL_MISSING_CLOSING", "右括弧が足りません。", "an opening parenthesis that is never closed"},
    {104, "OSTREL_EMPTY_PARENTHESES", "括弧内にデータがありません。", "empty parentheses, or a formula of blanks only"},
    {105, "OSTREL_MISPLACED_OPERATOR", "演算子の位置が正しくありません。", "an operator without its left operand, or a sign after ^ with nothing after it"},
    {106, "OSTREL_BAD_OPERAND", "数式の指定に誤りがあります", "an operand is missing or malformed (for example a sign after *)"},
    {107, "OSTREL_MISSING_EQUALS", "等号がありません", "an equals sign is missing (raised by no operation)"},
    {108, "OSTREL_MISSING_COMMA", ",がありません", "a comma is missing (raised by no operation)"},
    {109, "OSTREL_EMPTY_FORMULA", "数式を指定して下さい。", "no formula was given"},
    {110, "OSTREL_BAD_LOOP_COUNT", "ループ回数が間違っています。", "the number of intervals (or the room for roots) is not usable"},
    {111, "OSTREL_FORMULA_TOO_LONG", "数式が長すぎます。", "the formula is longer than 999 bytes (also after each π has become 3.1416)"},
    {112, "OSTREL_TOO_MANY_PAIRS", "括弧の組が多すぎます。", "more than 256 pairs of parentheses"},
    {113, "OSTREL_TOO_MANY_VALUES", "数式が複雑すぎます。", "more than 300 computed values in one evaluation"},
    {114, "OSTREL_LITERAL_TOO_LONG", "数値が長すぎます。", "a number written with more than 43 characters"},
    {120, "OSTREL_MODULE_MISSING", "Mekdal.dllが見つかりません。", "the compiler module libMekdal.so cannot be loaded"},
    {121, "OSTREL_COMPILE_MISSING", "関数 Compile のアドレスがGET出来ません。", "the compiler module has no function Compile"},
    {122, "OSTREL_WORKER_NOT_STARTED", "計算プログラムを起動出来ません。", "a worker program (or its shared memory) cannot be started"},
    {123, "OSTREL_WORKER_VANISHED", "計算プログラムが応答せずに終了しました。", "a worker program ended without answering"},
    {124, "OSTREL_WORKER_TOO_SLOW", "計算プログラムが時間内に応答しません。", "a worker program did not answer in time"},
    {125, "OSTREL_STOPPED_BY_HOST", "ホストが探索を中止しました。", "the search was stopped by its host"},
};

// Searches from the top and returns a pointer into the table, or null for a code without a row. It
// does not stop at the first larger code: 23 is compared with all 42 rows before null comes back,
// so the result does not depend on the rows being sorted.
const CodeRow *RowOf(int32_t code) {
    for (const CodeRow &row : kCodeRows)
        if (row.code == code) return &row;
    return nullptr;
}

}  // namespace

// Every row has a name, so null means exactly that the code is not in the table; zerkon codes
// relies on this to refuse such a number.
extern "C" const char *ostrel_code_name(int32_t code) {
    const CodeRow *row = RowOf(code);
    return row != nullptr ? row->name : nullptr;
}

// The language is compared with the two known values and not used as an index, so any other value
// gives null, just as an unknown code does. A caller must check for null before it builds a string
// from the result.
extern "C" const char *ostrel_code_message(int32_t code, int32_t language) {
    const CodeRow *row = RowOf(code);
    if (row == nullptr) return nullptr;
    if (language == OSTREL_LANGUAGE_JAPANESE) return row->japanese;
    if (language == OSTREL_LANGUAGE_ENGLISH) return row->english;
    return nullptr;
}

// Returns the number of rows whatever the capacity, so a caller can tell that its array was too
// small, or pass a null array to learn the size. With room for 2 it writes 0 and 10 and still
// returns 42.
extern "C" int32_t ostrel_codes(int32_t *codes, int32_t capacity) {
    int32_t n = 0;
    for (const CodeRow &row : kCodeRows) {
        // The capacity is tested on each row while n goes on counting; a capacity of 0 or less
        // writes nothing.
        if (n < capacity && codes != nullptr) codes[n] = row.code;
        ++n;
    }
    return n;
}

#endif
