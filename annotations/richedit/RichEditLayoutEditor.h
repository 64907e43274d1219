#pragma once
// The appearance editor of the in-place editor's layouts: the appearance
// built after every keystroke stays in memory (nothing reaches the writer
// until the owner commits the edit) and the text is written with the
// editing service's font manager.
#include "document/AnnotAppearanceEditor.h"

namespace tavro {

class RichEditLayoutEditor final : public MemoryAppearanceEditor {
public:
    explicit RichEditLayoutEditor(CFontManager *fonts) : fonts_(fonts) {}
    CFontManager *GetFontManager() override { return fonts_; }

private:
    CFontManager *fonts_;
};

}  // namespace tavro
