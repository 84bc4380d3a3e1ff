// $Pelnor2: serves requests for one prepared formula through the state
// word of "$$share" until the host sets 2 or ends.
//
// Ready: it writes 3. Each request: the host writes x, y, z and then 1; the
// worker evaluates, writes the value and the code, then 0. Between
// requests it spins briefly and then sleeps in short steps.
#include "platform/process.h"
#include "worker.h"

using namespace ostrel;

namespace {

// How many pauses pass between two looks at the host while spinning.
constexpr int kHostCheckInterval = 256;

}  // namespace

int main() {
    outside::SilenceMessageBoxes();
    int host = outside::HostProcess();
    platform::SharedBlock block;
    char formula[engine::kFormulaSize];
    if (!outside::OpenHostShare(host, &block)) return outside::kNoHostBlock;
    if (!outside::ReadPreparedFormula(host, formula)) return outside::kNoHostBlock;
    auto *share = static_cast<workers::ShareBlock *>(block.view);
    workers::StoreState(share, workers::kStateReady);
    int round = 0;
    while (true) {
        int16_t state = workers::LoadState(share);
        if (state == workers::kStateRequest) {
            outside::AnswerRequest(formula, share);
            workers::StoreState(share, workers::kStateIdle);
            round = 0;
            continue;
        }
        if (state == workers::kStateQuit) break;
        if (round % kHostCheckInterval == 0 && !outside::HostIsAlive(host)) {
            outside::RemoveBlocksOfEndedHost(host, &block);
            return outside::kHostEnded;
        }
        platform::PollPause(&round);
    }
    platform::ReleaseSharedBlock(&block, false);
    return outside::kAnswered;
}
