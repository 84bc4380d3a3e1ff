// $Pelnor1: evaluates the prepared formula once at the point in "$$share",
// writes the value and the code there, and ends.
#include "worker.h"

using namespace ostrel;

int main() {
    outside::SilenceMessageBoxes();
    int host = outside::HostProcess();
    platform::SharedBlock share;
    char formula[engine::kFormulaSize];
    if (!outside::OpenHostShare(host, &share)) return outside::kNoHostBlock;
    if (!outside::ReadPreparedFormula(host, formula)) return outside::kNoHostBlock;
    outside::AnswerRequest(formula, static_cast<workers::ShareBlock *>(share.view));
    platform::ReleaseSharedBlock(&share, false);
    return outside::kAnswered;
}
