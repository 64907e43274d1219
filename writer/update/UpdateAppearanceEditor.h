#pragma once
// Annotation appearance builds through the document-update editor: their
// streams become new objects of the editor's incremental writer, and their
// text goes through the editor's font manager.
#include "document/AnnotAppearanceEditor.h"

class CDocUpdateEditor;

class UpdateAppearanceEditor : public AnnotAppearanceEditor {
public:
    explicit UpdateAppearanceEditor(CDocUpdateEditor *editorA) : editor(editorA) {}

    bool newStream(PDFValue dict, const DynString &content, bool compress, PDFValue *out) override;
    // The streams made here are writer objects already.
    bool makeIndirect(const PDFValue &stream, PDFValue *out) override;
    CFontManager *GetFontManager() override;

private:
    CDocUpdateEditor *editor;
};
