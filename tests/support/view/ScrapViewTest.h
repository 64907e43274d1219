#pragma once
// A view without a display over a book with the program's editing and
// annotation services and the scrap layer among its layers: drags scripted
// on the test host, questions answered by the test prompt, and pages of
// words to edit. Header only: its users link the scrap layer.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "annotations/layer/CLayerAnnotation.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "bookscripts/BookPageEdits.h"
#include "core/PDFValue.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "pageedit/scrap/CLayerScrap.h"
#include "support/PdfBuilder.h"
#include "support/book/AnnotModelBook.h"
#include "support/ui/TestUi.h"
#include "support/view/ViewTestHost.h"
#include "text/PDFTextExtractor.h"
#include "text/PageTextLock.h"
#include "text/TextWordRec.h"
#include "view/PageView.h"
#include "view/ViewConstants.h"

namespace tavro::test {

// Pages of 300 x 300, each "Alpha Beta Gamma" in one string; page 1's
// content is an array of two streams when asked.
inline std::string WordPages(int count, bool arrayContents = false) {
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (int i = 0; i < count; ++i) kids += std::to_string(10 + 2 * i) + " 0 R ";
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>");
    b.addObjectAt(3, 0, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    const std::string text = "BT /F1 24 Tf 20 200 Td (Alpha Beta Gamma) Tj ET";
    b.addObjectAt(4, 0, "<< /Length 2 >>\nstream\nq\n\nendstream");
    for (int i = 0; i < count; ++i) {
        const int page = 10 + 2 * i, content = page + 1;
        const std::string contents =
            arrayContents && i == 0 ? "[4 0 R " + std::to_string(content) + " 0 R]" : std::to_string(content) + " 0 R";
        b.addObjectAt(page, 0,
                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents " + contents +
                          " /Resources << /Font << /F1 3 0 R >> >> >>");
        b.addObjectAt(content, 0, "<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text + "\nendstream");
    }
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

class ScrapViewTest : public AnnotModelBookTest {
protected:
    void Make(const std::string &bytes) {
        // Erased content goes with a compacted save, as in the program.
        BookServiceFactory f = GetBookServiceFactory();
        f.saveCompacted = SaveCompactedDocument;
        SetBookServiceFactory(f);
        ASSERT_TRUE(OpenBytes(bytes));
        book->CreateUndoStack();
        window = std::make_unique<ViewTestWindow>(plat::ui::Rect{0, 0, 1000, 800});
        view = std::make_unique<PageView>(host, *window);
        window->view = view.get();
        window->setDocEventHandler([this](uint32_t code, intptr_t lParam) { return view->OnDocEvent(code, lParam); });
        PageView::SetLayerFactory(
            [](CPDFBook *b, plat::Window *w) { return WithScrapLayer(MakeProgramLayers(b, w), b, w); });
        view->OnCreate(nullptr);
        book->m_viewMode = kViewModeSinglePage;
        view->AttachBook(book.get());
        window->drain();
        layer = dynamic_cast<CLayerScrap *>(view->FindLayer(kScrapLayerName));
        ASSERT_NE(layer, nullptr);
    }
    void ReleaseBooks() override {
        view.reset();
        book.reset();
        PageView::SetLayerFactory({});
    }
    void Tool(int command) {
        ASSERT_TRUE(view->OnCmdMsg(command));
        window->drain();
    }
    // The words of a page as the text service reads it now.
    std::vector<std::string> Words(int page) {
        std::vector<std::string> out;
        PageTextLock held(*book->GetTextPage(), page, true, true);
        for (int i = 0; held.entry && i < held.entry->WordCount(); ++i) {
            const TextWordRec *w = held.entry->Word(i);
            std::string s;
            for (int k = 0; k < w->count; ++k) s += char(w->text[size_t(k)]);
            out.push_back(s);
        }
        return out;
    }
    // The client point inside character (word, caret) of a page.
    BookPoint At(int page, int word, int caret) {
        TextPosition pos{word, caret};
        double edge[4];
        EXPECT_TRUE(book->GetTextPage()->GetCharRect(page, &pos, edge));
        return book->PagePointToDeviceD(page, (edge[0] + edge[2]) / 2 + 1, (edge[1] + edge[3]) / 2);
    }
    void Drag(BookPoint from, BookPoint to) {
        host.drag = {{(from.x + to.x) / 2, (from.y + to.y) / 2}, to};
        view->OnLButtonDown(MK_LBUTTON, from);
        view->OnLButtonUp(0, to);
        window->drain();
    }
    // The page's Contents and Resources entries as the update holds them.
    std::string Entries(int page) {
        EngineDocument *doc = book->m_renderer->m_doc.get();
        const ObjRef *ref = doc->getCatalog()->getPageRef(page);
        XRefTable *xref = doc->getXRef();
        ScopedValue dict, contents, resources;
        xref->fetch(ref->num, ref->gen, &dict);
        std::ostringstream s;
        if (!dict->isDict()) return "";
        dict->getDict()->getRaw("Contents", &contents);
        s << "C:" << contents->getType();
        if (contents->isRef()) s << "/" << contents->getRefNum();
        if (contents->isArray()) s << "/" << contents->arrayGetLength();
        dict->getDict()->getResolved("Resources", &resources);
        s << " R:" << resources->getType();
        return s.str();
    }

    plat::test::TestUi ui;
    ViewTestHost host;
    std::unique_ptr<ViewTestWindow> window;
    std::unique_ptr<PageView> view;
    CLayerScrap *layer = nullptr;
};

}  // namespace tavro::test
