// zerkon-batch: console solver of one built-in equation.
#include "batch.h"
#include "console.h"

int main() {
    zerkon::console::StartConsole();
    return zerkon::batch::RunBatch(zerkon::console::StandardConsole());
}
