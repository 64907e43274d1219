#include "view/linklayer/CLayerLink.h"

#include <algorithm>
#include <cstring>

#include "book/BookPageLinks.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "core/XRefTable.h"
#include "document/EngineDocument.h"
#include "document/LinkAction.h"
#include "document/MediaAction.h"
#include "document/PageAnnotation.h"
#include "document/PageLink.h"
#include "ui/core/Window.h"
#include "view/ViewConstants.h"
#include "view/linklayer/CLinkTracker.h"
#include "view/linklayer/LinkGeometry.h"
#include "view/media/MediaPlayerManager.h"

namespace {

constexpr int kColorComponents = 3;
constexpr int kMaxOpacity = 100;
// Pixels of the widest pressed frame.
constexpr int kMaxPressBorder = 64;

uint32_t ColorRef(int r, int g, int b) {
    return uint32_t(r & 0xFF) | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF) << 16;
}

LinkRendition *AsRendition(LinkAction *action) {
    return action && action->GetKind() == actionRendition ? static_cast<LinkRendition *>(action) : nullptr;
}

// The annotation's highlight name ("H"), "I" when it has none.
std::string HighlightMode(CPDFBook &book, const PageAnnotation &annot) {
    std::string mode = "I";
    std::lock_guard<std::recursive_mutex> lock(book.m_renderer->m_docLock);
    PDFValue dict, h;
    book.m_renderer->m_doc->getXRef()->fetch(annot.ref.num, annot.ref.gen, &dict);
    if (dict.isDict() && dict.dictGetResolved("H", &h)->isName()) mode = h.getName();
    h.clear();
    dict.clear();
    return mode;
}

}  // namespace

CLayerLink::CLayerLink(CPDFBook *book, plat::Window *view) : CLayerBase(kLinkLayerName, book, view) {}

// The players belong to the window the layer serves: they go with it.
CLayerLink::~CLayerLink() { Reset(true); }

bool CLayerLink::HasDocument() const { return m_book && m_book->IsOpen(); }

bool CLayerLink::HandTool() const { return m_bookView && m_bookView->GetLastTool() == tavro::kToolHand; }

void CLayerLink::Attach(CPDFBook *book, plat::Window *view) {
    CLayerBase::Attach(book, view);
    Reset(false);
    firstVisible = lastVisible = 0;
    subtitleMap.clear();
    highlightColor = kDefaultHighlightColor;
    highlightOpacity = kDefaultHighlightOpacity;
    if (!HasDocument()) return;
    const int alpha = m_book->GetSubtitleHighlightAlpha();
    if (alpha >= 1 && alpha <= kMaxOpacity) highlightOpacity = alpha;
    int rgb[kColorComponents] = {0, 0, 0};
    if (m_book->GetSubtitleHighlightColor(rgb) == kColorComponents) highlightColor = ColorRef(rgb[0], rgb[1], rgb[2]);
}

void CLayerLink::Reset(bool final) {
    DestroyPlayers();
    if (final) MediaPlayerManager::DeleteTempFiles(m_view);
    hoverAnnot = 0;
    hoverPage_ = 0;
}

void CLayerLink::RunTrigger(PageAnnotation *annot, const char *trigger, bool withAnnot) {
    if (LinkAction *action = m_book->GetAnnotTriggerAction(annot, trigger))
        m_book->ExecuteAction(action, withAnnot ? annot : nullptr, nullptr, trigger);
}

