#pragma once
// Small documents for the annotation editing tests: pages with the Annots
// entries given and further objects, written to a temporary file, opened for
// editing and bound to an editor. Header only: its users link the editing
// service and the writer.
#include <memory>
#include <string>
#include <vector>

#include "annotations/edit/PageAnnotEditor.h"
#include "core/PDFValue.h"
#include "core/XRefTable.h"
#include "support/PdfBuilder.h"
#include "support/TempDir.h"
#include "support/writer/EditSession.h"

namespace tavro::test {

// A file of pages, each with the Annots entry given (empty: none), opened
// for editing with the editor attached.
struct EditorFixture {
    TempDir dir;
    std::string path;
    std::unique_ptr<EditSession> session;
    PageAnnotEditor editor;
    std::vector<int> pageNums;

    // pages[i] is page i+1's Annots text ("" for none); extra objects are
    // numbered from 3 + page count on, in order.
    EditorFixture(const std::vector<std::string> &pages, const std::vector<std::string> &objects) {
        PdfBuilder b;
        b.addObject("<< /Type /Catalog /Pages 2 0 R >>");
        std::string kids;
        for (size_t i = 0; i < pages.size(); ++i) kids += std::to_string(3 + i) + " 0 R ";
        b.addObject("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
        for (const std::string &annots : pages)
            pageNums.push_back(b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] " +
                                           (annots.empty() ? std::string() : "/Annots " + annots) + " >>"));
        for (const std::string &o : objects) b.addObject(o);
        b.setTrailer("Root", "1 0 R");
        path = dir.writeFile("annots.pdf", b.build());
        session = OpenForEdit(path);
        if (session) editor.Attach(session->doc, session->editor.get());
    }
    ~EditorFixture() { editor.Detach(); }

    // Whether the document as edited still holds object objNum as a
    // dictionary.
    bool HoldsDict(int objNum) {
        ScopedValue v;
        session->xref()->fetch(objNum, 0, &v);
        return v->isDict();
    }
};

inline std::string Annot(const std::string &subtype, const std::string &extra = "") {
    return "<< /Type /Annot /Subtype /" + subtype + " /Rect [10 20 110 70] " + extra + " >>";
}

}  // namespace tavro::test
