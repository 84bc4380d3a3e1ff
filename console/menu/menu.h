// zerkon-menu: the interactive console solver. A numbered menu sets the
// equation and the bounds of x, runs the library's root search and shows
// the return code, the equation and the roots.
#pragma once

#include "console.h"

namespace zerkon::menu {

// Runs the menu loop until choice 4 or the end of input; returns the exit
// code (always 0).
int RunMenu(const console::Console &console);

}  // namespace zerkon::menu
