// $Pelnor4: runs the root search Brent on the prepared formula between
// the bounds in "$$Brent" with y = z = 0, and writes the root count, the
// roots and the search's code there.
#include <unistd.h>

#include <chrono>
#include <thread>

#include "ostrel.h"
#include "worker.h"

using namespace ostrel;

namespace {

constexpr auto kHostCheckPeriod = std::chrono::milliseconds(50);

// A search over a wide range takes long: end with the host, not after it.
void WatchHost(int host) {
    std::thread([host] {
        while (outside::HostIsAlive(host)) std::this_thread::sleep_for(kHostCheckPeriod);
        _exit(outside::kHostEnded);
    }).detach();
}

}  // namespace

int main() {
    outside::SilenceMessageBoxes();
    int host = outside::HostProcess();
    char name[platform::kBlockNameSize];
    platform::BlockName(workers::kBrentBase, host, name);
    platform::SharedBlock block;
    char formula[engine::kFormulaSize];
    if (!platform::OpenSharedBlock(name, sizeof(workers::BrentBlock), &block))
        return outside::kNoHostBlock;
    if (!outside::ReadPreparedFormula(host, formula)) return outside::kNoHostBlock;
    WatchHost(host);
    auto *brent = static_cast<workers::BrentBlock *>(block.view);
    int32_t count = 0;
    double roots[workers::kBrentRootRoom] = {};
    int32_t code = Brent(formula, brent->xlow, brent->xhigh, 0.0, 0.0, &count, roots);
    if (count < 0) count = 0;
    if (count > workers::kBrentRootRoom) count = workers::kBrentRootRoom;
    for (int i = 0; i < count; ++i) brent->roots[i] = roots[i];
    brent->searchCode = code;
    brent->count = count;
    platform::ReleaseSharedBlock(&block, false);
    return outside::kAnswered;
}