bool CLayerLink::OnLButtonDown(unsigned flags, tavro::BookPoint point) {
    if (!HasDocument()) return true;
    if (!HandTool()) return false;
    menuAnnot = 0;
    float px = 0, py = 0;
    int page = -1;
    if (!m_book->DeviceToPagePoint(&px, &py, &page, point.x, point.y)) return false;
    PageLink *link = m_book->FindLinkAt(point.x, point.y);
    if (!link) return false;
    // The link region's action is the annotation's main action; the
    // region is kept by the book, so players may borrow its action.
    const int annotNum = link->annotNum, annotGen = link->annotGen;
    LinkAction *action = link->getAction();
    PageAnnotation *annot = annotNum > 0 ? m_book->FindAnnotByRef(annotNum, annotGen, page) : nullptr;

    // The press feedback in the link's style.
    std::string mode = "I";
    int border = 1;
    std::vector<tavro::BookPoint> quads;
    if (AsRendition(action)) {
        mode.clear();
    } else if (annot) {
        mode = HighlightMode(*m_book, *annot);
        // A file's width may be anything: the frame is at most this wide.
        const double width = annot->border ? annot->border->width : 0;
        border = width > 0 ? int(std::min(width, double(kMaxPressBorder))) : 0;
        for (const LinkQuad &q : link->quads)
            for (int k = 0; k < 4; ++k) quads.push_back(m_book->PagePointToDevice(page, float(q.x[k]), float(q.y[k])));
    }
    const double box[4] = {link->x1, link->y1, link->x2, link->y2};
    if (annot) {
        RunTrigger(annot, "D", true);
        // The down action may have changed the page's annotations and links.
        if (!HasDocument()) return true;
        link = m_book->FindLinkRegion(annotNum, annotGen, page);
        action = link ? link->getAction() : nullptr;
        annot = m_book->FindAnnotByRef(annotNum, annotGen, page);
    }
    bool released = false;
    {
        tavro::CLinkTracker tracker(m_feedback, m_book->PageRectToDevice(page, box).normalized(), std::move(quads),
                                    mode, border);
        // A window that lends no mouse loop follows the link at once.
        released = m_feedback ? tracker.Track(point) : true;
    }
    if (!released) return true;

    if (LinkRendition *rendition = AsRendition(action); rendition && rendition->GetAreaCount() > 0) {
        if (auto found = subtitleMap.find(rendition->screenAnnot.num); found != subtitleMap.end()) {
            const MediaSubtitleInfo *current = found->second->GetArea(found->second->selectedArea);
            if (current && current->animationNum > 0 && current->animationDuration == 1)
                m_bookView->SendEvent(DOC_EVENT_ANIMATION_STOP, current->animationNum);
        }
        rendition->selectedArea = -1;
        if (!(flags & tavro::MK_SHIFT)) {
            for (int i = 0; i < rendition->GetAreaCount(); ++i) {
                const MediaSubtitleInfo *area = rendition->GetArea(i);
                if (tavro::PointInQuads(area->points.data(), int(area->points.size()), px, py)) {
                    rendition->selectedArea = i;
                    break;
                }
            }
        }
    }
    // The action may close the document or replace the annotation list.
    if (action) m_book->ExecuteAction(action, annot, nullptr, nullptr);
    if (annot && HasDocument())
        if (PageAnnotation *again = m_book->FindAnnotByRef(annotNum, annotGen, page)) RunTrigger(again, "U", true);
    return true;
}

bool CLayerLink::OnLButtonUp(unsigned, tavro::BookPoint point) {
    if (!HasDocument()) return true;
    hoverAnnot = 0;
    hoverPage_ = 0;
    if (PageAnnotation *annot = m_book->FindPdfAnnotAt(nullptr, point.x, point.y)) RunTrigger(annot, "U", true);
    return false;
}

bool CLayerLink::OnMouseMove(unsigned, tavro::BookPoint point) {
    if (!HasDocument()) return true;
    if (!HandTool()) return false;
    PageAnnotation *under = m_book->FindPdfAnnotAt(nullptr, point.x, point.y);
    const int id = under ? under->ref.num : 0;
    const int page = under ? under->getPageNumber() : 0;
    if (hoverAnnot != 0 && hoverAnnot != id) {
        // The exit action runs without the annotation it left.
        if (PageAnnotation *left = m_book->FindAnnotByRef(hoverAnnot, -1, hoverPage_)) RunTrigger(left, "X", false);
        // The exit action may have reloaded the page's annotations.
        under = id ? m_book->FindAnnotByRef(id, -1, page) : nullptr;
    }
    if (id != 0 && id != hoverAnnot && under) RunTrigger(under, "E", true);
    hoverAnnot = id;
    hoverPage_ = page;
    return false;
}

bool CLayerLink::OnRButtonDown(unsigned, tavro::BookPoint point) {
    if (!HasDocument()) return true;
    if (!HandTool()) return false;
    PageLink *link = m_book->FindLinkAt(point.x, point.y);
    PageAnnotation *annot = link ? m_book->FindAnnotByRef(link->annotNum, link->annotGen, 0) : nullptr;
    if (!annot || !annot->isSubtype("Screen")) return false;
    menuAnnot = annot->ref.num;
    const plat::ui::Point screen =
        m_view ? m_view->clientToScreen({point.x, point.y}) : plat::ui::Point{point.x, point.y};
    {
        MediaPlayerManager::ScopedLock lock;
        for (IMediaPlayer *p = MediaPlayerManager::FirstPlayer(m_view); p; p = MediaPlayerManager::NextPlayer())
            if (p->GetMediaId() == menuAnnot && p->OnContextMenu(screen.x, screen.y)) return true;
    }
    if (!AsRendition(m_book->GetAnnotTriggerAction(annot, "/"))) return false;
    if (m_feedback) m_feedback->ShowContextMenu(tavro::kMenuMedia, point);
    return true;
}

