// Lines that both console programs' result screens share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console.h"

namespace zerkon::console {

// Room of the root array the programs hand to the library; the library
// stores at most 10 roots in it.
constexpr std::size_t kRootArraySize = 12;

// "復帰コード＝ " and the code, line end.
void WriteReturnCodeLine(const Console &console, std::int32_t returnCode);

// The single line that replaces the roots when the search failed.
void WriteErrorLine(const Console &console);

// "解の数 ＝ " and the count, line end; then one line per root, each led by
// four form feeds. Only the roots the array holds are listed, whatever the
// count says.
void WriteRootLines(const Console &console, std::int32_t rootCount,
                    const double (&roots)[kRootArraySize]);

// An empty line and "Enterキーを押して下さい。", then one character is read
// and discarded. Returns false at end of input.
bool Pause(const Console &console);

}  // namespace zerkon::console
