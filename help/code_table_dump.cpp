// zerkon-code-table: prints the library's table of return codes for the
// help's generator, one line per code, fields separated by tabs:
//
//   code  class (warning or fatal)  name  message (UTF-8, its two leading
//   blanks kept)  one-line English meaning
//
// It reads the engine's own table, so the help can never miss a code that
// the library knows. The name stays empty while the table has no names.
#include <cstdint>
#include <cstdio>
#include <string>

#include "code_meanings.h"
#include "engine/engine.h"
#include "textcodec.h"

namespace {

const char *EnglishMeaning(int code) {
    for (const zerkon::help::CodeMeaning &row : zerkon::help::kCodeMeanings)
        if (row.code == code) return row.english;
    return "";
}

}  // namespace

int main() {
    namespace engine = ostrel::engine;
    for (int code = 1; code <= INT16_MAX; ++code) {
        const char *message = engine::MessageOfCode(code);
        if (message == nullptr) continue;
        const std::string text = zerkon::text::Convert(message, "CP932", "UTF-8");
        std::printf("%d\t%s\t%s\t%s\t%s\n", code, code >= engine::kFirstFatal ? "fatal" : "warning", "",
                    text.c_str(), EnglishMeaning(code));
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
