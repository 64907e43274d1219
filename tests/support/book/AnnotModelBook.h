#pragma once
// A book whose annotations become models through the loader: the update
// editing service, the annotation editing service, the loading manager and
// the talk service installed for the fixture's life. Header only: its users
// link annotations/load.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "annotations/edit/book/EditorAnnotService.h"
#include "annotations/load/LoadingAnnotManager.h"
#include "book/CPDFBook.h"
#include "book/UpdateEditingService.h"
#include "support/PdfBuilder.h"
#include "support/TempDir.h"
#include "support/book/BookEngineTest.h"

namespace tavro::test {

class AnnotModelBookTest : public BookEngineTest {
protected:
    AnnotModelBookTest() : previous(GetBookServiceFactory()) {
        BookServiceFactory f;
        f.editing = MakeUpdateEditingService;
        f.annotEditing = MakeAnnotEditingService;
        f.annotManager = MakeLoadingAnnotManager;
        f.talk = MakeBookTalkService;
        SetBookServiceFactory(f);
    }
    ~AnnotModelBookTest() override { SetBookServiceFactory(previous); }

    // Opens the file; the models of every page are loaded by the open.
    bool Open(const std::string &path, const char *bookName = kEditorBookName) {
        book.reset();
        book = std::make_unique<CPDFBook>(bookName);
        return book->OpenFile(path) == 1;
    }
    bool OpenBytes(const std::string &bytes, const char *bookName = kEditorBookName) {
        return Open(dir.writeFile("doc" + std::to_string(++files) + ".pdf", bytes), bookName);
    }
    // Loads again from the start with the book's properties as they are now.
    int Reload() {
        manager()->Reset();
        return manager()->LoadPageModels(0);
    }
    LoadingAnnotManager *manager() { return dynamic_cast<LoadingAnnotManager *>(book->m_annotManager.get()); }
    PageAnnotEditor *editor() { return manager()->Editor(); }
    std::vector<CTavroAnnotation *> Models() {
        std::vector<CTavroAnnotation *> out;
        for (int i = 0; i < manager()->GetCount(); ++i) out.push_back(manager()->GetAnnotation(i));
        return out;
    }
    // The pending edits as an incremental update of the opened file.
    std::string Save() {
        const std::string path = dir.file("saved" + std::to_string(++files) + ".pdf");
        return book->m_editing && book->m_editing->SaveUpdate(path) > 0 ? path : std::string();
    }

    BookServiceFactory previous;
    TempDir dir;
    int files = 0;
};

// One page of 600 x 800 points per entry of pages, each with its
// annotations as objects; numbers are given out in order from 3 + pages.
inline std::string AnnotPages(const std::vector<std::vector<std::string>> &pages) {
    PdfBuilder b;
    b.addObject("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (size_t i = 0; i < pages.size(); ++i) kids += std::to_string(3 + i) + " 0 R ";
    b.addObject("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
    int next = 3 + int(pages.size());
    for (const std::vector<std::string> &annots : pages) {
        std::string refs;
        for (size_t i = 0; i < annots.size(); ++i) refs += std::to_string(next++) + " 0 R ";
        b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Annots [" + refs + "] >>");
    }
    for (const std::vector<std::string> &annots : pages)
        for (const std::string &a : annots) b.addObject(a);
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

}  // namespace tavro::test
