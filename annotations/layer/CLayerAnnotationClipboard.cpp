// The annotation layer's clipboard: copies of the selected annotations of
// one page as a small PDF document in a "TAVRO_ANNOTS" block (with the
// copy's identifier and the copied annotations' place at 7200 dpi), pasted
// onto the current page of any document of any running instance. The
// block comes from any program: it is checked whole, its document written
// only into this instance's own folder and read as any outside document.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "annotations/edit/EditorLocks.h"
#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/layer/CLayerAnnotation.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "annotations/model/CTavroAnnotation.h"
#include "book/CPDFBook.h"
#include "book/EngineStartup.h"
#include "book/UndoStack.h"
#include "bookscripts/BookAnnotFragments.h"
#include "commands/CommandIds.h"
#include "document/PageAnnotation.h"
#include "ui/core/Clipboard.h"
#include "ui/core/Services.h"
#include "view/ViewConstants.h"
#include "view/creators/CreatorServices.h"
#include "view/linkedit/LinkClipboard.h"
#include "view/linkedit/LinkEdits.h"

namespace {

using namespace tavro;
using plat::ui::Rect;

constexpr const char kAnnotClipboardFormat[] = "TAVRO_ANNOTS";
// The block's rectangle is in pixels of the page at this resolution:
// hundredths of a point.
constexpr double kClipResolution = 7200;
// Each paste again onto the source page lands this much further right and
// down: 10 points.
constexpr int kRepeatOffset = 1000;

// What the program pasted last, for every layer and document.
struct PasteMemory {
    std::string id;
    int dx = 0, dy = 0;
    Rect first;
};
PasteMemory &LastPaste() {
    static PasteMemory memory;
    return memory;
}

bool SameIgnoringCase(const std::string &a, const std::string &b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

bool CLayerAnnotation::ClipboardOffersAnnots() const {
    const plat::Clipboard *clipboard = plat::services().clipboard;
    return clipboard && clipboard->hasFormat(kAnnotClipboardFormat);
}

void CLayerAnnotation::Copy() {
    PageAnnotEditor *editor = tavro::BookAnnotEditor(m_book);
    plat::Clipboard *clipboard = plat::services().clipboard;
    CTavroAnnotation *reference = m_selection.primary();
    if (!IsEditable() || !Manager() || !m_book->CanCopy() || !editor || !clipboard || !reference) return;
    // Only the reference model's page is copied.
    std::vector<CTavroAnnotation *> others;
    for (const auto &e : m_selection.entries())
        if (e.model->page != reference->page) others.push_back(e.model);
    for (auto it = others.rbegin(); it != others.rend(); ++it) UnselectModel(*it);
    if (!others.empty()) Invalidate();
    const int page = reference->page;
    std::vector<int> indices;
    double bounds[4] = {0, 0, 0, 0};
    {
        AnnotPageSelection selection(*editor, page);
        if (!selection.locked()) return;
        for (const auto &e : m_selection.entries()) {
            const int index = editor->FindAnnotByObjNum(e.model->annotNumber);
            if (index >= 0) indices.push_back(index);
        }
        std::sort(indices.begin(), indices.end());
        indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
        // The paste measures the copies the same way.
        EngineDocument *doc = editor->document();
        if (!doc) return;
        DocumentLock lock(*doc);
        bool any = false;
        for (const int index : indices) {
            const PageAnnotation *a = editor->GetAnnot(index);
            double r[4];
            if (!a || !AnnotCoveredBox(doc, *a, r)) continue;
            for (int k = 0; k < 4; ++k)
                bounds[k] = !any ? r[k] : k < 2 ? std::min(bounds[k], r[k]) : std::max(bounds[k], r[k]);
            any = true;
        }
    }
    if (indices.empty()) return;
    const std::string path = GetAppTempFolder() + "/_copy_" + NewGuidString() + ".pdf";
    const int written = ExportAnnotsToPdf(*m_book, page, indices, path, 0.0);
    LinkBlock block;
    {
        std::ifstream in(path, std::ios::binary);
        block.pdf.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::remove(path.c_str());
    if (written <= 0 || block.pdf.empty()) return;
    block.id = NewGuidString();
    block.rect = m_book->PageRectToImage(page, bounds, kClipResolution).normalized();
    plat::ClipboardContents contents;
    const std::vector<uint8_t> bytes = BuildClipBlock(kAnnotClipboardFormat, block);
    contents.formats[kAnnotClipboardFormat] = plat::Bytes(bytes.begin(), bytes.end());
    clipboard->set(contents);
    m_clipSourcePage = m_book->m_currentPage;
    m_pasteState = kCopied;
}

void CLayerAnnotation::Cut() {
    if (!IsEditable() || !m_book->CanCopy() || m_selection.empty()) return;
    Copy();
    Delete();
    m_clipSourcePage = m_book->m_currentPage;
    m_pasteState = kCut;
}

void CLayerAnnotation::Paste() {
    PageAnnotEditor *editor = tavro::BookAnnotEditor(m_book);
    plat::Clipboard *clipboard = plat::services().clipboard;
    CTavroAnnotManager *manager = Manager();
    if (!IsEditable() || !manager || !editor || !clipboard) return;
    const std::optional<plat::Bytes> bytes = clipboard->data(kAnnotClipboardFormat);
    if (!bytes) return;
    const std::optional<LinkBlock> block = ParseClipBlock(kAnnotClipboardFormat, {bytes->begin(), bytes->end()});
    if (!block) return;
    const std::string path = WritePasteFile(GetAppTempFolder(), *block);
    if (path.empty()) return;

    const int page = m_book->m_currentPage;
    int before = 0;
    {
        AnnotPageSelection selection(*editor, page);
        before = selection.locked() ? selection.count() : 0;
    }
    double crop[4];
    m_book->GetPageCropBox(page, crop);
    const Rect pageRect = m_book->PageRectToImage(page, crop, kClipResolution).normalized();
    Rect r = block->rect.normalized();
    PasteMemory &memory = LastPaste();
    if (!SameIgnoringCase(memory.id, block->id)) memory = {block->id, 0, 0, r};
    if (m_pasteState == kCut)
        m_pasteState = kPastedElsewhere;
    else if (m_pasteState != kNothingCopied)
        m_pasteState = m_clipSourcePage == page ? kPastedAgain : kPastedElsewhere;
    if (m_pasteState == kPastedAgain) {
        memory.dx += kRepeatOffset;
        memory.dy += kRepeatOffset;
        r = r.offset(memory.dx, memory.dy);
    }
    if (r.right >= pageRect.right || r.bottom >= pageRect.bottom) {
        r = memory.first;
        memory.dx = memory.dy = 0;
    }
    if (!r.intersects(pageRect)) {
        const int cx = (pageRect.left + pageRect.right) / 2, cy = (pageRect.top + pageRect.bottom) / 2;
        r = r.offset(cx - (r.left + r.right) / 2, cy - (r.top + r.bottom) / 2);
    }
    double target[4];
    m_book->ImageRectToPage(page, r, target, kClipResolution);
    const double x = std::min(target[0], target[2]), y = std::min(target[1], target[3]);

    // The paste builds the models again: the selection is kept by number.
    std::vector<int32_t> selected;
    for (const auto &e : m_selection.entries()) selected.push_back(e.model->annotNumber);
    ClearSelection();
    CUndoStack *undo = m_book->m_undoStack.get();
    const bool grouped = undo && undo->BeginGroup(page) > 0;
    const int pasted = PasteAnnotations(*m_book, page, path, x, y, false);
    if (pasted > 0) {
        std::vector<int32_t> numbers;
        {
            AnnotPageSelection selection(*editor, page);
            for (int i = before; selection.locked() && i < selection.count(); ++i)
                numbers.push_back(editor->GetAnnotObjNum(i));
        }
        for (const int32_t number : numbers) {
            CTavroAnnotation *model = manager->GetAnnotation(manager->FindByObjNum(number));
            if (!model) continue;
            if (model->page == page) SelectModel(model, true);
            if (undo && undo->GetState() == CUndoStack::kRecording) RecordAnnotCreateUndoOf(m_book, page, number);
        }
    } else {
        for (const int32_t number : selected)
            if (CTavroAnnotation *model = manager->GetAnnotation(manager->FindByObjNum(number)))
                SelectModel(model, true);
    }
    if (grouped) undo->EndGroup();
    if (pasted > 0) {
        m_book->FlushAnnotChanges();
        MarkChanged();
        Post(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsAdded, -1));
    }
    Invalidate();
}
