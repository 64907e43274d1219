#include "shell/FrameEvents.h"

#include "book/CPDFBook.h"
#include "book/DocEvents.h"

namespace tavro {

namespace {

// Every pane of the undo brackets, in the order they hear of them.
constexpr int kUndoOrder[] = {kPaneContents,   kPanePage,     kPaneAnnotation, kPaneRedaction,
                              kPaneAttachment, kPaneBookmark, kPaneLayer,      kPaneSearch};
// Display texts longer than any box are cut (the sender's buffer is not ours).
constexpr size_t kMaxEventText = 4096;

void Relay(FrameEventHost &host, int index, uint32_t code, intptr_t lParam) {
    if (FramePane *pane = host.pane(index); pane && pane->hasWindow()) pane->sendEvent(code, lParam);
}

FramePane *PageThumbnails(FrameEventHost &host, bool mustBeVisible) {
    FramePane *pane = host.pane(kPanePage);
    if (!pane || !pane->hasWindow() || (mustBeVisible && !pane->windowVisible())) return nullptr;
    return pane->hasThumbnailList() ? pane : nullptr;
}

}  // namespace

std::u16string EventText(intptr_t lParam) {
    const auto *text = reinterpret_cast<const char16_t *>(lParam);
    if (!text) return {};
    size_t n = 0;
    while (n < kMaxEventText && text[n]) ++n;
    return std::u16string(text, n);
}

void BindPanes(FrameEventHost &host, CPDFBook *book, CPDFBook *annotationBook) {
    for (int i = 0; i < kPaneIndexCount; ++i)
        if (FramePane *pane = host.pane(i)) pane->setBook(i == kPaneAnnotation ? annotationBook : book);
}

intptr_t RelayDocEvent(FrameEventHost &host, uint32_t code, intptr_t lParam) {
    FrameView *view = host.activeView();
    if (!view) return 0;
    CPDFBook *book = view->book();
    switch (code) {
        case DOC_EVENT_SHOW_PAGE:
            host.syncPageCombo(book);
            if (FramePane *thumbs = PageThumbnails(host, true)) thumbs->refreshThumbnailLayout(int(lParam));
            Relay(host, kPaneAnnotation, code, lParam);
            break;
        case DOC_EVENT_CURRENT_PAGE:
            host.syncPageCombo(book);
            if (FramePane *thumbs = PageThumbnails(host, false)) thumbs->refreshThumbnailLayout(-1);
            break;
        case DOC_EVENT_SELECTION_CHANGED:
            if (FramePane *thumbs = PageThumbnails(host, true)) thumbs->refreshThumbnailLayout(-1);
            if (lParam) host.showFindResult(true);
            break;
        // A find-next job that found nothing.
        case DOC_EVENT_SEARCH_DONE: host.showFindResult(false); break;
        case DOC_EVENT_THUMBNAIL_READY:
            if (FramePane *pane = host.pane(kPanePage); lParam > 0 && pane && pane->hasWindow())
                pane->syncCurrentPage(int(lParam));
            break;
        case DOC_EVENT_BOOKMARK_CHANGED: Relay(host, kPaneBookmark, code, lParam); break;
        case DOC_EVENT_ANNOTS_CHANGED:
        case DOC_EVENT_TOOL_CHANGED:
            host.showTextEditGroup(lParam == kToolEditWord || lParam == kToolEditBlock);
            Relay(host, kPaneAnnotation, code, lParam);
            break;
        case DOC_EVENT_FIRST_PAINT:
            if (book && book->IsOpen()) {
                BindPanes(host, book, book);
                book->RunOpenAction();
            }
            break;
        case DOC_EVENT_ATTACHMENTS_CHANGED:
            if (FramePane *pane = host.pane(kPaneAttachment); pane && pane->hasWindow()) pane->postEvent(code, lParam);
            break;
        case DOC_EVENT_LAYERS_CHANGED: Relay(host, kPaneLayer, code, lParam); break;
        case DOC_EVENT_REDACTIONS_CHANGED: Relay(host, kPaneRedaction, code, lParam); break;
        case kDocEventViewUpdated:
            if (FramePane *thumbs = PageThumbnails(host, false)) thumbs->syncThumbnailPage(-1);
            host.rebuildPageList(book);
            break;
        case kDocEventUndoBegin:
        case kDocEventUndoEnd:
            for (int index : kUndoOrder) Relay(host, index, code, lParam);
            break;
        case DOC_EVENT_DOC_ATTACHED:
            host.clearStatusMessage();
            view->focus();
            host.rebuildPageList(book);
            break;
        case DOC_EVENT_DOC_OPENED:
            if (book) {
                view->attachBook();
                host.documentOpened(book, lParam);
            }
            break;
        case DOC_EVENT_SCRIPTS_STOPPED: host.showScriptsStopped(true); break;
        case DOC_EVENT_DOC_CLOSED:
        case DOC_EVENT_BEFORE_CLOSE:
            host.showScriptsStopped(false);
            BindPanes(host, nullptr, nullptr);
            view->destroyMediaPlayers();
            host.showSecuredBadge(false);
            break;
        case DOC_EVENT_FULL_SCREEN_END:
            BindPanes(host, book, nullptr);
            host.fullScreenClosed();
            break;
        case DOC_EVENT_DOC_CHANGED:
            host.clearStatusMessage();
            view->focus();
            view->recalcLayout(-1);
            BindPanes(host, book, book);
            break;
        case DOC_EVENT_EDIT_FONT_COLOR_SHOW:
            host.markGalleryColor(kCtrlEditFontColor, uint32_t(lParam));
            host.rememberTextColor(uint32_t(lParam));
            break;
        case DOC_EVENT_EDIT_FONT_SIZE_SHOW: host.showControlText(kCtrlEditFontSize, EventText(lParam)); break;
        case DOC_EVENT_EDIT_FONT_FACE_SHOW: host.showControlText(kCtrlEditFontFace, EventText(lParam)); break;
        case DOC_EVENT_ANNOT_FONT_COLOR_SHOW:
        case DOC_EVENT_ANNOT_LINE_COLOR_SHOW:
        case DOC_EVENT_ANNOT_FILL_COLOR_SHOW: {
            const int which = int(code) - DOC_EVENT_ANNOT_FONT_COLOR_SHOW;
            host.markGalleryColor(which == 0   ? kCtrlFontColor
                                  : which == 1 ? kCtrlLineColor
                                               : kCtrlFillColor,
                                  uint32_t(lParam));
            // A mixed selection marks nothing and leaves the colour the
            // buttons apply as it was.
            if (int32_t(lParam) == -1) break;
            if (which == 0)
                host.rememberTextColor(uint32_t(lParam));
            else
                host.rememberColor(which, uint32_t(lParam));
            break;
        }
        case DOC_EVENT_SHOW_RIBBON_TAB: host.showRibbonTab(int(lParam)); break;
        case DOC_EVENT_ANNOT_FONT_SIZE_SHOW: host.showControlText(kCtrlFontSize, EventText(lParam)); break;
        case DOC_EVENT_ANNOT_FONT_FACE_SHOW:
            if (lParam) host.showControlText(kCtrlFontFace, EventText(lParam));
            break;
        case DOC_EVENT_ANNOT_EDITOR_FONT_SHOW: host.showControlText(kCtrlFontFace, EventText(lParam)); break;
        case DOC_EVENT_ANNOT_OPACITY_SHOW: host.showControlText(kCtrlOpacity, EventText(lParam)); break;
        case DOC_EVENT_ANNOT_LINE_WIDTH_SHOW: host.showControlText(kCtrlLineWidth, EventText(lParam)); break;
        default: break;
    }
    return 1;
}

}  // namespace tavro
