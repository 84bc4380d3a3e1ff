// ShowErrorMessage: the box of the current return code, its message taken
// from the table of codes (engine/codes.cpp). The texts are code page 932
// bytes; each message begins with two blanks that separate it from the
// number.
#include <cstdio>

#include "engine/codes.h"
#include "engine/engine.h"
#include "platform/messagebox.h"

namespace ostrel::engine {

namespace {

constexpr char kTextPrefix[] = "\x83G\x83\x89\x81[\x83R\x81[\x83h\x81\x81";  // エラーコード＝
constexpr char kFatalTitle[] = "\x92v\x96\xBD\x93I\x83G\x83\x89\x81[";        // 致命的エラー
constexpr char kWarningTitle[] = "\x8Cx\x8D\x90\x83G\x83\x89\x81[";           // 警告エラー

}  // namespace

const char *MessageOfCode(int code) {
    const CodeRow *row = CodeRowOf(code);
    return row != nullptr ? row->message : nullptr;
}

void ShowErrorMessage() {
    const int code = engineState.returnCode;
    const char *message = MessageOfCode(code);
    char text[kMessageSize];
    std::snprintf(text, sizeof text, "%s%d%s", kTextPrefix, code, message != nullptr ? message : "");
    const bool fatal = OSTREL_IS_FATAL(code);
    platform::ShowMessageBox(fatal ? kFatalTitle : kWarningTitle, text,
                             fatal ? platform::BoxIcon::Error : platform::BoxIcon::Warning);
}

}  // namespace ostrel::engine
