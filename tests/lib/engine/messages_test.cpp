// ShowErrorMessage: title, icon and text of every code, as the user reads
// them (the table's code page 932 bytes converted to UTF-8 by iconv).
#include "engine_test_support.h"

namespace ostrel::test {
namespace {

// Checks the message box that ShowErrorMessage puts up for a code set through SetReturnCode. Each
// table row becomes one parameterised test, which compares the text, title and icon of the
// recorded box with what the code calls for and confirms that the code is still set afterwards. A
// separate test measures one message in code page 932 bytes against the buffer size. Both tests
// expect exactly one recorded box, so recordedBoxes has to be empty when they start.
struct MessageRow {
    int code;
    const char *message;  // UTF-8, without the prefix and the number
};

std::ostream &operator<<(std::ostream &os, const MessageRow &row) { return os << row.code; }

// Every non-empty message begins with two blanks, which separate it from the number. An empty one
// means the box ends right after the number, as for 23, 99, 115 and -5.
const MessageRow kMessageRows[] = {
    {10, "  平方根の式の値が無効です。"},
    {11, "  演算式の誤り"},
    {12, "  asinの引数の値の絶対値は 1 以下でなければなりません。"},
    {13, "  acosの引数の値の絶対値は 1 以下でなければなりません。"},
    {14, "  acosecの引数の値の絶対値は 1 以上でなければなりません。"},
    {15, "  asecの引数の値の絶対値は 1 以上でなければなりません。"},
    {16, "  atanhの引数の値の絶対値は 1 以下でなければなりません。"},
    {17, "  acoshの引数の値は 1 以上でなければなりません。"},
    {18, "  acothの引数の値の絶対値は 1 以上でなければなりません。"},
    {19, "  asechの引数の値は 0 以上 1 以下でなければなりません。"},
    {20, "  acosechの引数の値は 0 以外でなければなりません。"},
    {21, "  tanの引数の値の絶対値は π/2 以下でなければなりません。"},
    {22, "  cotの引数の値の絶対値は 0 以上 π 以下でなければなりません。"},
    {23, ""},
    {24, "  cosecの引数の値の絶対値は 0 以上 π 以下でなければなりません。"},
    {25, "  logの引数の値は 0 以上 でなければなりません。"},
    {26, "  0で割る事は出来ません。"},
    {27, "  expの引数の値は 709 以下でなければなりません。"},
    {28, "  expの引数の値は -708 以上でなければなりません。"},
    {30, "  解の数が格納領域の大きさを超えています。"},
    {31, "  評価回数の上限に達したため、見つけていない解があるかもしれません。"},
    {99, ""},
    {100, "  使用出来ない文字又は単語が含まれています。"},
    {101, "  上下限の指定に誤りがあります。"},
    {102, "  左括弧が足りません。"},
    {103, "  右括弧が足りません。"},
    {104, "  括弧内にデータがありません。"},
    {105, "  演算子の位置が正しくありません。"},
    {106, "  数式の指定に誤りがあります"},
    {107, "  等号がありません"},
    {108, "  ,がありません"},
    {109, "  数式を指定して下さい。"},
    {110, "  ループ回数が間違っています。"},
    {111, "  数式が長すぎます。"},
    {112, "  括弧の組が多すぎます。"},
    {113, "  数式が複雑すぎます。"},
    {114, "  数値が長すぎます。"},
    {115, ""},
    {120, "  Mekdal.dllが見つかりません。"},
    {121, "  関数 Compile のアドレスがGET出来ません。"},
    {122, "  計算プログラムを起動出来ません。"},
    {123, "  計算プログラムが応答せずに終了しました。"},
    {124, "  計算プログラムが時間内に応答しません。"},
    {125, "  ホストが探索を中止しました。"},
    {-5, ""},
};

class MessageTest : public EngineTableTest<MessageRow> {};

TEST_P(MessageTest, BoxOfCode) {
    const MessageRow &row = GetParam();
    engine::SetReturnCode(static_cast<int16_t>(row.code));
    engine::ShowErrorMessage();
    // Stops the test here on failure, because front() on an empty container is undefined.
    ASSERT_EQ(recordedBoxes.size(), 1u);
    const RecordedBox &box = recordedBoxes.front();
    EXPECT_EQ(box.text, "エラーコード＝" + std::to_string(row.code) + row.message);
    // The boundary lies between 99 and 100: 99 and -5 are shown as warnings, 100 as fatal.
    const bool fatal = row.code > 99;
    EXPECT_EQ(box.title, fatal ? "致命的エラー" : "警告エラー");
    EXPECT_EQ(box.icon, fatal ? OSTREL_ICON_ERROR : OSTREL_ICON_WARNING);
    EXPECT_EQ(engine::engineState.returnCode, row.code) << "showing changes no state";
}

INSTANTIATE_TEST_SUITE_P(Codes, MessageTest, ::testing::ValuesIn(kMessageRows),
                         [](const auto &info) {
                             // GoogleTest allows no minus sign in a test name, so -5 becomes
                             // "Minus5".
                             int code = info.param.code;
                             return code < 0 ? "Minus" + std::to_string(-code) : "Code" + std::to_string(code);
                         });

// The text is built in a buffer of 256 bytes; the longest one fits whole.
TEST_F(EngineTest, LongestTextFitsItsBuffer) {
    engine::SetReturnCode(24);
    engine::ShowErrorMessage();
    ASSERT_EQ(recordedBoxes.size(), 1u);
    // Strictly less, which leaves one byte for the terminating zero. The size is taken after
    // conversion, since the same text has a different length in UTF-8.
    EXPECT_LT(Cp932(recordedBoxes.front().text).size(), static_cast<size_t>(engine::kMessageSize));
}

}  // namespace
}  // namespace ostrel::test