bool CLayerLink::OnCmdMsg(int id) {
    if (id == tavro::kCmdMediaResume) {
        if (menuAnnot > 0) ResumeCommand();
        return true;
    }
    if (id == tavro::kCmdMediaStop) {
        if (menuAnnot > 0 && m_bookView) m_bookView->SendEvent(DOC_EVENT_MEDIA_END, menuAnnot);
        return true;
    }
    return false;
}

bool CLayerLink::OnUpdateCmd(int id, tavro::CmdUI &ui) {
    switch (id) {
        case tavro::kCmdMediaResume: ui.enabled = menuAnnot > 0; return true;
        // Pausing from the menu has no handler: the item stays disabled.
        case tavro::kCmdMediaPause: ui.enabled = false; return true;
        case tavro::kCmdMediaStop: {
            MediaPlayerManager::ScopedLock lock;
            ui.enabled = menuAnnot > 0 && FindPlayer(menuAnnot) != nullptr;
            return true;
        }
        default: return false;
    }
}

void CLayerLink::ResumeCommand() {
    if (!HasDocument()) return;
    PageAnnotation *annot = m_book->FindAnnotByRef(menuAnnot, -1, 0);
    LinkRendition *rendition = AsRendition(m_book->GetAnnotTriggerAction(annot, "/"));
    if (!rendition) return;
    rendition->selectedArea = -1;
    m_book->ExecuteAction(rendition, nullptr, nullptr, nullptr);
}

void CLayerLink::PageVisibilityPass() {
    hoverAnnot = 0;
    hoverPage_ = 0;
    if (!HasDocument()) return;
    int first = 0, last = 0;
    m_book->GetVisiblePageRange(&first, &last);
    if (first == firstVisible && last == lastVisible) return;
    const int oldFirst = firstVisible, oldLast = lastVisible;
    // Stored first: the actions may scroll and ask again.
    firstVisible = first;
    lastVisible = last;
    const auto outside = [](int p, int a, int b) { return p < a || p > b; };
    if (oldFirst > 0)
        for (int p = oldFirst; p <= oldLast; ++p)
            if (outside(p, first, last)) m_book->RunPageAnnotTrigger("PI", p);
    if (first > 0)
        for (int p = first; p <= last; ++p)
            if (oldFirst <= 0 || outside(p, oldFirst, oldLast)) m_book->RunPageAnnotTrigger("PV", p);
}

int CLayerLink::Show(bool show) {
    CLayerBase::Show(show);
    if (IsShown()) ShowPlayers(true, true);
    return 0;
}

void CLayerLink::Draw(tavro::ViewDC *dc) {
    const bool allowed = IsShown() && HasDocument() && !m_book->m_pageTurnTool;
    if (allowed) {
        int first = 0, last = 0;
        m_book->GetVisiblePageRange(&first, &last);
        if ((first != firstVisible || last != lastVisible) && m_bookView)
            m_bookView->PostEvent(DOC_EVENT_VISIBLE_PAGES_CHANGED, 0);
    }
    DrawSubtitleHighlights(dc, allowed);
    PlacePlayers(allowed);
}

int CLayerLink::OnDocEvent(uint32_t code, intptr_t arg) {
    switch (code) {
        case DOC_EVENT_CURRENT_PAGE:
        case DOC_EVENT_VIEW_ATTACHED:
            hoverAnnot = menuAnnot = 0;
            hoverPage_ = 0;
            return 0;
        case DOC_EVENT_ACTION: return m_bookView ? RunLinkAction(reinterpret_cast<LinkAction *>(arg)) : 0;
        case DOC_EVENT_VISIBLE_PAGES_CHANGED: PageVisibilityPass(); return 0;
        case DOC_EVENT_FULL_SCREEN_ON:
        case DOC_EVENT_FULL_SCREEN_CLOSED:
            if (HasDocument()) m_book->SetCurrentPage(m_book->m_currentPage, true);
            return 0;
        default: return OnMediaEvent(code, arg);
    }
}
