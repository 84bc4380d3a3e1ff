// The help command of zerkon-window (FE$HELP_ON, declared in window.h):
// zerkon.chm in the desktop's viewer when the desktop has one, else the
// help's pages in a help window of the program's own, else a box.
#pragma once

#include <string>

namespace zerkon::window {

// The help window's object name: a child window of the main form, found by
// this name when the command is chosen again.
inline constexpr const char *kHelpWindowName = "HELPWINDOW";

// Tests: look for zerkon.chm and the help's pages from `folder` instead of
// the program's folder ("" restores the program's folder).
void SetHelpFolderForTesting(const std::string &folder);

}  // namespace zerkon::window
