// $Pelnor4: runs the root search Brent on the prepared formula between
// the bounds in "$$Brent" with y = z = 0, and writes the root count, the
// roots and the search's code there (the code last: it tells the host
// that the answer is complete).
#include "ostrel.h"
#include "worker.h"

using namespace ostrel;

namespace {

int Search(const workers::HostBlockNames &names) {
    platform::SharedBlock block;
    char formula[engine::kFormulaSize];
    if (!platform::OpenSharedBlock(names.brent, sizeof(workers::BrentBlock), &block))
        return outside::kNoHostBlock;
    if (!outside::ReadPreparedFormula(names, formula)) return outside::kNoHostBlock;
    auto *brent = static_cast<workers::BrentBlock *>(block.view);
    int32_t count = 0;
    double roots[workers::kBrentRootRoom] = {};
    int32_t code = Brent(formula, brent->xlow, brent->xhigh, 0.0, 0.0, &count, roots);
    if (count < 0) count = 0;
    if (count > workers::kBrentRootRoom) count = workers::kBrentRootRoom;
    for (int i = 0; i < count; ++i) brent->roots[i] = roots[i];
    brent->count = count;
    __atomic_store_n(&brent->searchCode, code, __ATOMIC_RELEASE);
    platform::ReleaseSharedBlock(&block, false);
    return outside::kAnswered;
}

}  // namespace

// A search over a wide range takes long: it ends with the host, not after it.
int main() { return outside::RunForHost(outside::HostWatch::Throughout, Search); }
