#pragma once
// Documents with annotations for the annotation tests: a catalog, a page
// tree of `pages` pages, and annotation objects on the last page. Header
// only: the engine's tests include it.
#include <memory>
#include <string>
#include <vector>

#include "core/PDFValue.h"
#include "core/XRefTable.h"
#include "document/EngineDocument.h"
#include "document/PageAnnotation.h"
#include "support/PdfBuilder.h"
#include "support/engine/DocumentTestUtil.h"

namespace tavro::test {

class AnnotTestDoc {
public:
    // Each annotation body becomes an object unless it starts with "direct:",
    // in which case it is written into the Annots array itself. With
    // annotsObject the page's Annots refers to an array object.
    explicit AnnotTestDoc(const std::vector<std::string> &annots, const std::string &catalogExtra = "", int pages = 1,
                          const std::vector<std::string> &extraObjects = {}, bool annotsObject = false) {
        PdfBuilder b;
        b.addObject("");  // 1 catalog
        b.addObject("");  // 2 pages
        std::string kids;
        for (int i = 0; i < pages; ++i) {
            const int page = b.addObject("");
            pageNums.push_back(page);
            kids += std::to_string(page) + " 0 R ";
        }
        std::string list;
        for (const std::string &a : annots) {
            if (a.rfind("direct:", 0) == 0) {
                list += a.substr(7) + " ";
                continue;
            }
            const int n = b.addObject(a);
            annotNums.push_back(n);
            list += std::to_string(n) + " 0 R ";
        }
        for (const std::string &o : extraObjects) b.addObject(o);
        if (annotsObject)
            list = std::to_string(b.addObject("[" + list + "]")) + " 0 R";
        else
            list = "[" + list + "]";
        for (int i = 0; i < pages; ++i)
            b.addObjectAt(pageNums[size_t(i)], 0,
                          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] " +
                              (i == pages - 1 ? "/Annots " + list : std::string()) + " >>");
        b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R " + catalogExtra + " >>");
        b.addObjectAt(2, 0, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
        b.setTrailer("Root", "1 0 R");
        doc = OpenPdfBytes(b.build());
        ScopedValue page;
        doc->getXRef()->fetch(pageNums.back(), 0, &page);
        page->dictGetResolved("Annots", &annotsValue);
    }
    ~AnnotTestDoc() { annotsValue.clear(); }

    std::unique_ptr<PageAnnotationList> list(bool viewOnly = true) {
        return std::make_unique<PageAnnotationList>(doc.get(), &annotsValue, int(pageNums.size()), viewOnly);
    }
    // The i-th element of Annots, resolved (the caller clears it).
    PDFValue dict(int i) {
        PDFValue v;
        annotsValue.arrayGetResolved(i, &v);
        return v;
    }

    std::unique_ptr<EngineDocument> doc;
    std::vector<int> pageNums;
    std::vector<int> annotNums;
    PDFValue annotsValue;
};

// A single annotation from its dictionary, with the dictionary kept for
// the accessors (the list is made view-only unless asked).
struct OneAnnot {
    explicit OneAnnot(const std::string &body, const std::string &catalogExtra = "", bool viewOnly = true)
        : t({body}, catalogExtra) {
        dictValue = t.dict(0);
        ObjRef ref{t.annotNums.empty() ? -1 : t.annotNums[0], 0};
        annot = std::make_unique<PageAnnotation>(t.doc.get(), &dictValue, ref, 1, viewOnly);
    }
    ~OneAnnot() { dictValue.clear(); }
    PDFDict *dict() { return dictValue.getDict(); }
    PageAnnotation *operator->() { return annot.get(); }

    AnnotTestDoc t;
    PDFValue dictValue;
    std::unique_ptr<PageAnnotation> annot;
};

}  // namespace tavro::test
