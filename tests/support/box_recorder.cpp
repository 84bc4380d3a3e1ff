/*
 * Stores message boxes in one list for the whole program. A new BoxRecorder empties that list,
 * even while another is active, and the boxes stay readable after it is gone.
 */
#include "box_recorder.h"

#include "textcodec.h"

namespace zerkon::testing {

namespace {

std::vector<RecordedBox> recorded;

}  // namespace

std::vector<RecordedBox> &RecordedBoxes() { return recorded; }

void ForgetRecordedBoxes() { recorded.clear(); }

void RecordBox(const char *title, const char *message, int icon) {
    RecordedBox box;
    // A std::string cannot be built from null, so null is recorded as empty.
    box.rawTitle = title != nullptr ? title : "";
    box.rawText = message != nullptr ? message : "";
    box.title = zerkon::text::Convert(box.rawTitle, "CP932", "UTF-8");
    box.text = zerkon::text::Convert(box.rawText, "CP932", "UTF-8");
    box.icon = icon;
    recorded.push_back(std::move(box));
}

BoxRecorder::BoxRecorder() {
    recorded.clear();
    previous_ = Num_Form_SetMessageBox(RecordBox);
}

BoxRecorder::~BoxRecorder() { Num_Form_SetMessageBox(previous_); }

}  // namespace zerkon::testing
