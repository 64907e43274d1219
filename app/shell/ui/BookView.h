#pragma once
// The shell's name for its page view.
#include "view/ui/CTavroEditorView.h"

namespace tavro {
using BookView = ::CTavroEditorView;
}
