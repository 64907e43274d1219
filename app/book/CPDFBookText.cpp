// The text selection of a book, copying it, and text searches.
#include <algorithm>

#include "base/Utf16.h"
#include "book/AppUtils.h"
#include "book/BookPaint.h"
#include "book/BookTextFindHost.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/DocEvents.h"
#include "commands/CommandIds.h"
#include "core/PDFValue.h"
#include "core/XRefTable.h"
#include "document/ArticleThread.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "text/PDFTextExtractor.h"
#include "text/PageTextLock.h"
#include "text/TextFindTool.h"
#include "text/TextSelection.h"
#include "ui/core/Clipboard.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"

namespace {

// Ranges over more pages are only stored, and read page by page when
// copied.
constexpr int kMaxExtractedPages = 21;
constexpr int kPageEnd = 2147483647;
const std::u16string kPageBreak = u"\r\n\r\n";

// The progress box's text: the command's name (the part after its tip).
std::string CopyProgressText() {
    const std::u16string text = LoadResourceString(tavro::kCmdCopy);
    const size_t cut = text.rfind(u'\n');
    const std::u16string name = cut == std::u16string::npos ? text : text.substr(cut + 1);
    return plat::Utf16ToUtf8(name.empty() ? u"Copy" : name);
}

}  // namespace

namespace tavro {

std::vector<std::array<double, 6>> SelectionPieces(const CTextSelection &selection) {
    std::vector<std::array<double, 6>> pieces;
    pieces.reserve(selection.quads.size());
    for (const TOrientedBox &q : selection.quads) pieces.push_back({q.x1, q.y1, q.hx, q.hy, q.vx, q.vy});
    return pieces;
}

int BookTextFindHost::GetPageCount() { return m_book.m_pageCount; }

int BookTextFindHost::GetFirstShownPage() { return m_book.m_firstShownPage; }

void BookTextFindHost::ClearPageObjects() { m_book.ClearTextSelection(); }

void BookTextFindHost::InvalidateView() {
    if (m_book.m_bookView) m_book.m_bookView->PostEvent(DOC_EVENT_BITMAPS_READY, 0);
}

void BookTextFindHost::PostDocEvent(int code, intptr_t argument) {
    if (m_book.m_bookView) m_book.m_bookView->PostEvent(code, argument);
}

void BookTextFindHost::AddTextSelection(std::unique_ptr<CTextSelection> selection) {
    m_book.AddTextSelection(std::move(selection), 1);
}

}  // namespace tavro

CPDFTextExtractor *CPDFBook::GetTextPage() {
    if (!IsOpen()) return nullptr;
    if (!m_textPage) {
        m_textPage = std::make_unique<CPDFTextExtractor>();
        m_textPage->Init(m_renderer->m_doc.get());
        ReadArticleThreads();
    }
    return m_textPage.get();
}

void CPDFBook::ReadArticleThreads() {
    std::unique_ptr<ArticleThreadList> threads;
    {
        std::lock_guard<std::recursive_mutex> lock(m_renderer->m_docLock);
        DocCatalog *catalog = m_renderer->m_doc->getCatalog();
        threads = std::make_unique<ArticleThreadList>(catalog->getThreads(), catalog);
    }
    // Handed over after the hold: the text service takes its own lock
    // before the document's.
    m_textPage->SetArticleThreads(threads.get());
    m_articleThreads = std::move(threads);
}

std::u16string CPDFBook::GetPageText(int page) {
    CPDFTextExtractor *text = CanCopy() ? GetTextPage() : nullptr;
    if (!text || page < 1 || page > m_pageCount) return {};
    PageTextLock held(*text, page, false, true);
    const CTextPageCacheEntry *entry = held.entry;
    if (!entry || entry->WordCount() == 0) return {};
    const int last = entry->WordCount() - 1;
    return text->PageText(*entry, {0, 0}, {last, entry->Word(last)->count});
}

int CPDFBook::AddTextSelection(std::unique_ptr<CTextSelection> selection, int mode) {
    if (!selection) return 0;
    std::lock_guard<std::recursive_mutex> lock(m_selectionLock);
    const int count = int(selection->quads.size());
    if (count == 0) return 0;
    m_selectionMode = uint8_t(mode);
    SetPageSelection(selection->page, tavro::SelectionPieces(*selection));
    m_selections.push_back(std::move(selection));
    return count;
}

int CPDFBook::ClearTextSelection() {
    std::lock_guard<std::recursive_mutex> lock(m_selectionLock);
    m_selections.clear();
    m_textSelections.clear();
    for (int &v : m_pendingSelection) v = -1;
    m_selectionMode = 0;
    return 0;
}

CTextSelection *CPDFBook::LockFirstTextSelection() {
    m_selectionLock.lock();
    return m_selections.empty() ? nullptr : m_selections.front().get();
}

std::unique_ptr<CTextSelection> CPDFBook::DetachTextSelection(size_t index) {
    if (index >= m_selections.size()) return nullptr;
    std::unique_ptr<CTextSelection> selection = std::move(m_selections[index]);
    m_selections.erase(m_selections.begin() + std::ptrdiff_t(index));
    return selection;
}

