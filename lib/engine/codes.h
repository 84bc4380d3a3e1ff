// The one table of return codes: for each code its name in ostrel.h, its
// class, the message that the library's box shows after the number (code
// page 932 bytes, two leading blanks), the same message in UTF-8 without
// the blanks, and one line of English. The box, the exported queries
// (ostrel_code_name, ostrel_code_message, ostrel_codes), the help's table
// and the README's table all read it.
#pragma once

#include <cstdint>
#include <span>

#include "ostrel.h"

namespace ostrel::engine {

enum class CodeClass : uint8_t { kSuccess, kWarning, kFatal };

struct CodeRow {
    int16_t code;
    const char *name;      // "OSTREL_..."
    CodeClass codeClass;
    const char *message;   // shown by the box; nullptr for success, which no box explains
    const char *japanese;  // UTF-8, without the leading blanks
    const char *english;   // one line
};

// The blanks that begin every message of the box, parting it from the number.
constexpr int kMessageIndent = 2;

// Every row, in ascending order of code; success first.
std::span<const CodeRow> CodeRows();

// The row of code, or nullptr when the table has none.
const CodeRow *CodeRowOf(int32_t code);

}  // namespace ostrel::engine
