// $Pelnor2: serves requests for one prepared formula through the state
// word of "$$share" until the host sets 2 or ends.
//
// Ready: it writes 3. Each request: the host writes x, y, z and then 1; the
// worker evaluates, writes the value and the code, then 0. Between
// requests it spins briefly and then sleeps until the host wakes it
// (stateword.h); a second thread sleeps until the host ends.
#include "platform/process.h"
#include "worker.h"
#include "workers/stateword.h"

using namespace ostrel;

namespace {

// After an answer the worker stays awake this long for the next request.
constexpr int64_t kSpinNanoseconds = 100'000;

bool IsRequestOrQuit(int16_t state) {
    return state == workers::kStateRequest || state == workers::kStateQuit;
}

int ServeRequests(workers::ShareBlock *share, const char *formula) {
    using workers::Side;
    workers::ChangeState(share, workers::kStateReady, Side::Host);
    while (true) {
        while (!workers::AwaitState(share, Side::Worker, IsRequestOrQuit, kSpinNanoseconds, -1)) {
        }
        if (workers::LoadState(share) == workers::kStateQuit) return outside::kAnswered;
        outside::AnswerRequest(formula, share);
        workers::ChangeState(share, workers::kStateIdle, Side::Host);
    }
}

int Serve(const workers::HostBlockNames &names) {
    platform::SharedBlock block;
    char formula[engine::kFormulaSize];
    if (!outside::OpenHostShare(names, &block) || !outside::ReadPreparedFormula(names, formula))
        return outside::kNoHostBlock;
    int status = ServeRequests(static_cast<workers::ShareBlock *>(block.view), formula);
    platform::ReleaseSharedBlock(&block, false);
    return status;
}

}  // namespace

int main() { return outside::RunForHost(outside::HostWatch::Throughout, Serve); }
