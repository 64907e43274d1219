#include "writer/RichContentsRuns.h"

#include <cmath>

#include "core/DynString.h"
#include "document/RichContentsEdit.h"
#include "writer/RichTextDoc.h"

namespace tavro {

namespace {

constexpr double kColorScale = 255;

// Colours are stored in the XHTML as bytes.
bool SameColorByte(double a, double b) { return std::lround(a * kColorScale) == std::lround(b * kColorScale); }

// Sets the change on the style; true when it differed.
bool ApplyChange(CRichTextStyle *s, const RichRunChange &c) {
    switch (c.property) {
        case RichRunChange::fontName:
            if (!c.name || (s->fontName && s->fontName->compareCStr(c.name) == 0)) return false;
            ParseFontStyleSuffix(s, c.name);
            s->fontState = 0;
            return true;
        case RichRunChange::fontSize:
            if (s->fontSize == c.size) return false;
            s->fontSize = c.size;
            return true;
        case RichRunChange::color:
            if (SameColorByte(s->r, c.rgb[0]) && SameColorByte(s->g, c.rgb[1]) && SameColorByte(s->b, c.rgb[2]))
                return false;
            s->r = c.rgb[0];
            s->g = c.rgb[1];
            s->b = c.rgb[2];
            return true;
        case RichRunChange::decoration:
            if (s->underline == int32_t(c.underline) && s->lineThrough == int32_t(c.lineThrough)) return false;
            s->underline = c.underline;
            s->lineThrough = c.lineThrough;
            return true;
        case RichRunChange::alignment:
            if (s->textAlign == c.align) return false;
            s->textAlign = c.align;
            return true;
        case RichRunChange::lineHeight:
            if (s->lineHeight == c.height) return false;
            s->lineHeight = c.height;
            return true;
    }
    return false;
}

class RichTextRunEditor : public RichContentsEditor {
public:
    DynString *applyToRuns(const DynString *rc, const RichRunChange &change) override {
        CRichTextDoc doc;
        if (doc.LoadXhtml(nullptr, rc) == 0) return nullptr;
        bool changed = false;
        // Every listed style: the runs' and the body's, which the writer
        // takes as the base of the runs.
        for (int i = 0; i < doc.getStyleCount(); ++i) changed = ApplyChange(doc.getStyle(i), change) || changed;
        if (!changed) return nullptr;
        doc.CompactStyles();
        return doc.ToXhtml(0, -1);
    }
};

}  // namespace

void InstallRichContentsEditor() {
    static RichTextRunEditor editor;
    SetRichContentsEditor(&editor);
}

}  // namespace tavro
