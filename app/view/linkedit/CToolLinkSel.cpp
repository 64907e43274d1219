#include "view/linkedit/CToolLinkSel.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>

#include "annotations/edit/PageAnnotEditor.h"
#include "base/Utf16.h"
#include "book/AnnotRemoveUndo.h"
#include "book/AppUtils.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/EngineStartup.h"
#include "book/UndoStack.h"
#include "core/DynString.h"
#include "document/PageAnnotation.h"
#include "document/PageLink.h"
#include "gdiplus/GpGraphics.h"
#include "gdiplus/GpPath.h"
#include "gdiplus/GpPen.h"
#include "ui/core/Clipboard.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"
#include "view/PageView.h"
#include "view/ViewAccelerators.h"
#include "view/XorFigures.h"
#include "view/linkedit/LinkClipboard.h"
#include "view/linkedit/LinkDialogFields.h"
#include "view/linkedit/LinkEdits.h"
#include "view/linkedit/LinkTrackers.h"
#include "view/linkedit/LinkUndo.h"

using plat::ui::Rect;
using tavro::BookPoint;
using tavro::LinkRef;

namespace {

constexpr const char *kLinkSubtype = "Link";
// The selection frame: a blue back-diagonal hatch on an opaque yellow.
constexpr uint32_t kFrameBackColor = 0x00FFFF;   // RGB(255, 255, 0)
constexpr uint32_t kFrameHatchColor = 0xFF0000;  // RGB(0, 0, 255)
constexpr int kHandleCount = 8;
// Page-space distance used to invert the page-to-device map.
constexpr double kProbe = 1000;
constexpr int kCanDelete = 1, kCanCopy = 2, kCanCut = 3, kCanPaste = 4, kHasSelection = 6;
constexpr int kDeleteQuestion = 341, kDeleteCaption = 340;

// The centres of handles 0..7 of a rectangle.
void HandlePoints(const plat::ui::Rect &r, BookPoint *out) {
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    const BookPoint p[kHandleCount] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom},
                                       {cx, r.top},     {r.right, cy},    {cx, r.bottom},      {r.left, cy}};
    std::copy(p, p + kHandleCount, out);
}

plat::ui::Rect HandleSquare(BookPoint c) {
    const int h = CToolLinkSel::kHandleSize / 2;
    return {c.x - h, c.y - h, c.x + h, c.y + h};
}

