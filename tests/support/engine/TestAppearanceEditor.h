#pragma once
// A document-update editor for appearance builds in tests: streams stay in
// memory and "indirect" objects are the streams themselves, counted.
#include <cstdlib>
#include <cstring>

#include "core/DynString.h"
#include "core/MemStream.h"
#include "document/AnnotAppearanceEditor.h"

namespace tavro::test {

class TestAppearanceEditor : public AnnotAppearanceEditor {
public:
    bool newStream(PDFValue dict, const DynString &content, bool compress, PDFValue *out) override {
        ++streams;
        if (compress) ++compressed;
        const int length = content.getLength();
        char *bytes = static_cast<char *>(std::malloc(static_cast<size_t>(length) + 1));
        std::memcpy(bytes, content.getCString(), static_cast<size_t>(length));
        out->initStream(new MemStream(bytes, 0, length, dict, true));
        return true;
    }
    bool makeIndirect(const PDFValue &stream, PDFValue *out) override {
        ++indirect;
        stream.copyTo(out);
        return true;
    }

    CFontManager *GetFontManager() override { return fonts; }

    CFontManager *fonts = nullptr;
    int streams = 0;
    int compressed = 0;
    int indirect = 0;
};

}  // namespace tavro::test
