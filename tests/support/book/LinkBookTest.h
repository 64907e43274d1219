#pragma once
// Books over small documents with link annotations, opened with the
// program's writer and annotation editing service and an undo stack, and
// what a saved copy holds. Header only: its users link the book, the
// editing service and the writer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/edit/book/EditorAnnotService.h"
#include "book/CPDFBook.h"
#include "book/UndoStack.h"
#include "book/UpdateEditingService.h"
#include "core/PDFValue.h"
#include "core/XRefTable.h"
#include "support/PdfBuilder.h"
#include "support/TempDir.h"
#include "support/book/BookEngineTest.h"
#include "support/engine/StreamTestSupport.h"
#include "support/writer/EditSession.h"

namespace tavro::test {

// "<< /Type /Annot /Subtype /Link /Rect [...] extra >>".
inline std::string LinkAnnot(const std::string &rect, const std::string &extra = "") {
    return "<< /Type /Annot /Subtype /Link /Rect [" + rect + "] " + extra + " >>";
}

class LinkBookTest : public BookEngineTest {
protected:
    void SetUp() override {
        BookEngineTest::SetUp();
        previous = GetBookServiceFactory();
        BookServiceFactory f;
        f.editing = MakeUpdateEditingService;
        f.annotEditing = MakeAnnotEditingService;
        SetBookServiceFactory(f);
    }
    void TearDown() override {
        BookEngineTest::TearDown();
        SetBookServiceFactory(previous);
    }

    // Pages of 600 by 800 with the Annots text given (empty: none); extra
    // objects are numbered from 3 + page count on. The book is made with
    // the editor's name (its undo stack on) and opens the file.
    bool Open(const std::vector<std::string> &pages, const std::vector<std::string> &objects,
              const std::string &catalogExtra = "") {
        PdfBuilder b;
        b.addObject("<< /Type /Catalog /Pages 2 0 R " + catalogExtra + " >>");
        std::string kids;
        for (size_t i = 0; i < pages.size(); ++i) kids += std::to_string(3 + i) + " 0 R ";
        b.addObject("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
        for (const std::string &annots : pages)
            b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] " +
                        (annots.empty() ? std::string() : "/Annots " + annots) + " >>");
        for (const std::string &o : objects) b.addObject(o);
        b.setTrailer("Root", "1 0 R");
        return OpenBytes(b.build());
    }
    bool OpenBytes(const std::string &bytes) {
        path = dir.writeFile("links.pdf", bytes);
        book = std::make_unique<CPDFBook>(kEditorBookName);
        book->CreateUndoStack();
        return book->OpenFile(path) == 1 && book->m_undoStack;
    }
    PageAnnotEditor &editor() { return static_cast<EditorAnnotService &>(*book->m_annotEditing).editor(); }

    // The annotation's entry key as the document reads it now ("" when
    // absent), in PDF syntax.
    std::string Entry(int objNum, const char *key) {
        ScopedValue annot, value;
        editor().document()->getXRef()->fetch(objNum, 0, &annot);
        if (!annot->isDict()) return "";
        annot->dictGetResolved(key, &value);
        return value->isNull() || value->isNone() ? "" : Describe(value.get());
    }
    // The same entry of a saved copy, read by a document of its own.
    std::string SavedEntry(int objNum, const char *key) {
        const std::string out = dir.file("saved" + std::to_string(++saves) + ".pdf");
        book->m_modified = 1;  // as the tools mark their edits
        if (book->SaveCopyAs(out) != 1) return "<not saved>";
        savedPath = out;
        auto session = OpenForEdit(out);
        if (!session) return "<not opened>";
        ScopedValue annot, value;
        session->xref()->fetch(objNum, 0, &annot);
        if (!annot->isDict()) return "";
        annot->dictGetResolved(key, &value);
        return value->isNull() || value->isNone() ? "" : Describe(value.get());
    }
    // The page's annotation object numbers in array order.
    std::vector<int> PageAnnots(int page) {
        std::vector<int> nums;
        AnnotPageSelection s(editor(), page);
        for (int i = 0; i < s.count(); ++i) nums.push_back(editor().GetAnnotObjNum(i));
        return nums;
    }
    // The index of the annotation on page, -1 when absent.
    int IndexOf(int page, int objNum) {
        AnnotPageSelection s(editor(), page);
        return s.locked() ? editor().FindAnnotByObjNum(objNum) : -1;
    }

    BookServiceFactory previous;
    TempDir dir;
    std::string path;
    std::string savedPath;
    int saves = 0;
};

}  // namespace tavro::test
