#pragma once
// Appearance streams made objects of the incremental writer, as the
// document-update editor makes them. Header only.
#include <cstdlib>
#include <cstring>

#include "core/DynString.h"
#include "core/MemStream.h"
#include "document/AnnotAppearanceEditor.h"
#include "writer/XTavroWriter.h"

namespace tavro::test {

class WriterAppearanceEditor : public AnnotAppearanceEditor {
public:
    explicit WriterAppearanceEditor(XTavroWriter *w) : writer(w) {}

    bool newStream(PDFValue dict, const DynString &content, bool, PDFValue *out) override {
        const int length = content.getLength();
        char *bytes = static_cast<char *>(std::malloc(static_cast<size_t>(length) + 1));
        std::memcpy(bytes, content.getCString(), static_cast<size_t>(length));
        PDFValue lengthValue;
        dict.getDict()->set("Length", *lengthValue.initInt(length));
        PDFValue stream;
        stream.initStream(new MemStream(bytes, 0, length, dict, true));
        XPDObj *obj = writer->NewObjectFrom(&stream);
        if (!obj) return false;
        out->initXPDObj(obj);
        return true;
    }
    // Streams made here are objects already.
    bool makeIndirect(const PDFValue &stream, PDFValue *out) override {
        if (!stream.isXPDObj()) return false;
        *out = stream;
        return true;
    }

private:
    XTavroWriter *writer;
};

}  // namespace tavro::test
