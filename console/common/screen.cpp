/*
 * Composes the result lines from the console layer's calls: labels go through Write, which
 * converts them, numbers through their own writers, and LineEnd flushes each finished line.
 */
#include "screen.h"

#include "texts.h"

namespace zerkon::console {

namespace {

constexpr int kRootIndent = 4;

}  // namespace

void WriteReturnCodeLine(const Console &console, std::int32_t returnCode) {
    Write(console, texts::kReturnCode);
    WriteInteger(console, returnCode);
    LineEnd(console);
}

void WriteErrorLine(const Console &console) {
    WriteLine(console, texts::kErrorLine);
}

void WriteRootLines(const Console &console, std::int32_t rootCount,
                    const double (&roots)[kRootArraySize]) {
    Write(console, texts::kRootCount);
    WriteInteger(console, rootCount);
    LineEnd(console);
    // The count above is printed as given, but the loop stops at the array's end: 20 would list 12
    // roots, a negative count none.
    for (std::int32_t i = 0; i < rootCount && static_cast<std::size_t>(i) < kRootArraySize; ++i) {
        Indent(console, kRootIndent);
        Write(console, texts::kRoot);
        WriteNumber(console, roots[i]);
        LineEnd(console);
    }
}

bool Pause(const Console &console) {
    LineEnd(console);
    WriteLine(console, texts::kPressEnter);
    return ReadCharacter(console);
}

}  // namespace zerkon::console
