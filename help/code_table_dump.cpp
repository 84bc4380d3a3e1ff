// zerkon-code-table: prints the library's table of return codes for the
// help's generator, one line per code, fields separated by tabs:
//
//   code  class (warning or fatal)  name  message (UTF-8, its two leading
//   blanks kept)  one-line English meaning
//
// after a first line "#first-fatal", a tab and the first fatal code.
//
// It reads the engine's own table, so the help can never miss a code that
// the library knows. Success, which no box explains, has no line.
#include <cstdio>
#include <string>

#include "engine/codes.h"
#include "textcodec.h"

int main() {
    namespace engine = ostrel::engine;
    std::printf("#first-fatal\t%d\n", OSTREL_FIRST_FATAL);
    for (const engine::CodeRow &row : engine::CodeRows()) {
        if (row.codeClass == engine::CodeClass::kSuccess) continue;
        const std::string text = zerkon::text::Convert(row.message, "CP932", "UTF-8");
        std::printf("%d\t%s\t%s\t%s\t%s\n", row.code,
                    row.codeClass == engine::CodeClass::kFatal ? "fatal" : "warning", row.name,
                    text.c_str(), row.english);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
