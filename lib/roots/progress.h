// The host's progress hook of the root searches (Num_Form_SetProgress).
#pragma once

#include "ostrel.h"

namespace ostrel::roots {

// The handler the host installed, or nullptr.
extern OstrelProgressHandler progressHandler;

}  // namespace ostrel::roots