plat::ui::Rect Union(const plat::ui::Rect &a, const plat::ui::Rect &b) {
    if (a.isEmpty()) return b;
    if (b.isEmpty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// A device offset on page as a page-space offset (the page's map is
// affine; its inverse from two probes).
void DeviceOffsetToPage(CPDFBook &book, int page, int dx, int dy, double *px, double *py) {
    const BookPoint o = book.PagePointToDeviceD(page, 0, 0);
    const BookPoint ex = book.PagePointToDeviceD(page, kProbe, 0);
    const BookPoint ey = book.PagePointToDeviceD(page, 0, kProbe);
    const double a = (ex.x - o.x) / kProbe, b = (ey.x - o.x) / kProbe;
    const double c = (ex.y - o.y) / kProbe, d = (ey.y - o.y) / kProbe;
    const double det = a * d - b * c;
    *px = *py = 0;
    if (det == 0) return;
    *px = (d * dx - b * dy) / det;
    *py = (-c * dx + a * dy) / det;
}

}  // namespace

CToolLinkSel::CToolLinkSel(CPDFBook *book, plat::Window *view, unsigned) : CToolBase(book, view, kToolId) {
    m_cursor = kCursor;
}

bool CToolLinkSel::HasDocument() const { return m_book && m_book->IsOpen(); }

bool CToolLinkSel::IsCurrent() const {
    return m_book && m_book->m_bookView && m_book->m_bookView->GetLastTool() == int(kToolId);
}

void CToolLinkSel::InvalidateView() {
    if (m_book && m_book->m_bookView) m_book->m_bookView->Invalidate();
}

void CToolLinkSel::Activate() {
    m_selection.clear();
    if (auto *view = dynamic_cast<tavro::PageView *>(m_feedback)) view->OnEditDeselect();
    InvalidateView();
}

void CToolLinkSel::Deactivate() {
    if (m_selection.empty()) return;
    m_selection.clear();
    InvalidateView();
}

bool CToolLinkSel::DeviceRect(const LinkRef &link, plat::ui::Rect *rect) {
    PageAnnotation *annot = m_book->FindAnnotByRef(link.num, link.gen, link.page);
    if (!annot) return false;
    *rect = m_book->PageRectToDevice(link.page, annot->rect).normalized();
    return true;
}

bool CToolLinkSel::IsResizable(const LinkRef &link) {
    if (!IsCurrent()) return false;
    if (PageLink *region = m_book->FindLinkRegion(link.num, link.gen, link.page)) return region->getQuadCount() < 1;
    // Before the page's link regions are read, its areas are the link's own.
    PageAnnotEditor *editor = tavro::BookAnnotEditor(*m_book);
    if (!editor) return true;
    tavro::AnnotPageSelection s(*editor, link.page);
    const int index = s.locked() ? editor->FindAnnotByObjNum(link.num) : -1;
    return index < 0 || editor->HasPointGeometry(index) <= 0;
}

bool CToolLinkSel::LinkAt(BookPoint point, LinkRef *link) {
    PageAnnotation *annot = m_book->FindPdfAnnotAt(kLinkSubtype, point.x, point.y);
    if (!annot) return false;
    float x, y;
    int page = -1;
    m_book->DeviceToPagePoint(&x, &y, &page, point.x, point.y);
    *link = {page, annot->ref.num, annot->ref.gen};
    return page > 0;
}

void CToolLinkSel::SelectLink(const LinkRef *link, bool ctrl) {
    if (!link) {
        m_selection.clear();
        return;
    }
    if (!m_book->m_annotEditing) return;
    auto it = std::find(m_selection.begin(), m_selection.end(), *link);
    if (it == m_selection.end()) {
        if (!ctrl) m_selection.clear();
        m_selection.push_back(*link);
    } else if (ctrl) {
        m_selection.erase(it);
    }
}

bool CToolLinkSel::HitTestSelection(BookPoint point, LinkRef *link, int *handle) {
    for (const LinkRef &l : m_selection) {
        plat::ui::Rect r;
        if (!IsResizable(l) || !DeviceRect(l, &r)) continue;
        BookPoint centres[kHandleCount];
        HandlePoints(r, centres);
        for (int h = 0; h < kHandleCount; ++h)
            if (HandleSquare(centres[h]).contains(point.x, point.y)) {
                *link = l;
                *handle = h;
                return true;
            }
    }
    return false;
}

void CToolLinkSel::XorSelection(const tavro::PixelBuffer &pixels, int dx, int dy, const plat::ui::Rect *rect) {
    if (m_selection.empty() || !pixels) return;
    plat::ui::Rect changed;
    const auto handles = [&](const plat::ui::Rect &r, bool filled) {
        BookPoint centres[kHandleCount];
        HandlePoints(r, centres);
        for (BookPoint c : centres) changed = Union(changed, tavro::XorSquare(pixels, HandleSquare(c), filled));
    };
    const auto frame = [&](const plat::ui::Rect &r) {
        changed = Union(changed, tavro::XorHatchedRectangle(pixels, r, kFrameWidth, kFrameBackColor, kFrameHatchColor));
    };
    if (rect) {
        const plat::ui::Rect r = rect->normalized().offset(dx, dy);
        if (IsCurrent()) frame(r);
        handles(r, true);
    } else {
        for (const LinkRef &l : m_selection) {
            plat::ui::Rect r;
            if (!m_book->IsPageVisible(l.page) || !DeviceRect(l, &r)) continue;
            r = r.offset(dx, dy);
            if (IsCurrent()) frame(r);
            handles(r, IsResizable(l));
        }
    }
    ShowPixels(changed);
}

void CToolLinkSel::ShowPixels(const plat::ui::Rect &changed) {
    if (m_feedback && !changed.isEmpty()) m_feedback->ShowFeedback(changed);
}

void CToolLinkSel::DrawSelection(int dx, int dy, const plat::ui::Rect *rect) {
    if (m_feedback) XorSelection(m_feedback->FeedbackPixels(), dx, dy, rect);
}

void CToolLinkSel::Draw(tavro::ViewDC *dc) {
    if (!HasDocument() || !dc || !dc->graphics) return;
    PageAnnotEditor *editor = tavro::BookAnnotEditor(*m_book);
    int first = 0, last = 0;
    m_book->GetVisiblePageRange(&first, &last);
    plat::Graphics &g = *dc->graphics;
    const plat::GraphicsState state = g.Save();
    g.SetPageUnit(plat::UnitPixel);
    g.SetPixelOffsetMode(plat::PixelOffsetModeHalf);
    const plat::Pen pen(kOutlineColor, kOutlineWidth);
    for (int page = std::max(1, first); editor && page <= last; ++page) {
        tavro::AnnotPageSelection s(*editor, page);
        for (int i = 0; i < s.count(); ++i) {
            const DynString *subtype = editor->GetAnnotSubtype(i);
            if (!subtype || strcmp(subtype->getCString(), kLinkSubtype) != 0) continue;
            double r[4];
            if (!editor->GetRect(i, &r[0], &r[1], &r[2], &r[3])) continue;
            const plat::ui::Rect d = m_book->PageRectToDevice(page, r).normalized();
            plat::GraphicsPath path;
            path.AddRectangle(plat::RectF{float(d.left), float(d.top), float(d.width()), float(d.height())});
            g.DrawPath(pen, path);
        }
    }
    g.Restore(state);
    g.Flush();
    // The frames are XORed over what is painted, never shown separately.
    tavro::ViewFeedback *feedback = m_feedback;
    m_feedback = nullptr;
    XorSelection(dc->pixels, 0, 0, nullptr);
    m_feedback = feedback;
}

bool CToolLinkSel::OnMouseMove(unsigned, BookPoint point) {
    if (!HasDocument()) return true;
    LinkRef link;
    int handle = -1;
    if (HitTestSelection(point, &link, &handle))
        m_cursor = kResizeCursors[handle];
    else if (m_book->FindPdfAnnotAt(kLinkSubtype, point.x, point.y))
        m_cursor = kCursorOverLink;
    else
        m_cursor = kCursor;
    return true;
}

bool CToolLinkSel::OnLButtonUp(unsigned, BookPoint) { return true; }

bool CToolLinkSel::OnLButtonDown(unsigned flags, BookPoint point) {
    if (!HasDocument()) return true;
    LinkRef link;
    int handle = -1;
    if (HitTestSelection(point, &link, &handle)) {
        DrawSelection(0, 0, nullptr);
        m_selection = {link};
        DrawSelection(0, 0, nullptr);
        ScaleLink(link, handle, point);
        return true;
    }
    if (LinkAt(point, &link)) {
        const bool ctrl = (flags & tavro::MK_CONTROL) != 0;
        DrawSelection(0, 0, nullptr);
        SelectLink(&link, ctrl);
        DrawSelection(0, 0, nullptr);
        if (IsResizable(link)) MoveFrom(point);
        return true;
    }
    if (!m_selection.empty()) {
        DrawSelection(0, 0, nullptr);
        m_selection.clear();
    }
    return true;
}

void CToolLinkSel::ScaleLink(const LinkRef &link, int handle, BookPoint point) {
    plat::ui::Rect start;
    if (!DeviceRect(link, &start)) return;
    CLinkScaleTracker tracker(this, m_feedback, start, handle);
    if (tracker.Track(point)) {
        double box[4];
        int page = link.page;
        m_book->DeviceRectToPage(tracker.m_current.normalized(), box, &page);
        PageAnnotEditor *editor = tavro::BookAnnotEditor(*m_book);
        CUndoStack *stack = m_book->m_undoStack.get();
        bool found = false;
        if (link.num > 0 && editor) {
            if (stack) stack->BeginGroup(page);
            {
                tavro::AnnotPageSelection s(*editor, page);
                const int index = s.locked() ? editor->FindAnnotByObjNum(link.num) : -1;
                if (index >= 0) {
                    found = true;
                    const bool geometry = editor->HasPointGeometry(index) > 0;
                    double old[4];
                    editor->GetRect(index, &old[0], &old[1], &old[2], &old[3], geometry);
                    if (stack && stack->GetState() == CUndoStack::kRecording)
                        stack->Push(std::make_unique<CUndoLinkSetRect>(page, link.num, old, box, geometry));
                    editor->SetRect(index, geometry, box[0], box[1], box[2], box[3]);
                }
            }
            if (stack) stack->EndGroup();
        }
        if (found) AfterChange({page});
    }
    InvalidateView();
    m_cursor = kCursor;
}

void CToolLinkSel::MoveFrom(BookPoint point) {
    const int previous = m_cursor;
    m_cursor = tavro::kCursorGrab;
    CLinkMoveTracker tracker(this, m_feedback);
    if (tracker.Track(point) && (tracker.m_dx || tracker.m_dy)) {
        MoveSelection(tracker.m_dx, tracker.m_dy);
        InvalidateView();
    }
    m_cursor = previous;
}

std::vector<int> CToolLinkSel::SelectedPages() const {
    std::vector<int> pages;
    for (const LinkRef &l : m_selection)
        if (std::find(pages.begin(), pages.end(), l.page) == pages.end()) pages.push_back(l.page);
    return pages;
}

void CToolLinkSel::AfterChange(const std::vector<int> &pages) {
    m_book->m_modified = 1;
    for (int page : pages) tavro::RefreshAfterAnnotEdit(*m_book, page);
    InvalidateView();
}

int CToolLinkSel::MoveSelection(int dx, int dy) {
    PageAnnotEditor *editor = tavro::BookAnnotEditor(*m_book);
    if (!editor || m_selection.empty()) return 0;
    const std::vector<int> pages = SelectedPages();
    CUndoStack *stack = m_book->m_undoStack.get();
    if (stack) stack->BeginGroup(pages.front());
    int moved = 0;
    for (const LinkRef &l : m_selection) {
        if (!IsResizable(l)) continue;
        double px, py;
        DeviceOffsetToPage(*m_book, l.page, dx, dy, &px, &py);
        tavro::AnnotPageSelection s(*editor, l.page);
        const int index = s.locked() ? editor->FindAnnotByObjNum(l.num) : -1;
        if (index < 0 || editor->MoveAnnot(index, px, py) <= 0) continue;
        if (stack && stack->GetState() == CUndoStack::kRecording)
            stack->Push(std::make_unique<CUndoLinkMove>(l.page, l.num, px, py));
        ++moved;
    }
    if (stack) stack->EndGroup();
    if (moved) AfterChange(pages);
    return moved;
}

void CToolLinkSel::Delete() {
    if (!HasDocument() || m_selection.empty()) return;
    plat::Prompt *prompt = plat::services().prompt;
    if (!prompt) return;
    const plat::Answer a = prompt->messageBox({plat::Utf16ToUtf8(LoadResourceString(kDeleteQuestion)),
                                               plat::Utf16ToUtf8(LoadResourceString(kDeleteCaption)),
                                               plat::Buttons::YesNo, plat::Icon::Information});
    if (a == plat::Answer::Yes) DeleteSelection();
}

int CToolLinkSel::DeleteSelection() {
    tavro::AnnotEditingService *service = m_book->m_annotEditing.get();
    if (!service || m_selection.empty()) return 0;
    const std::vector<int> pages = SelectedPages();
    CUndoStack *stack = m_book->m_undoStack.get();
    if (stack) stack->BeginGroup(pages.front());
    int removed = 0;
    for (const LinkRef &l : m_selection) {
        service->SelectPage(l.page);
        const int index = service->RemoveAnnot(l.num);
        service->ReleasePage();
        if (index < 0) continue;
        PushLinkRemoveUndo(m_book, l.page, l.num, index);
        ++removed;
    }
    if (stack) stack->EndGroup();
    m_selection.clear();
    if (removed) AfterChange(pages);
    return removed;
}

void CToolLinkSel::KeepFirstPage() {
    if (m_selection.empty()) return;
    const int page = m_selection.front().page;
    const size_t before = m_selection.size();
    m_selection.erase(
        std::remove_if(m_selection.begin(), m_selection.end(), [page](const LinkRef &l) { return l.page != page; }),
        m_selection.end());
    if (m_selection.size() != before) InvalidateView();
}

void CToolLinkSel::Copy() {
    PageAnnotEditor *editor = tavro::BookAnnotEditor(*m_book);
    plat::Clipboard *clipboard = plat::services().clipboard;
    if (!HasDocument() || !m_book->CanEditAnnots() || !m_book->CanCopy() || m_book->m_locked || !editor || !clipboard ||
        m_selection.empty())
        return;
    KeepFirstPage();
    const int page = m_selection.front().page;
    std::vector<int> indices;
    double bounds[4] = {0, 0, 0, 0};
    const std::string folder = GetAppTempFolder();
    const std::string path = folder + "/copy_" + tavro::NewGuidString() + ".pdf";
    int written = 0;
    {
        // The render lock before the page's selection, the order of every
        // annotation edit: the copy below takes it again.
        std::lock_guard<std::recursive_mutex> render(m_book->m_renderLock);
        tavro::AnnotPageSelection s(*editor, page);
        for (const LinkRef &l : m_selection) {
            const int index = s.locked() ? editor->FindAnnotByObjNum(l.num) : -1;
            double r[4];
            if (index < 0 || !editor->GetRect(index, &r[0], &r[1], &r[2], &r[3])) continue;
            if (indices.empty()) std::copy(r, r + 4, bounds);
            bounds[0] = std::min({bounds[0], r[0], r[2]});
            bounds[1] = std::min({bounds[1], r[1], r[3]});
            bounds[2] = std::max({bounds[2], r[0], r[2]});
            bounds[3] = std::max({bounds[3], r[1], r[3]});
            indices.push_back(index);
        }
        std::sort(indices.begin(), indices.end());
        if (!indices.empty() && !folder.empty()) written = tavro::CopyAnnotsToFile(*m_book, page, indices, path, 0);
    }
    tavro::LinkBlock block;
    block.rect = m_book->PageRectToImage(page, bounds, tavro::kLinkClipboardResolution);
    block.id = tavro::NewGuidString();
    std::ifstream in(path, std::ios::binary);
    block.pdf.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    in.close();
    if (written > 0 && !block.pdf.empty() && !block.id.empty()) {
        plat::ClipboardContents contents;
        const std::vector<uint8_t> bytes = tavro::BuildLinkBlock(block);
        contents.formats[tavro::kLinkClipboardFormat] = plat::Bytes(bytes.begin(), bytes.end());
        clipboard->set(contents);
    }
    if (!folder.empty()) unlink(path.c_str());
}

void CToolLinkSel::Cut() {
    if (!HasDocument() || !m_book->CanModify() || !m_book->CanCopy() || m_book->m_locked || m_selection.empty()) return;
    KeepFirstPage();
    Copy();
    Delete();
}

void CToolLinkSel::Paste() {
    PageAnnotEditor *editor = tavro::BookAnnotEditor(*m_book);
    plat::Clipboard *clipboard = plat::services().clipboard;
    if (!HasDocument() || !m_book->CanModify() || m_book->m_locked || !editor || !clipboard) return;
    const std::optional<plat::Bytes> bytes = clipboard->data(tavro::kLinkClipboardFormat);
    if (!bytes) return;
    const std::optional<tavro::LinkBlock> block =
        tavro::ParseLinkBlock(std::vector<uint8_t>(bytes->begin(), bytes->end()));
    if (!block) return;
    const std::string path = tavro::WritePasteFile(GetAppTempFolder(), *block);
    if (path.empty()) return;
    const int page = m_book->m_currentPage;
    int before = 0;
    {
        tavro::AnnotPageSelection s(*editor, page);
        before = s.count();
    }
    double crop[4];
    m_book->GetPageCropBox(page, crop);
    const plat::ui::Rect pageRect = m_book->PageRectToImage(page, crop, tavro::kLinkClipboardResolution).normalized();
    plat::ui::Rect r = block->rect.normalized();
    if (!r.intersects(pageRect)) {
        const int cx = (pageRect.left + pageRect.right) / 2, cy = (pageRect.top + pageRect.bottom) / 2;
        r = r.offset(cx - (r.left + r.right) / 2, cy - (r.top + r.bottom) / 2);
    }
    double target[4];
    m_book->ImageRectToPage(page, r, target, tavro::kLinkClipboardResolution);
    const double x = std::min(target[0], target[2]), y = std::min(target[1], target[3]);
    const int pasted = tavro::PasteAnnotsFromFile(*m_book, page, path, "Link", x, y, x, y);
    if (pasted <= 0) {
        // What does not paste is not kept for the next time.
        unlink(path.c_str());
    } else {
        m_selection.clear();
        CUndoStack *stack = m_book->m_undoStack.get();
        if (stack) stack->BeginGroup(page);
        {
            tavro::AnnotPageSelection s(*editor, page);
            for (int i = before; i < s.count(); ++i) {
                const DynString *subtype = editor->GetAnnotSubtype(i);
                const int num = editor->GetAnnotObjNum(i);
                PageAnnotation *annot = m_book->FindAnnotByRef(num, -1, page);
                const LinkRef link{page, num, annot ? annot->ref.gen : -1};
                SelectLink(&link, true);
                if (subtype && strcmp(subtype->getCString(), kLinkSubtype) == 0 && stack &&
                    stack->GetState() == CUndoStack::kRecording)
                    stack->Push(std::make_unique<CUndoLinkCreate>(m_book, page, num, i));
            }
        }
        if (stack) stack->EndGroup();
        AfterChange({page});
    }
    InvalidateView();
}

void CToolLinkSel::Deselect() {
    if (m_selection.empty()) return;
    DrawSelection(0, 0, nullptr);
    m_selection.clear();
}

bool CToolLinkSel::CanDo(int kind) {
    if (!HasDocument()) return false;
    const bool any = !m_selection.empty();
    switch (kind) {
        case kCanDelete: return m_book->CanModify() && any;
        case kCanCopy: return m_book->CanCopy() && any;
        case kCanCut: return m_book->CanModify() && m_book->CanCopy() && any;
        case kCanPaste: {
            plat::Clipboard *clipboard = plat::services().clipboard;
            return m_book->CanModify() && clipboard && clipboard->hasFormat(tavro::kLinkClipboardFormat);
        }
        case kHasSelection: return any;
        default: return false;
    }
}

bool CToolLinkSel::OnLButtonDblClk(unsigned, BookPoint point) {
    if (!HasDocument()) return true;
    LinkRef link;
    if (!LinkAt(point, &link)) return true;
    if (m_selection.size() > 1) {
        m_selection = {link};
        InvalidateView();
    }
    EditLinkProperties(link);
    return true;
}

bool CToolLinkSel::OnRButtonDown(unsigned, BookPoint point) {
    if (!HasDocument() || m_selection.empty()) return true;
    if (auto *view = dynamic_cast<tavro::PageView *>(m_feedback)) view->ShowToolMenu(tavro::kMenuLink, point);
    return true;
}

bool CToolLinkSel::OnCmdMsg(int id) {
    if (id == tavro::kCmdDeleteLinks) {
        if (HasDocument()) Delete();
        return true;
    }
    if (id == tavro::kCmdLinkProperties) {
        if (HasDocument() && m_selection.size() == 1) EditLinkProperties(m_selection.front());
        return true;
    }
    return false;
}

bool CToolLinkSel::OnUpdateCmd(int id, tavro::CmdUI &ui) {
    if (id == tavro::kCmdDeleteLinks) {
        ui.enabled = !m_selection.empty();
        return true;
    }
    if (id == tavro::kCmdLinkProperties) {
        ui.enabled = m_selection.size() == 1;
        return true;
    }
    return false;
}

void CToolLinkSel::EditLinkProperties(const LinkRef &link) {
    PageAnnotEditor *editor = tavro::BookAnnotEditor(*m_book);
    PageLink *region = m_book->FindLinkRegion(link.num, link.gen, link.page);
    if (!editor || !region || region->annotNum <= 0) return;
    CLinkData data;
    {
        tavro::AnnotPageSelection s(*editor, link.page);
        const int index = s.locked() ? editor->FindAnnotByObjNum(link.num) : -1;
        if (index < 0 || !tavro::ReadLinkData(*editor, index, &data)) return;
    }
    const std::unique_ptr<CLinkData> before = data.Clone();
    if (!tavro::RunLinkDialog(*m_book, &data) || data.IsEqual(*before)) return;

    CUndoStack *stack = m_book->m_undoStack.get();
    const auto recording = [&] { return stack && stack->GetState() == CUndoStack::kRecording; };
    if (stack) stack->BeginGroup(link.page);
    {
        tavro::AnnotPageSelection s(*editor, link.page);
        const int index = s.locked() ? editor->FindAnnotByObjNum(link.num) : -1;
        if (index >= 0) {
            if (data.color != before->color) {
                const auto rgb = [](uint32_t c, double *out) {
                    for (int i = 0; i < 3; ++i) out[i] = ((c >> (8 * i)) & 0xFF) / 255.0;
                };
                double oldRgb[3], newRgb[3];
                rgb(before->color, oldRgb);
                rgb(data.color, newRgb);
                editor->SetColor(index, newRgb[0], newRgb[1], newRgb[2]);
                if (recording()) stack->Push(std::make_unique<CUndoLinkSetColor>(link.page, link.num, oldRgb, newRgb));
            }
            if (data.highlightStyle != before->highlightStyle) {
                if (recording())
                    stack->Push(std::make_unique<CUndoLinkSetNameValue>(
                        link.page, link.num, "H", tavro::LinkHighlightName(before->highlightStyle),
                        tavro::LinkHighlightName(data.highlightStyle)));
                editor->SetNameValue(index, "H", tavro::LinkHighlightName(data.highlightStyle));
            }
            const tavro::LinkBorder oldBorder = tavro::LinkBorderOf(*before), newBorder = tavro::LinkBorderOf(data);
            if (!(oldBorder == newBorder)) {
                if (recording())
                    stack->Push(std::make_unique<CUndoLinkSetBorderStyle>(link.page, link.num, oldBorder, newBorder));
                tavro::ApplyLinkBorder(*editor, index, newBorder);
            }
            const tavro::LinkActionState action = tavro::LinkActionOf(data);
            if (recording())
                stack->Push(std::make_unique<CUndoLinkSetLinkAction>(m_book, link.page, link.num, index, action));
            tavro::ApplyLinkAction(*editor, index, action);
        }
    }
    if (stack) stack->EndGroup();
    AfterChange({link.page});
}
