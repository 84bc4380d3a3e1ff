/*
 * Defines the shared search state and refuses arguments, setting the code before ShowErrorMessage,
 * which takes none.
 */
#include "roots/search_state.h"

#include "engine/engine.h"
#include "ostrel.h"

namespace ostrel::roots {

SearchState searchState;

int16_t RefuseArguments(int16_t code) {
    engine::SetReturnCode(code);
    engine::ShowErrorMessage();
    return code;
}

}  // namespace ostrel::roots
