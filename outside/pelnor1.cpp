// $Pelnor1: evaluates the prepared formula once at the point in "$$share",
// writes the value and the code there, and ends.
#include "worker.h"

using namespace ostrel;

namespace {

int Answer(const workers::HostBlockNames &names) {
    platform::SharedBlock share;
    char formula[engine::kFormulaSize];
    if (!outside::OpenHostShare(names, &share)) return outside::kNoHostBlock;
    if (!outside::ReadPreparedFormula(names, formula)) return outside::kNoHostBlock;
    outside::AnswerRequest(formula, static_cast<workers::ShareBlock *>(share.view));
    platform::ReleaseSharedBlock(&share, false);
    return outside::kAnswered;
}

}  // namespace

int main() { return outside::RunForHost(outside::HostWatch::AtTheEnd, Answer); }
