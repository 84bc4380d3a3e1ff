// zerkon-window: the windowed solver.
#include "window.h"

#include <cstdio>

int main(int argc, char **argv) {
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
