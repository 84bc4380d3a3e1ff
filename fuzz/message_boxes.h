// A silent message box for the harnesses of the library: it records every
// box the library shows and checks that each is well formed (one of the two
// titles, the icon of its class, "エラーコード＝", the code and its message,
// all valid code page 932 that fits the library's message buffer).
#pragma once

#include <string>

#include "engine/engine.h"
#include "fuzz_support.h"
#include "ostrel.h"

namespace zerkon::fuzz {

constexpr char kFatalTitle[] = "\x92v\x96\xBD\x93I\x83G\x83\x89\x81[";  // 致命的エラー
constexpr char kWarningTitle[] = "\x8Cx\x8D\x90\x83G\x83\x89\x81[";     // 警告エラー
constexpr char kCodePrefix[] = "\x83G\x83\x89\x81[\x83R\x81[\x83h\x81\x81";  // エラーコード＝

struct ShownBoxes {
    int count = 0;
    std::string title;
    std::string text;
    int icon = 0;
};

inline ShownBoxes shownBoxes;

inline void RecordBox(const char *title, const char *text, int icon) {
    FUZZ_CHECK(title != nullptr && text != nullptr);
    FUZZ_CHECK(strnlen(text, ostrel::engine::kMessageSize) < static_cast<size_t>(ostrel::engine::kMessageSize));
    ++shownBoxes.count;
    shownBoxes.title = title;
    shownBoxes.text = text;
    shownBoxes.icon = icon;
    FUZZ_CHECK(IsWellFormedCp932(shownBoxes.title));
    FUZZ_CHECK(IsWellFormedCp932(shownBoxes.text));
}

inline void InstallBoxRecorder() { Num_Form_SetMessageBox(RecordBox); }

inline void ForgetBoxes() { shownBoxes = ShownBoxes{}; }

// The box of a code as the library must show it.
inline void CheckBoxOfCode(int code) {
    const bool fatal = code >= 100;
    FUZZ_CHECK(shownBoxes.title == (fatal ? kFatalTitle : kWarningTitle));
    FUZZ_CHECK(shownBoxes.icon == (fatal ? OSTREL_ICON_ERROR : OSTREL_ICON_WARNING));
    const char *message = ostrel::engine::MessageOfCode(code);
    FUZZ_CHECK(message != nullptr);
    FUZZ_CHECK(shownBoxes.text == std::string(kCodePrefix) + std::to_string(code) + message);
}

// Exactly the boxes expected since the last ForgetBoxes: none, or one that
// shows code.
inline void CheckBoxes(int expected, int code) {
    FUZZ_CHECK(shownBoxes.count == expected);
    if (expected > 0) CheckBoxOfCode(code);
    ForgetBoxes();
}

// The classes of codes an evaluation gives.
inline bool IsEvaluationWarning(int code) {
    switch (code) {
        case 10: case 12: case 13: case 14: case 15: case 16: case 17: case 18: case 19: case 20:
        case 25: case 26: case 27: case 28:
            return true;
        default:
            return false;
    }
}

inline bool IsEvaluationFatal(int code) {
    switch (code) {
        case 100: case 102: case 103: case 104: case 105: case 106: case 109:
        case 111: case 112: case 113: case 114:
            return true;
        default:
            return false;
    }
}

inline bool IsEvaluationCode(int code) { return code == 0 || IsEvaluationWarning(code) || IsEvaluationFatal(code); }

}  // namespace zerkon::fuzz
