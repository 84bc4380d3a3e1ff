#include "roots/progress.h"

namespace ostrel::roots {

OstrelProgressHandler progressHandler = nullptr;

}  // namespace ostrel::roots

extern "C" OSTREL_API OstrelProgressHandler Num_Form_SetProgress(OstrelProgressHandler handler) {
    const OstrelProgressHandler previous = ostrel::roots::progressHandler;
    ostrel::roots::progressHandler = handler;
    return previous;
}
