#include "roots/search_state.h"

#include "engine/engine.h"
#include "ostrel.h"

namespace ostrel::roots {

SearchState searchState;

int16_t Evaluate(const char *formula, double x, double y, double z) {
    const int32_t code = Num_Form_Calc(formula, x, y, z, &searchState.value);
    searchState.lastCode = static_cast<int16_t>(code);
    return searchState.lastCode;
}

int16_t RefuseArguments(int16_t code) {
    engine::SetReturnCode(code);
    engine::ShowErrorMessage();
    return code;
}

}  // namespace ostrel::roots
