// $Pelnor2: serves requests for one prepared formula through the state
// word of "$$share" until the host sets 2 or ends.
//
// Ready: it writes 3. Each request: the host writes x, y, z and then 1; the
// worker evaluates, writes the value and the code, then 0. Between
// requests it gives the processor up for a short while and then sleeps
// until the host wakes it (stateword.h); a second thread sleeps until the
// host ends.
#include "worker.h"
#include "workers/stateword.h"

using namespace ostrel;

namespace {

bool IsRequestOrQuit(int16_t state) {
    return state == workers::kStateRequest || state == workers::kStateQuit;
}

int ServeRequests(workers::ShareBlock *share, const char *formula) {
    workers::StoreState(share, workers::kStateReady);
    while (true) {
        workers::AwaitStateAsWorker(share, IsRequestOrQuit);
        if (workers::LoadState(share) == workers::kStateQuit) return outside::kAnswered;
        outside::AnswerRequest(formula, share);
        workers::StoreState(share, workers::kStateIdle);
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
