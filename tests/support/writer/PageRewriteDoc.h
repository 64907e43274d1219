#pragma once
// One-page documents for the content rewriter's tests, and what a rewrite
// leaves in them: a page whose content and resources a test states in a few
// lines, and the decoded bytes of a page's content after an edit. Header
// only: its users link the writer.
#include <string>

#include "core/Stream.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "support/PdfBuilder.h"

namespace tavro::test {

// A page of 200 x 200 units drawing content. resources: the entries of its
// Resources dictionary ("/F1 4 0 R" style text may name extra objects);
// Helvetica is object 4 and named /F1 unless the text names another /Font.
// Extra objects come from 5 on, in order; catalogExtra goes into the
// catalog.
inline std::string RewriteTestDoc(const std::string &content, const std::string &resources = "",
                                  const std::vector<std::string> &extraObjects = {},
                                  const std::string &catalogExtra = "", const std::string &pageExtra = "") {
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R " + catalogExtra + " >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    const std::string res =
        resources.find("/Font") == std::string::npos ? "/Font << /F1 4 0 R >> " + resources : resources;
    b.addObjectAt(3, 0,
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << " + res +
                      " >> /Contents 100 0 R " + pageExtra + " >>");
    b.addObjectAt(4, 0, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    int num = 5;
    for (const std::string &body : extraObjects) {
        if (body.rfind("stream:", 0) == 0) {
            // "stream:DICT ENTRIES|DATA"
            const size_t bar = body.find('|');
            b.addStreamAt(num++, 0, body.substr(7, bar - 7), body.substr(bar + 1));
        } else {
            b.addObjectAt(num++, 0, body);
        }
    }
    b.addStreamAt(100, 0, "", content);
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

// The decoded content of page n as the document now holds it (edits
// included); empty without content.
inline std::string PageContentBytes(EngineDocument *doc, int n) {
    XRefTable *xref = doc->getXRef();
    const ObjRef *ref = doc->getCatalog()->getPageRef(n);
    ScopedValue page, contents;
    xref->fetch(ref->num, ref->gen, &page);
    if (!page->isDict()) return "";
    page->dictGetResolved("Contents", &contents);
    std::string out;
    auto read = [&](const PDFValue &v) {
        if (!v.isStream()) return;
        Stream *s = v.getStream();
        s->rewind();
        for (int c; (c = s->readByte()) >= 0;) out.push_back(char(c));
        s->close();
    };
    if (contents->isArray()) {
        for (int i = 0; i < contents->arrayGetLength(); ++i) {
            ScopedValue part;
            contents->arrayGetResolved(i, &part);
            read(part.get());
        }
    } else {
        read(contents.get());
    }
    return out;
}

}  // namespace tavro::test
