#pragma once
// Objects for the resource parsers' tests: PDF source text parsed into a
// value, and a table of objects read through a real cross-reference table
// (with the document's caches). Header only: the engine's tests include it,
// the support library does not.
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/MemStream.h"
#include "core/ObjParser.h"
#include "core/PDFValue.h"
#include "core/TokenLexer.h"
#include "core/XRefTable.h"
#include "support/PdfBuilder.h"

namespace tavro::test {

// The object that source text describes (references stay references,
// bound to xref when given). The caller clears the value.
inline PDFValue ParseObjectText(const std::string &text, XRefTable *xref = nullptr) {
    char *buf = static_cast<char *>(malloc(text.size() + 1));
    memcpy(buf, text.data(), text.size());
    PDFValue none;
    none.initNull();
    auto stream = std::make_unique<MemStream>(buf, 0, int(text.size()), none, true);
    ObjParser parser(xref, std::make_unique<TokenLexer>(xref, std::move(stream)), false);
    PDFValue v;
    parser.getObject(&v);
    return v;
}

inline PDFValue RefValue(int num, int gen = 0) {
    PDFValue v;
    v.initRef(num, gen);
    return v;
}

// The objects a PdfBuilder wrote, read through a cross-reference table.
class XRefTestDoc {
public:
    explicit XRefTestDoc(PdfBuilder &builder) : bytes(builder.build()) {
        stream = new MemStream(bytes.data(), 0, int(bytes.size()), PDFValue(), false);
        xref = new XRefTable(stream, false, nullptr);
    }
    ~XRefTestDoc() {
        delete xref;
        delete stream;
    }
    XRefTestDoc(const XRefTestDoc &) = delete;
    XRefTestDoc &operator=(const XRefTestDoc &) = delete;

    std::string bytes;
    MemStream *stream;
    XRefTable *xref;
};

// A builder whose catalog is object 1, ready for further objects.
inline PdfBuilder BuilderWithCatalog() {
    PdfBuilder b;
    b.addObject("<< /Type /Catalog >>");
    b.setTrailer("Root", "1 0 R");
    return b;
}

}  // namespace tavro::test
