// $Pelnor3 "formula": evaluates the formula of its one argument at the
// point held in "$$share" (the host's last point; 0, 0, 0 in a new block),
// writes the value and the code there, and prints the point and the value
// as two lines: "x  y  z" and "r  r". A fatal code prints nothing.
#include <iostream>

#include "worker.h"

using namespace ostrel;

namespace {

int Answer(const workers::HostBlockNames &names, const char *formula) {
    platform::SharedBlock block;
    if (!outside::OpenHostShare(names, &block)) return outside::kNoHostBlock;
    auto *share = static_cast<workers::ShareBlock *>(block.view);
    outside::AnswerRequest(formula, share);
    if (!engine::IsFatal(static_cast<int16_t>(share->code))) {
        std::cout << share->x << "  " << share->y << "  " << share->z << std::endl;
        std::cout << share->result << "  " << share->result << std::endl;
    }
    platform::ReleaseSharedBlock(&block, false);
    return outside::kAnswered;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) return outside::kBadArguments;
    return outside::RunForHost(outside::HostWatch::AtTheEnd,
                               [argv](const workers::HostBlockNames &names) {
                                   return Answer(names, argv[1]);
                               });
}
