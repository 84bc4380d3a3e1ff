// Stands in for a worker program and fails the way FAKE_WORKER_MODE says:
//   vanish             ends at once through SIGKILL, without answering
//   vanish-on-request  becomes ready (state 3), then dies at the first request
//   mute               becomes ready when there is a "$$share", then never answers
// Every mode that waits ends when its host ends, so that no test leaves it
// behind even if the library failed to.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "workers/blocks.h"

using namespace ostrel::workers;

namespace {

ShareBlock *OpenShare(int host) {
    char name[64];
    std::snprintf(name, sizeof name, "%s.%d", kShareBase, host);
    int descriptor = shm_open(name, O_RDWR, 0);
    if (descriptor < 0) return nullptr;
    void *view = mmap(nullptr, sizeof(ShareBlock), PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
    close(descriptor);
    return view == MAP_FAILED ? nullptr : static_cast<ShareBlock *>(view);
}

void Pause() { usleep(1000); }

}  // namespace

int main() {
    const char *mode = std::getenv("FAKE_WORKER_MODE");
    if (mode == nullptr) return 10;
    int host = static_cast<int>(getppid());
    if (std::strcmp(mode, "vanish") == 0) raise(SIGKILL);
    ShareBlock *share = OpenShare(host);
    if (std::strcmp(mode, "vanish-on-request") == 0) {
        if (share == nullptr) return 11;
        StoreState(share, kStateReady);
        while (LoadState(share) != kStateRequest && getppid() == host) Pause();
        raise(SIGKILL);
    }
    if (std::strcmp(mode, "mute") == 0) {
        if (share != nullptr) StoreState(share, kStateReady);
        while (getppid() == host) Pause();
        return 0;
    }
    return 12;
}
