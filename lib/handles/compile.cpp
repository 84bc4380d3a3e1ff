// ostrel_compile and ostrel_free: a formula compiled by the engine's own
// stages, in the order the cached Num_Form_Calc runs them (copy, the empty
// text, normalise, compile, the recording evaluation), under the engine
// lock; the record it leaves is copied into the compiled formula. The
// engine's cache is emptied afterwards, so that the classic entries never
// take this record for one of theirs.
//
// A fatal code comes with the place in the caller's text that it is about:
// the normalisation's and the pairing's codes are located on the normalised
// text (source_text.h), the evaluation's where the evaluator noted them.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "engine/codes.h"
#include "handles/handle.h"
#include "handles/source_text.h"

namespace ostrel::handles {

namespace {

using namespace ostrel::engine;

// The caller's text in the language it asked for; a message longer than
// the room is cut before the character that does not fit.
void CopyMessage(ostrel_error &error, int32_t code) {
    const char *message = ostrel_code_message(code, error.language);
    if (message == nullptr) message = ostrel_code_message(code, OSTREL_LANGUAGE_ENGLISH);
    if (message == nullptr) message = "";
    size_t length = std::min(std::strlen(message), sizeof error.message - 1);
    // A UTF-8 continuation byte would be the middle of a character.
    while (length > 0 && message[length] != '\0' && (static_cast<unsigned char>(message[length]) & 0xC0) == 0x80) {
        --length;
    }
    std::memcpy(error.message, message, length);
    error.message[length] = '\0';
}

// The stages, under the lock. Leaves the code in returnCode; on success
// the engine's record answers text. *normalised receives the engine's
// normalised text when normalisation ran to its end.
int16_t CompileIntoRecord(const char *text, std::string *normalised) {
    engineState.fatalStart = -1;
    engineState.fatalEnd = -1;
    CopyFormula(text);
    if (IsFatal(engineState.returnCode)) return engineState.returnCode;
    if (engineState.formula[0] == '\0') return kEmptyFormula;
    NormaliseFormula();
    if (engineState.returnCode != kFormulaTooLong) *normalised = engineState.formula;
    if (IsFatal(engineState.returnCode)) return engineState.returnCode;
    ForgetCompiledFormula();
    CompileFormula();
    if (IsFatal(engineState.returnCode)) return engineState.returnCode;
    EvaluateAndRecord();
    return evaluationRecord.fatalCode;
}

// Where the fatal code lies in the normalised text: first and last byte.
// The engine's normalised text must be the one the places were carried
// along with.
bool LocateFatalCode(const SourceText &normalised, const std::string &engineText, int16_t code, int *first,
                     int *last) {
    if (normalised.bytes != engineText) return false;
    if (code == kBadWord || code == kMissingOpening || code == kMissingClosing || code == kEmptyParentheses) {
        if (LocateTextCode(normalised.bytes, code, first, last)) return true;
    }
    if (engineState.fatalStart < 0) return false;
    *first = engineState.fatalStart;
    *last = engineState.fatalEnd;
    return true;
}

}  // namespace

std::mutex &EngineLock() {
    static std::mutex lock;
    return lock;
}

void SetError(ostrel_error *error, int32_t code) {
    if (error == nullptr) return;
    error->code = code;
    error->offset = -1;
    error->length = 0;
    CopyMessage(*error, code);
}

}  // namespace ostrel::handles

using namespace ostrel::handles;
using namespace ostrel::engine;

extern "C" {

OSTREL_API ostrel_formula *ostrel_compile(const char *text, int32_t encoding, ostrel_error *error) {
    if (text == nullptr || text[0] == '\0') {
        SetError(error, kEmptyFormula);
        return nullptr;
    }
    const SourceText source = encoding == OSTREL_TEXT_CP932 ? FromCp932(text) : FromUtf8(text);
    // Text past the longest formula is refused before the engine sees it,
    // as the engine itself refuses it.
    if (source.bytes.size() > static_cast<size_t>(kFormulaMax)) {
        SetError(error, kFormulaTooLong);
        return nullptr;
    }
    auto *formula = new (std::nothrow) ostrel_formula;
    if (formula == nullptr) {
        SetError(error, OSTREL_BAD_LOOP_COUNT);  // no room
        return nullptr;
    }
    std::memcpy(formula->text, source.bytes.c_str(), source.bytes.size() + 1);

    int16_t code = kSuccess;
    Place place;
    {
        std::lock_guard<std::mutex> hold(EngineLock());
        std::string engineText;
        code = CompileIntoRecord(formula->text, &engineText);
        int first = 0;
        int last = 0;
        const SourceText normalised = IsFatal(code) ? Normalised(source) : SourceText{};
        if (IsFatal(code) && LocateFatalCode(normalised, engineText, code, &first, &last)) {
            place = PlaceOf(normalised, first, last);
        }
        if (!IsFatal(code)) formula->record = evaluationRecord;
        ForgetCompiledFormula();
    }
    if (IsFatal(code)) {
        delete formula;
        SetError(error, code);
        if (error != nullptr) {
            error->offset = place.offset;
            error->length = place.offset < 0 ? 0 : place.length;
        }
        return nullptr;
    }
    formula->prefix = ReplayPrefix(formula->record);
    SetError(error, kSuccess);
    return formula;
}

OSTREL_API void ostrel_free(ostrel_formula *formula) { delete formula; }

}  // extern "C"
