#pragma once
// The options a widget test starts the whole program with: the services
// the test installed stay, the Korean table and the outside libraries are
// looked for in the build's program folder, and the window has a fixed
// size (0 x 0: maximised).
#include "shell/ShellFolders.h"
#include "shell/ui/CTavroEditorApp.h"

namespace tavro::test {

inline CTavroEditorApp::Options TestFrameOptions(int width = 0, int height = 0) {
    CTavroEditorApp::Options options;
    options.installServices = false;
    options.programFolder = GetProgramFolder();
    options.width = width;
    options.height = height;
    return options;
}

}  // namespace tavro::test
