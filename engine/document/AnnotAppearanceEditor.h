#pragma once
// What an appearance build asks of the document-update editor (which lives
// above the engine and installs itself by passing an implementation).
#include "core/PDFValue.h"

class CFontManager;
class DynString;

class AnnotAppearanceEditor {
public:
    virtual ~AnnotAppearanceEditor() = default;
    // A new stream of the writer with the dictionary (taken over) and the
    // content, Flate-compressed when compress is set; *out refers to it.
    virtual bool newStream(PDFValue dict, const DynString &content, bool compress, PDFValue *out) = 0;
    // The stream made an indirect object of the writer; *out is its reference.
    virtual bool makeIndirect(const PDFValue &stream, PDFValue *out) = 0;
    // The editor's font manager, which writes captions and overlay text;
    // null when it has none.
    virtual CFontManager *GetFontManager() { return nullptr; }
};

namespace tavro {

// Appearances built for drawing only: streams stay in memory and an
// "indirect" object is the stream itself.
class MemoryAppearanceEditor : public AnnotAppearanceEditor {
public:
    bool newStream(PDFValue dict, const DynString &content, bool compress, PDFValue *out) override;
    bool makeIndirect(const PDFValue &stream, PDFValue *out) override;
};

}  // namespace tavro
