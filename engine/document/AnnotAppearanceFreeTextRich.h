#pragma once
// What free-text appearances ask of the writer beyond the font manager's
// interface: rich contents laid out by its rich-text writer, and the
// in-place editor's baseline request and box list. The writer installs
// the hooks; without them rich contents draw as their plain text.
#include <memory>

class CFontManager;
class DynString;
class PDFValue;

class RichFreeTextLayout {
public:
    virtual ~RichFreeTextLayout() = default;
    // The size of the first character's style, in points.
    virtual double firstSize() const = 0;
    // Lays the contents out in the box (x1 = 0, y2 = 0: the origin is its
    // top-left corner); out null only measures. reach (null, or two
    // values): how far lines reach beyond the box on the left and right.
    virtual void write(PDFValue *fontsUsed, DynString *out, int flags, double x1, double y1, double x2, double y2,
                       double *usedWidth, double *usedHeight, double reach[2]) = 0;
    // The same turned by rotation inside the box.
    virtual void writeRotated(PDFValue *fontsUsed, DynString *out, int rotation, int flags, double x1, double y1,
                              double x2, double y2) = 0;
};

namespace tavro {

// Free texts of this generation or above are the in-place editor's own
// (text blocks): their margins stay and their text is never clipped.
constexpr int kEditorObjectGen = 20000;
// An editor's text block of several lines carries this true key: its
// lines wrap inside its rectangle, the typewriter growing only downwards
// (a one-line block grows towards the page's edge as it is typed on).
constexpr const char *kWrapInBoxKey = "_WRAPINBOX_";

struct FreeTextWriterHooks {
    // The layout of rich contents (a PDF text string), null when they
    // hold no character.
    std::unique_ptr<RichFreeTextLayout> (*makeRichLayout)(CFontManager *fonts, const DynString *richContents);
    // False when the editor asked for no baseline layout; else true with
    // the first corner of the first box of its request.
    bool (*baselineRequest)(CFontManager *fonts, double *ox, double *oy);
    // Appends a box to the manager's box list when it keeps one.
    void (*addBox)(CFontManager *fonts, double x1, double y1, double x2, double y2);
};

void SetFreeTextWriterHooks(const FreeTextWriterHooks *hooks);
// Null until the writer installs them.
const FreeTextWriterHooks *GetFreeTextWriterHooks();

}  // namespace tavro
