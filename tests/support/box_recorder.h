// Records the library's message boxes instead of showing them, for the
// tests and the fuzz harnesses alike. Each box keeps the code page 932
// bytes the library handed over and the same text in UTF-8, as the user
// reads it.
//
// The recorder calls Num_Form_SetMessageBox by name: it records the boxes
// of whichever library the program links (the shared library or its parts).
#pragma once

#include <string>
#include <vector>

#include "ostrel.h"

namespace zerkon::testing {

struct RecordedBox {
    std::string rawTitle;  // code page 932, as handed over
    std::string rawText;
    std::string title;  // UTF-8
    std::string text;
    int icon = 0;
};

// The boxes recorded since the last ForgetRecordedBoxes.
std::vector<RecordedBox> &RecordedBoxes();
void ForgetRecordedBoxes();

// The handler itself, for code that installs it by hand.
void RecordBox(const char *title, const char *message, int icon);

// Installs the recorder with no box recorded yet, and puts the previous
// handler back when it goes.
class BoxRecorder {
public:
    BoxRecorder();
    ~BoxRecorder();
    BoxRecorder(const BoxRecorder &) = delete;
    BoxRecorder &operator=(const BoxRecorder &) = delete;

private:
    OstrelMessageBoxHandler previous_ = nullptr;
};

// The titles and the start of the text of the library's boxes, in UTF-8.
inline constexpr const char *kFatalTitle = "致命的エラー";
inline constexpr const char *kWarningTitle = "警告エラー";
inline constexpr const char *kCodePrefix = "エラーコード＝";

}  // namespace zerkon::testing
