#pragma once
// What the free-text style setters ask of the rich-text model, which lives
// with the writer: one property set on every run of a rich contents (RC)
// string. The writer installs its model at start-up; without one the
// setters leave RC as it is.
#include <cstdint>

class DynString;

namespace tavro {

struct RichRunChange {
    enum Property { fontName, fontSize, color, decoration, alignment, lineHeight };
    Property property = fontName;
    const char *name = nullptr;  // fontName: the font, with its style suffix
    double size = 0;             // fontSize
    double rgb[3] = {0, 0, 0};   // color
    bool underline = false;      // decoration
    bool lineThrough = false;
    int32_t align = 0;   // alignment: the run style's value
    int32_t height = 0;  // lineHeight: the run style's value
};

class RichContentsEditor {
public:
    virtual ~RichContentsEditor() = default;
    // The contents with the change made on every run whose value differs,
    // as a new text string; null when no run changed or rc cannot be read.
    virtual DynString *applyToRuns(const DynString *rc, const RichRunChange &change) = 0;
};

// Not owned; null removes it.
void SetRichContentsEditor(RichContentsEditor *editor);
RichContentsEditor *GetRichContentsEditor();

}  // namespace tavro
