#include "batch.h"

#include "ostrel.h"
#include "texts.h"

namespace zerkon::batch {

namespace {

// The program's state: fixed for the whole run but for the search's answer.
struct BatchState {
    char equation[console::kEquationCapacity] = "x^3-3*x+1";
    double xlow = -10.0;
    double xhigh = 10.0;
    double y = 0.0;
    double z = 0.0;
    std::int32_t returnCode = 0;
    std::int32_t rootCount = 0;
    double roots[console::kRootArraySize] = {};
};

BatchState state;

}  // namespace

void WriteResultScreen(const console::Console &console, const char *equation,
                       std::int32_t returnCode, std::int32_t rootCount,
                       const double (&roots)[console::kRootArraySize]) {
    console::Write(console, console::texts::kBatchEquation);
    console::WriteLine(console, equation);
    console::WriteReturnCodeLine(console, returnCode);
    console::LineEnd(console);
    if (returnCode != 0) {
        console::WriteErrorLine(console);
        return;
    }
    console::WriteRootLines(console, rootCount, roots);
    if (rootCount == 0) console::WriteLine(console, console::texts::kBatchZeroRoots);
}

int RunBatch(const console::Console &console) {
    // Nothing is written before the search, so a box the library shows
    // during it is not followed by anything but the cleared screen.
    state.returnCode = Brent(state.equation, state.xlow, state.xhigh, state.y, state.z,
                             &state.rootCount, state.roots);
    console::ClearScreen(console);
    WriteResultScreen(console, state.equation, state.returnCode, state.rootCount, state.roots);
    console::Pause(console);
    return 0;
}

}  // namespace zerkon::batch
