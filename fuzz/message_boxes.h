// The message boxes in the harnesses of the library: every box the library
// shows is recorded, and checked to be well formed (one of the two titles,
// the icon of its class, "エラーコード＝", the code and its message, all
// valid code page 932 that fits the library's message buffer).
#pragma once

#include <string>

#include "box_recorder.h"
#include "engine/engine.h"
#include "fuzz_support.h"
#include "ostrel.h"

namespace zerkon::fuzz {

constexpr char kFatalTitle[] = "\x92v\x96\xBD\x93I\x83G\x83\x89\x81[";  // 致命的エラー
constexpr char kWarningTitle[] = "\x8Cx\x8D\x90\x83G\x83\x89\x81[";     // 警告エラー
constexpr char kCodePrefix[] = "\x83G\x83\x89\x81[\x83R\x81[\x83h\x81\x81";  // エラーコード＝

// The boxes come from the recorder the tests use; the harnesses check
// each one's bytes after the call.
inline void InstallBoxRecorder() { Num_Form_SetMessageBox(zerkon::testing::RecordBox); }

inline void ForgetBoxes() { zerkon::testing::ForgetRecordedBoxes(); }

// Every box recorded is valid code page 932 that fits the library's
// message buffer.
inline void CheckBoxesWellFormed() {
    for (const zerkon::testing::RecordedBox &box : zerkon::testing::RecordedBoxes()) {
        FUZZ_CHECK(box.rawText.size() < static_cast<size_t>(ostrel::engine::kMessageSize));
        FUZZ_CHECK(IsWellFormedCp932(box.rawTitle));
        FUZZ_CHECK(IsWellFormedCp932(box.rawText));
    }
}

// The box of a code as the library must show it.
inline void CheckBoxOfCode(int code) {
    const zerkon::testing::RecordedBox &shown = zerkon::testing::RecordedBoxes().back();
    const bool fatal = OSTREL_IS_FATAL(code);
    FUZZ_CHECK(shown.rawTitle == (fatal ? kFatalTitle : kWarningTitle));
    FUZZ_CHECK(shown.icon == (fatal ? OSTREL_ICON_ERROR : OSTREL_ICON_WARNING));
    const char *message = ostrel::engine::MessageOfCode(code);
    FUZZ_CHECK(message != nullptr);
    FUZZ_CHECK(shown.rawText == std::string(kCodePrefix) + std::to_string(code) + message);
}

// Exactly the boxes expected since the last ForgetBoxes: none, or one that
// shows code.
inline void CheckBoxes(int expected, int code) {
    CheckBoxesWellFormed();
    FUZZ_CHECK(zerkon::testing::RecordedBoxes().size() == static_cast<size_t>(expected));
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