int CPDFBook::SelectTextRange(int startPage, const int *startPoint, int endPage, const int *endPoint, int mode) {
    if (!IsOpen() || !GetTextPage()) return 0;
    ClearTextSelection();
    // The hits of a search are no longer what is selected.
    if (m_findTool) m_findTool->ClearResults();
    const int start[2] = {startPoint[0], startPoint[1]}, end[2] = {endPoint[0], endPoint[1]};
    const int *from = start, *to = end;
    if (startPage == endPage) {
        std::unique_ptr<CTextSelection> one(
            m_textPage->SelectTextRange(startPage, true, mode != 0, from[0], from[1], to[0], to[1]));
        return AddTextSelection(std::move(one), 0);
    }
    if (endPage < startPage) {
        std::swap(startPage, endPage);
        std::swap(from, to);
    }
    if (endPage - startPage < kMaxExtractedPages) {
        int count = 0;
        for (int page = startPage; page <= endPage; ++page) {
            const bool first = page == startPage, last = page == endPage;
            std::unique_ptr<CTextSelection> one(
                m_textPage->SelectTextRange(page, true, mode != 0, first ? from[0] : 0, first ? from[1] : 0,
                                            last ? to[0] : kPageEnd, last ? to[1] : kPageEnd));
            count += AddTextSelection(std::move(one), 0);
        }
        return count;
    }
    std::lock_guard<std::recursive_mutex> lock(m_selectionLock);
    const int pending[6] = {startPage, from[0], from[1], endPage, to[0], to[1]};
    std::copy(pending, pending + 6, m_pendingSelection);
    return 1;
}

std::unique_ptr<CTextSelection> CPDFBook::SelectPendingPage(int page) {
    if (!GetTextPage()) return nullptr;
    const int *r = m_pendingSelection;
    const bool first = page == r[0], last = page == r[3];
    return std::unique_ptr<CTextSelection>(m_textPage->SelectTextRange(
        page, true, false, first ? r[1] : 0, first ? r[2] : 0, last ? r[4] : kPageEnd, last ? r[5] : kPageEnd));
}

namespace {

int FindText(CPDFBook &book, const std::u16string &text, int direction) {
    CancelFindNextThreads();
    WaitFindNextThreads();
    if (!book.IsOpen() || text.empty()) {
        if (book.m_findTool) book.m_findTool->ClearResults();
        return -1;
    }
    if (!book.m_findTool) {
        book.m_findTool = std::make_unique<CTextFindTool>(book.GetTextPage());
        book.m_findHost = std::make_unique<tavro::BookTextFindHost>(book);
    }
    // The same text again keeps its hits.
    if (book.m_findTool->GetSearchText() != text) book.m_findTool->ClearResults();
    book.m_findTool->book = book.m_findHost.get();
    StartFindNextThread(book.m_findTool.get(), text, book.m_currentPage, direction);
    return -1;
}

}  // namespace

int CPDFBook::FindTextForward(const std::u16string &text) { return FindText(*this, text, 1); }

int CPDFBook::FindTextBackward(const std::u16string &text) { return FindText(*this, text, -1); }

int CPDFBook::CopySelectedText() {
    if (!IsOpen() || !m_renderer->OkToCopy() || !GetTextPage()) return 0;
    plat::Clipboard *clipboard = plat::services().clipboard;
    std::u16string text;
    bool normalSelection;
    {
        std::lock_guard<std::recursive_mutex> lock(m_selectionLock);
        const int *r = m_pendingSelection;
        normalSelection = r[0] <= 0 || r[3] <= 0;
        if (normalSelection) {
            for (size_t i = 0; i < m_selections.size(); ++i) {
                if (i > 0) text += kPageBreak;
                text += m_selections[i]->text;
            }
        } else {
            plat::Prompt *prompt = plat::services().prompt;
            std::unique_ptr<plat::Progress> progress =
                prompt ? prompt->beginProgress(CopyProgressText(), true) : nullptr;
            const int total = r[3] - r[0] + 1;
            bool cancelled = false;
            for (int page = r[0]; page <= r[3]; ++page) {
                if (progress) {
                    progress->setRange(0, total);
                    progress->setPosition(page - r[0]);
                    if (progress->cancelled()) {
                        cancelled = true;
                        break;
                    }
                }
                auto kept = std::find_if(m_selections.begin(), m_selections.end(),
                                         [page](const auto &s) { return s->page == page; });
                if (kept != m_selections.end()) {
                    text += (*kept)->text;
                } else if (std::unique_ptr<CTextSelection> made = SelectPendingPage(page)) {
                    text += made->text;
                }
                if (page != r[3]) text += kPageBreak;
            }
            if (cancelled) return 0;
        }
        if (!text.empty() && m_renderer->OkToCopy()) {
            std::lock_guard<std::recursive_mutex> doc(m_renderer->m_docLock);
            PDFValue info, notice;
            m_renderer->m_doc->getXRef()->getTrailerDict()->dictGetResolved("Info", &info);
            if (info.isDict()) info.dictGetResolved("_text_copyright_", &notice);
            if (notice.isString()) {
                std::u16string extra = PdfTextToWide(notice.getString());
                // A written "\n" is a line break.
                for (size_t at = extra.find(u"\\n"); at != std::u16string::npos; at = extra.find(u"\\n", at + 2))
                    extra.replace(at, 2, u"\r\n");
                text += u"\r\n" + extra;
            }
            notice.clear();
            info.clear();
        }
    }
    if (text.empty() || !clipboard) return 0;
    if (!clipboard->setText(plat::Utf16ToUtf8(text))) return 0;
    if (normalSelection && IsBound()) m_bookView->Invalidate();
    return int(text.size());
}
