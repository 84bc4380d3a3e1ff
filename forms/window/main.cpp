// zerkon-window: the windowed solver.
#include "window.h"

#include <clocale>
#include <cstdio>

int main(int argc, char **argv) {
    // The solver is its windows: without a display there is nothing to
    // show and nothing to answer, so it says so and ends.
    std::setlocale(LC_ALL, "");
    if (zerkon::forms::DisplayMissing()) {
        zerkon::forms::WriteError(zerkon::forms::Cp932(
            "zerkon-window: ウィンドウを表示する画面がありません。デスクトップ（DISPLAY または "
            "WAYLAND_DISPLAY のある環境）で起動して下さい。"));
        return 1;
    }
    zerkon::forms::Application application(argc, argv);
    std::unique_ptr<zerkon::forms::Form> mainForm = zerkon::window::LoadMainForm();
    if (mainForm == nullptr) {
        std::fprintf(stderr, "zerkon-window: %s cannot be loaded\n", zerkon::window::kMainFormFile);
        return 1;
    }
    const int status = zerkon::forms::RunMainForm(*mainForm);
    // The result form goes with the program.
    zerkon::window::State().resultForm.reset();
    return status;
}
