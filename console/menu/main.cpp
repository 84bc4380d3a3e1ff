// zerkon-menu: interactive console solver.
#include "console.h"
#include "menu.h"

int main() {
    zerkon::console::StartConsole();
    return zerkon::menu::RunMenu(zerkon::console::StandardConsole());
}
