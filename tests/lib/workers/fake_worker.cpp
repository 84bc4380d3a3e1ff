// Stands in for a worker program and fails the way FAKE_WORKER_MODE says:
//   vanish             ends at once through SIGKILL, without answering
//   vanish-on-request  becomes ready (state 3), then dies at the first request
//   mute               becomes ready when there is a "$$share", then never answers
// Every mode that waits ends when its host ends, so that no test leaves it
// behind even if the library failed to.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "workers/blocks.h"

using namespace ostrel::workers;

namespace {

// The host's end of the line (descriptor 3) hangs up when the host ends.
constexpr int kLine = 3;

bool HostEnded() {
    pollfd line {kLine, POLLIN | POLLRDHUP, 0};
    return poll(&line, 1, 0) != 0;
}

ShareBlock *OpenShare() {
    HostBlockNames names {};
    if (read(kLine, &names, sizeof names) != static_cast<ssize_t>(sizeof names)) return nullptr;
    names.share[sizeof names.share - 1] = '\0';
    int descriptor = shm_open(names.share, O_RDWR, 0);
    if (descriptor < 0) return nullptr;
    void *view = mmap(nullptr, sizeof(ShareBlock), PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
    close(descriptor);
    return view == MAP_FAILED ? nullptr : static_cast<ShareBlock *>(view);
}

void Pause() { usleep(1000); }

void SetState(ShareBlock *share, int16_t state) {
    __atomic_store_n(&share->state, state, __ATOMIC_SEQ_CST);
}

}  // namespace

int main() {
    const char *mode = std::getenv("FAKE_WORKER_MODE");
    if (mode == nullptr) return 10;
    if (std::strcmp(mode, "vanish") == 0) raise(SIGKILL);
    ShareBlock *share = OpenShare();
    if (std::strcmp(mode, "vanish-on-request") == 0) {
        if (share == nullptr) return 11;
        SetState(share, kStateReady);
        while (__atomic_load_n(&share->state, __ATOMIC_SEQ_CST) != kStateRequest && !HostEnded())
            Pause();
        raise(SIGKILL);
    }
    if (std::strcmp(mode, "mute") == 0) {
        if (share != nullptr) SetState(share, kStateReady);
        while (!HostEnded()) Pause();
        return 0;
    }
    return 12;
}
