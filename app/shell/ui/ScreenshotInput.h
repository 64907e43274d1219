#pragma once
// The input steps of a screenshot run, given to the page view as a user's
// mouse, keys and input method would give them (synthetic Qt events
// through QTest's delivery, so shortcuts and modifiers act as for a real
// press).
#include <string>

#include "shell/ScreenshotSteps.h"

class CTavroEditorView;

namespace tavro {

// Runs a click, double click, drag, key or input-method step on the view;
// false with a message when it cannot (a page that is not there, a key
// Qt does not know).
bool RunScreenshotInput(CTavroEditorView *view, const ScreenshotStep &step, std::string *error);

}  // namespace tavro
