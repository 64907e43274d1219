#include "annotations/fieldedit/CAnnotTextList.h"

#include <algorithm>
#include <cmath>

#include "annotations/edit/EditorLocks.h"
#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/edit/book/EditorAnnotService.h"
#include "annotations/fieldedit/CAnnotTextCombo.h"
#include "annotations/fieldedit/DrawRotatedFieldFrame.h"
#include "annotations/fieldedit/SavedAppearance.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "annotations/model/CTavroAnnotation.h"
#include "annotations/richedit/EditorCaret.h"
#include "annotations/richedit/EditorPageHold.h"
#include "annotations/richedit/EditorPixels.h"
#include "annotations/richedit/RichEditLayoutEditor.h"
#include "book/BookRenderer.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "bookscripts/BookFormModel.h"
#include "core/DynString.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/FieldFlags.h"
#include "document/PageAnnotation.h"
#include "forms/CFormModel.h"
#include "forms/FormText.h"
#include "gdiplus/GpGraphics.h"
#include "gdiplus/GpPath.h"
#include "gdiplus/GpPen.h"
#include "ui/core/Window.h"
#include "view/XorFigures.h"
#include "writer/fonts/FontManager.h"
#include "writer/update/CDocUpdateEditor.h"

namespace {

// The window around the list, and 1 pixel on the side touching a combo.
constexpr int kPlacementMargin = 5;
constexpr int kTouchingMargin = 1;
// A row is this many times its font size high (as the appearance builds
// it), and a list with no row drawn takes this font size.
constexpr double kRowFactor = 1.1;
constexpr double kFallbackFontSize = 12;
// The appearance builder shows no more options than this: the editor
// takes as many.
constexpr int kMaxItems = 1 << 16;
// The selection's colour (RGB 153, 201, 239), darkening what it covers.
constexpr uint32_t kSelectionRgb = tavro::kEditorSelectionRgb;
// The scroll bar's background, frame and arrows.
constexpr plat::ARGB kBarBackground = plat::MakeARGB(100, 240, 240, 240);
constexpr plat::ARGB kBarFrame = plat::MakeARGB(200, 105, 105, 105);
constexpr uint8_t kGrey = 105, kArrowGrey = 10;
constexpr uint8_t kEnabledAlpha = 200, kDisabledAlpha = 100;
constexpr float kArrowPen = 2;

}  // namespace

CAnnotTextList::CAnnotTextList(CPDFBook *book, CAnnotTextCombo *owner) : m_book(book), m_owner(owner) {}

CAnnotTextList::~CAnnotTextList() { Populate(nullptr, 0, -1); }

void CAnnotTextList::Create(plat::Window *view, const plat::ui::Rect &rect) {
    m_view = view;
    m_windowRect = rect;
}

void CAnnotTextList::Show(bool show) {
    if (m_visible == show) return;
    Invalidate();
    m_visible = show;
    if (!show) {
        StopRepeat();
        m_focused = false;
        m_tracking = false;
        m_thumbDrag = false;
    }
    Invalidate();
}

void CAnnotTextList::Invalidate() {
    if (m_view) m_view->invalidate(m_windowRect.inflated(2));
}

void CAnnotTextList::Repaint() {
    if (!m_view || !m_visible) return;
    Invalidate();
    m_view->update();
}

intptr_t CAnnotTextList::SendToParent(int code, intptr_t lParam) { return m_view ? m_view->send(code, lParam) : 0; }

void CAnnotTextList::PostToOwner(int code, intptr_t lParam) {
    if (m_view) m_view->post(code, lParam);
}

// --- loading

void CAnnotTextList::Unload() {
    StopRepeat();
    if (m_annot && m_service) {
        if (m_annotIndex >= 0) {
            {
                tavro::EditorPageHold hold(m_service, m_page);
                const int index = m_service->FindAnnotByObjNum(m_annot->ref.num);
                if (index >= 0) m_service->SetHiddenInView(index, false);
            }
            auto *manager = dynamic_cast<CTavroAnnotManager *>(m_book->m_annotManager.get());
            if (CTavroAnnotation *model =
                    manager ? manager->GetAnnotation(manager->FindByObjNum(m_annot->ref.num)) : nullptr)
                model->flags &= ~kAnnotFlagHiddenInView;
            m_book->FlushAnnotChanges();
        } else {
            // The detached copy leaves the page's list and is deleted.
            // The book's render lock comes before the hold's locks.
            PageAnnotationList *list = m_book->GetPageAnnotList(m_page);
            {
                tavro::EditorPageHold hold(m_service, m_page);
                if (list) list->removeAnnot(m_annot);
                m_detachedOwner.reset();
            }
            if (m_book->m_bitmaps) m_book->m_bitmaps->InvalidateAnnotBitmaps(m_page, tavro::kDropDownAnnotNum);
        }
    }
    m_detachedOwner.reset();
    m_count = m_visibleRows = m_topIndex = 0;
    m_focusIndex = m_anchorIndex = -1;
    m_trackState = 0;
    m_tracking = m_thumbDrag = false;
    m_innerRect = m_upRect = m_downRect = {};
    m_barSide = 0;
    m_borderWidth = m_itemHeight = 0;
    m_itemRects.clear();
    m_itemClientRects.clear();
    m_selected.clear();
    m_boxList.clear();
    m_dict.reset();
    m_savedAppearance.clear();
    m_savedRect.reset();
    m_fieldIndex = m_widgetIndex = m_annotIndex = -1;
    m_sourceNum = 0;
    m_multiSelect = 0;
    m_annot = nullptr;
    m_fonts = nullptr;
    m_service = nullptr;
    m_formModel = nullptr;
}

void CAnnotTextList::ReadSideAndBorder(PageAnnotation *widget) {
    tavro::EditorPageHold hold(m_service, m_page);
    const int index = m_service->FindAnnotByObjNum(widget->ref.num);
    const int view = m_book->m_renderer ? m_book->m_renderer->m_rotation.load() : 0;
    const int rotation = index >= 0 ? m_service->GetRotation(index) : 0;
    m_barSide = ((rotation + view) % 360 + 360) % 360 / 90;
    double r = 0, g = 0, b = 0;
    m_borderWidth = index >= 0 && m_service->GetColor(index, &r, &g, &b) ? m_service->GetBorderWidth(index) : 0;
    if (!m_owner) {
        m_annotIndex = index;
        if (index >= 0) m_service->SetHiddenInView(index, true);
    }
}

void CAnnotTextList::Populate(PageAnnotation *annot, int topIndex, int selected) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_owner && annot && Reopen(annot, selected)) return;
    Unload();
    if (!annot) return;
    m_service = tavro::AnnotEditorOf(*m_book);
    m_formModel = tavro::FormModelOf(*m_book);
    CDocUpdateEditor *update = m_service ? m_service->updateEditor() : nullptr;
    m_fonts = update ? dynamic_cast<tavro::FontManager *>(update->GetFontManager()) : nullptr;
    EngineDocument *doc = m_service ? m_service->document() : nullptr;
    if (!m_fonts || !doc || !m_formModel) {
        m_service = nullptr;
        m_fonts = nullptr;
        m_formModel = nullptr;
        return;
    }
    m_page = annot->getPageNumber();
    m_sourceNum = annot->ref.num;
    m_fieldIndex = annot->isSubtype("Widget") ? m_formModel->FindFieldByWidget(annot->ref.num) : -1;
    if (m_fieldIndex >= 0) m_widgetIndex = m_formModel->FindWidgetIndex(m_fieldIndex, annot->ref.num);
    const int32_t flags = m_fieldIndex >= 0 ? m_formModel->GetFieldFlags(m_fieldIndex) : 0;
    if (!m_owner) m_multiSelect = flags & tavro::kFfMultiSelect ? 1 : 0;
    m_count = m_fieldIndex >= 0 ? std::min(m_formModel->GetOptionCount(m_fieldIndex), kMaxItems) : 0;
    const int ti = m_fieldIndex >= 0 && !m_owner ? m_formModel->GetTopIndex(m_fieldIndex) : 0;
    m_topIndex = std::max(0, topIndex >= 0 ? topIndex : ti);
    m_selected.assign(size_t(m_count), 0);
    if (selected >= 0) {
        if (selected < m_count) m_selected[size_t(selected)] = 1;
    } else if (!m_owner && m_count > 0) {
        std::vector<int32_t> chosen(static_cast<size_t>(m_count));
        const int n = m_formModel->GetSelectedIndices(m_fieldIndex, chosen.data(), m_count);
        for (int k = 0; k < std::min(n, m_count); ++k)
            if (chosen[size_t(k)] >= 0 && chosen[size_t(k)] < m_count) m_selected[size_t(chosen[size_t(k)])] = 1;
    }
    {
        tavro::DocumentLock docLock(*doc);
        m_dict = std::make_unique<PDFValue>();
        PDFValue fetched;
        doc->getXRef()->fetch(annot->ref.num, annot->ref.gen, &fetched);
        if (fetched.isDict()) update->CopyValue(fetched, m_dict.get(), nullptr);
        fetched.clear();
        if (!m_dict->isDict()) m_dict->initDict(doc->getXRef());
        PDFDict *d = m_dict->getDict();
        PDFValue options;
        options.initArray(doc->getXRef());
        for (int i = 0; i < m_count; ++i) {
            const std::u16string text = tavro::TextStringToU16(m_formModel->GetOptionDisplay(m_fieldIndex, i).get());
            options.arrayAppend(tavro::StringValue(tavro::MakeUcs2TextString(text)));
        }
        d->set("Opt", std::move(options));
        if (m_owner) {
            // Drawn as a list box, with its own appearance.
            d->set("Ff", tavro::IntValue(flags & ~tavro::kFfCombo));
            d->remove("AP");
        }
        d->set("V", tavro::IntValue(0));
        d->remove("I");
        m_rotation = annot->getRotation(d);
        annot->appearance.copyTo(&m_savedAppearance);
        m_savedRect.reset(new double[4]);
        std::copy(annot->rect, annot->rect + 4, m_savedRect.get());
        std::copy(annot->rect, annot->rect + 4, m_annotRect);
        std::copy(annot->rect, annot->rect + 4, m_comboRect);
    }
    ReadSideAndBorder(annot);
    if (m_owner) {
        MakeDropDownAnnot(annot);
        InsetIntoCombo();
    } else {
        m_annot = annot;
        auto *manager = dynamic_cast<CTavroAnnotManager *>(m_book->m_annotManager.get());
        if (CTavroAnnotation *model = manager ? manager->GetAnnotation(manager->FindByObjNum(annot->ref.num)) : nullptr)
            model->flags |= kAnnotFlagHiddenInView;
    }
    if (!m_annot) return;
    // A drop-down was built when it was fitted to the view.
    PlaceWindow(!m_owner);
    m_book->FlushAnnotChanges();
}

bool CAnnotTextList::Reopen(PageAnnotation *annot, int selected) {
    if (!m_annot || m_annotIndex >= 0 || annot->ref.num != m_sourceNum || annot->getPageNumber() != m_page)
        return false;
    // The same field again: only placed again.
    {
        tavro::EditorPageHold hold(m_service, m_page);
        FitToView();
    }
    m_topIndex = 0;
    if (selected >= 0 && selected < m_count && selected >= m_visibleRows && !AllRowsFit())
        m_topIndex = std::min(selected, MaxTop());
    std::fill(m_selected.begin(), m_selected.end(), 0);
    if (selected >= 0 && selected < m_count) m_selected[size_t(selected)] = 1;
    PlaceWindow(true);
    return true;
}

void CAnnotTextList::MakeDropDownAnnot(PageAnnotation *widget) {
    EngineDocument *doc = m_service->document();
    PDFDict *d = m_dict->getDict();
    double r = 0, g = 0, b = 0;
    if (!widget->getFillColor(d, &r, &g, &b)) widget->setFillColor(d, 1, 1, 1);
    if (m_borderWidth <= 0) {
        widget->setStrokeColor(d, 0, 0, 0);
        widget->setBorder(d, 0, nullptr, 0, 0);
    }
    PageAnnotationList *list = m_book->GetPageAnnotList(m_page);
    if (!list) return;
    tavro::EditorPageHold hold(m_service, m_page);
    // A reserved identity: the copy names no object of the file, so no
    // lookup by number ever finds it for the page's own annotation.
    auto detached =
        std::make_unique<PageAnnotation>(doc, m_dict.get(), ObjRef{tavro::kDropDownAnnotNum, 0}, m_page, true);
    detached->flags |= AnnotHiddenInView;
    m_annot = list->addAnnot(list->getCount(), std::move(detached));
    m_annotIndex = -1;
}

void CAnnotTextList::InsetIntoCombo() {
    const double a = m_borderWidth >= 1 ? m_borderWidth : 0, b = m_borderWidth >= 1 ? 0 : 1;
    double *r = m_annotRect;
    if (m_rotation == 90 || m_rotation == 270)
        r[0] += b, r[2] -= b, r[1] += a, r[3] -= a;
    else
        r[0] += a, r[2] -= a, r[1] += b, r[3] -= b;
    tavro::EditorPageHold hold(m_service, m_page);
    PDFDict *d = m_dict->getDict();
    m_annot->setRect(d, r[0], r[1], r[2], r[3]);
    RebuildAppearance();
    // The rows keep the size the combo's height gave them.
    m_annot->setFontSize(d, m_itemHeight / kRowFactor);
    m_itemHeight = m_annot->getFontSize(d) * kRowFactor;
    FitToView();
}

void CAnnotTextList::FitToView() {
    if (!m_view || m_count <= 0 || m_itemHeight <= 0) return;
    const plat::ui::Rect client = m_view->clientRect();
    float ax = 0, ay = 0, bx = 0, by = 0;
    m_book->DeviceToPagePointOn(m_page, &ax, &ay, client.left, client.top);
    m_book->DeviceToPagePointOn(m_page, &bx, &by, client.right, client.bottom);
    const double visible[4] = {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
    // The axis the rows run along and whether "down" lowers it.
    const bool alongX = m_rotation == 90 || m_rotation == 270;
    const bool downLowers = m_rotation == 0 || m_rotation == 270;
    const int axis = alongX ? 0 : 1;
    const double lo = m_comboRect[axis], hi = m_comboRect[axis + 2];
    const double roomDown = downLowers ? lo - visible[axis] : visible[axis + 2] - hi;
    const double roomUp = downLowers ? visible[axis + 2] - hi : lo - visible[axis];
    const double need = m_count * m_itemHeight + 2 * m_borderWidth;
    bool down = true;
    double extent = need;
    m_visibleRows = m_count;
    if (need <= roomDown) {
        down = true;
    } else if (need <= roomUp) {
        down = false;
    } else {
        down = roomDown >= roomUp;
        const double room = std::max(roomDown, roomUp) - 2 * m_borderWidth;
        m_visibleRows = std::clamp(int(std::floor(room / m_itemHeight)), 1, m_count);
        extent = m_visibleRows * m_itemHeight + 2 * m_borderWidth;
    }
    double *r = m_annotRect;
    if (down == downLowers) {
        r[axis + 2] = lo;
        r[axis] = lo - extent;
    } else {
        r[axis] = hi;
        r[axis + 2] = hi + extent;
    }
    m_annot->setRect(m_dict->getDict(), r[0], r[1], r[2], r[3]);
    RebuildAppearance();
}

void CAnnotTextList::RebuildAppearance() {
    if (!m_annot || !m_fonts || !m_dict || !m_dict->isDict()) return;
    PDFDict *d = m_dict->getDict();
    d->remove("TI");
    if (m_topIndex >= 0) d->set("TI", tavro::IntValue(m_topIndex));
    using FM = tavro::FontManager;
    m_fonts->bounds = std::make_unique<std::vector<FM::Box>>();
    EngineDocument *doc = m_service->document();
    const PDFValue *acroForm = doc && doc->getCatalog() ? doc->getCatalog()->getAcroForm() : nullptr;
    const PDFDict *acroDict = acroForm && acroForm->isDict() ? acroForm->getDict() : nullptr;
    tavro::RichEditLayoutEditor editor(m_fonts);
    m_annot->buildWidgetAppearance(d, d, acroDict, &editor, -1);
    m_annot->dropAppearanceForm();
    const std::vector<FM::Box> bounds = *m_fonts->bounds;
    m_fonts->bounds.reset();
    // Every drawn row leaves its box and the box of its text.
    m_boxList.clear();
    for (size_t i = 0; i < bounds.size(); i += 2)
        m_boxList.push_back({bounds[i].left, bounds[i].bottom, bounds[i].right, bounds[i].top});
    std::copy(m_annot->rect, m_annot->rect + 4, m_annotRect);
    const bool alongX = m_rotation == 90 || m_rotation == 270;
    if (!m_boxList.empty()) {
        const Box &f = m_boxList.front();
        m_itemHeight = alongX ? f[2] - f[0] : f[3] - f[1];
    } else if (m_itemHeight <= 0) {
        const double size = m_annot->getFontSize(d);
        m_itemHeight = (size > 0 ? size : kFallbackFontSize) * kRowFactor;
    }
}

plat::ui::Rect CAnnotTextList::PageBoxToClient(const Box &b) const {
    const double r[4] = {b[0] + m_annotRect[0], b[1] + m_annotRect[1], b[2] + m_annotRect[0], b[3] + m_annotRect[1]};
    return m_book->PageRectToDevice(m_page, r).normalized();
}

void CAnnotTextList::FollowView() {
    const plat::ui::Rect now = m_book->PageRectToDevice(m_page, m_annotRect).normalized();
    if (now == m_laidOut) return;
    m_windowRect = m_windowRect.offset(now.left - m_laidOut.left, now.top - m_laidOut.top);
    LayoutItems();
}

void CAnnotTextList::LayoutItems() {
    m_laidOut = m_book->PageRectToDevice(m_page, m_annotRect).normalized();
    m_itemRects.clear();
    m_itemClientRects.clear();
    m_upRect = m_downRect = {};
    if (m_count <= 0 || m_itemHeight <= 0) return;
    const double w = m_annotRect[2] - m_annotRect[0], h = m_annotRect[3] - m_annotRect[1];
    const bool alongX = m_rotation == 90 || m_rotation == 270;
    const double extent = alongX ? w : h;
    m_visibleRows = std::max(1, int(std::lround((extent - 2 * m_borderWidth) / m_itemHeight)));
    const double bw = m_borderWidth;
    const double inner[4] = {m_annotRect[0] + bw, m_annotRect[1] + bw, m_annotRect[2] - bw, m_annotRect[3] - bw};
    m_innerRect = m_book->PageRectToDevice(m_page, inner).normalized();
    // The box of the top row: the first drawn row's, moved back over the
    // rows before it that drew nothing (empty options).
    const double t = m_itemHeight;
    const double e = m_annot->border ? m_annot->border->width : 0;
    Box top;
    if (!m_boxList.empty()) {
        top = m_boxList.front();
        int k = 0;
        switch (m_rotation) {
            case 90: k = int(std::lround((top[0] - e) / t)), top[0] -= k * t, top[2] -= k * t; break;
            case 180: k = int(std::lround((top[1] - e) / t)), top[1] -= k * t, top[3] -= k * t; break;
            case 270: k = int(std::lround((w - e - top[2]) / t)), top[0] += k * t, top[2] += k * t; break;
            default: k = int(std::lround((h - e - top[3]) / t)), top[1] += k * t, top[3] += k * t; break;
        }
    } else {
        switch (m_rotation) {
            case 90: top = {e, e, e + t, h - e}; break;
            case 180: top = {e, e, w - e, e + t}; break;
            case 270: top = {w - e - t, e, w - e, h - e}; break;
            default: top = {e, h - e - t, w - e, h - e}; break;
        }
    }
    m_itemRects.reserve(size_t(m_count));
    m_itemClientRects.reserve(size_t(m_count));
    for (int i = 0; i < m_count; ++i) {
        const double k = double(i - m_topIndex) * t;
        Box b = top;
        switch (m_rotation) {
            case 90: b[0] = top[0] + k, b[2] = b[0] + t; break;
            case 180: b[1] = top[1] + k, b[3] = b[1] + t; break;
            case 270: b[2] = top[2] - k, b[0] = b[2] - t; break;
            default: b[3] = top[3] - k, b[1] = b[3] - t; break;
        }
        m_itemRects.push_back(b);
        m_itemClientRects.push_back(PageBoxToClient(b));
    }
    if (AllRowsFit()) return;
    const tavro::TurnedBox box = tavro::TurnBox(m_innerRect, m_barSide);
    auto square = [&](double y0) {
        double x[2] = {double(box.width - kBarWidth), double(box.width)}, y[2] = {y0, y0 + kBarWidth};
        double px[4] = {x[0], x[1], x[1], x[0]}, py[4] = {y[0], y[0], y[1], y[1]};
        for (int i = 0; i < 4; ++i) box.toView.TransformPoint(&px[i], &py[i]);
        return plat::ui::Rect{
            int(std::lround(*std::min_element(px, px + 4))), int(std::lround(*std::min_element(py, py + 4))),
            int(std::lround(*std::max_element(px, px + 4))), int(std::lround(*std::max_element(py, py + 4)))};
    };
    m_upRect = square(0);
    m_downRect = square(std::max(0, box.height - kBarWidth));
}

void CAnnotTextList::PlaceWindow(bool rebuild) {
    const plat::ui::Rect list = m_book->PageRectToDevice(m_page, m_annotRect).normalized();
    plat::ui::Rect r = list.inflated(kPlacementMargin);
    if (m_owner) {
        const plat::ui::Rect combo = m_book->PageRectToDevice(m_page, m_comboRect).normalized();
        const int shrink = kPlacementMargin - kTouchingMargin;
        if (m_barSide == 0 || m_barSide == 2) {
            if (list.top >= combo.bottom - kTouchingMargin)
                r.top += shrink;
            else
                r.bottom -= shrink;
        } else if (list.left >= combo.right - kTouchingMargin) {
            r.left += shrink;
        } else {
            r.right -= shrink;
        }
    }
    if (m_visible) Invalidate();
    m_windowRect = r;
    if (rebuild) {
        tavro::EditorPageHold hold(m_service, m_page);
        RebuildAppearance();
    }
    m_visible = true;
    LayoutItems();
    if (m_book->m_bitmaps) m_book->m_bitmaps->InvalidateAnnotBitmaps(m_page, m_annot->ref.num);
    Repaint();
    m_book->FlushAnnotChanges();
}

void CAnnotTextList::Relayout() {
    if (!m_annot) return;
    {
        tavro::EditorPageHold hold(m_service, m_page);
        RebuildAppearance();
    }
    LayoutItems();
    if (m_book->m_bitmaps) m_book->m_bitmaps->InvalidateAnnotBitmaps(m_page, m_annot->ref.num);
    Repaint();
}

void CAnnotTextList::RevertAppearance() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_annot) return;
    {
        tavro::EditorPageHold hold(m_service, m_page);
        RestoreSavedAppearance(m_service, m_page, m_annot, m_savedAppearance);
        if (m_savedRect && m_dict && m_dict->isDict()) {
            const double *s = m_savedRect.get();
            m_annot->setRect(m_dict->getDict(), s[0], s[1], s[2], s[3]);
        }
    }
    if (m_book->m_bitmaps) m_book->m_bitmaps->InvalidateAnnotBitmaps(m_page, m_annot->ref.num);
    Repaint();
}

// --- read-outs

int CAnnotTextList::GetSelectedIndices(int32_t *buffer, int size) const {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    int n = 0;
    for (int i = 0; i < int(m_selected.size()); ++i) {
        if (!m_selected[size_t(i)]) continue;
        if (buffer && size > 0) {
            if (n >= size) return size;
            buffer[n] = i;
        }
        ++n;
    }
    return n;
}

std::vector<int32_t> CAnnotTextList::SelectedIndices() const {
    std::vector<int32_t> out;
    for (int i = 0; i < int(m_selected.size()); ++i)
        if (m_selected[size_t(i)]) out.push_back(i);
    return out;
}

int CAnnotTextList::GetTopIndex() const {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_multiSelect) return m_topIndex;
    int first = -1;
    for (int i = 0; i < int(m_selected.size()) && first < 0; ++i)
        if (m_selected[size_t(i)]) first = i;
    if (first < 0) return 0;
    if (first < m_topIndex) return first;
    if (first < m_topIndex + m_visibleRows) return m_topIndex;
    return std::min(first, MaxTop());
}

plat::ui::Rect CAnnotTextList::ItemRect(int i) const {
    return i >= 0 && i < int(m_itemClientRects.size()) ? m_itemClientRects[size_t(i)] : plat::ui::Rect{};
}

void CAnnotTextList::ThumbSpan(int *start, int *length) const {
    const tavro::TurnedBox box = tavro::TurnBox(m_innerRect, m_barSide);
    const int track = box.height - 2 * kBarWidth;
    *start = kBarWidth;
    *length = 0;
    if (track <= 0 || m_count <= 0) return;
    const int thumb = std::min(track, int(int64_t(track) * m_visibleRows / m_count));
    const int range = std::max(1, m_count - m_visibleRows);
    *start = kBarWidth + std::min(track - thumb, int(int64_t(m_topIndex) * (track - thumb) / range));
    *length = thumb;
}

plat::ui::Rect CAnnotTextList::ThumbRect() const {
    if (AllRowsFit()) return {};
    int start = 0, length = 0;
    ThumbSpan(&start, &length);
    if (length <= 0) return {};
    const tavro::TurnedBox box = tavro::TurnBox(m_innerRect, m_barSide);
    double px[2] = {double(box.width - kBarWidth), double(box.width)}, py[2] = {double(start), double(start + length)};
    for (int i = 0; i < 2; ++i) box.toView.TransformPoint(&px[i], &py[i]);
    return plat::ui::Rect{int(std::lround(std::min(px[0], px[1]))), int(std::lround(std::min(py[0], py[1]))),
                          int(std::lround(std::max(px[0], px[1]))), int(std::lround(std::max(py[0], py[1])))};
}

// --- painting

void CAnnotTextList::Paint(tavro::ViewDC *dc) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_annot || !m_visible || !dc || !dc->pixels) return;
    FollowView();
    tavro::DrawEditedAnnotImage(dc, m_book, m_view, m_windowRect, m_page, m_annot, m_annotRect);
    const int last = std::min(m_count, m_topIndex + m_visibleRows + 1);
    for (int i = std::max(0, m_topIndex - 1); i < last; ++i) {
        if (!IsSelected(i)) continue;
        const plat::ui::Rect r = ItemRect(i).intersected(m_innerRect);
        if (r.isEmpty()) continue;
        const TQuad q(TFPoint{double(r.left), double(r.top)}, TFPoint{double(r.right), double(r.top)},
                      TFPoint{double(r.right), double(r.bottom)}, TFPoint{double(r.left), double(r.bottom)});
        tavro::EachPixelIn(*dc, q, 0, [&](int x, int y, uint32_t *p) {
            if (r.contains(x, y)) *p = tavro::DarkenPixel(*p, kSelectionRgb);
        });
    }
    if (!AllRowsFit()) DrawScrollBar(dc);
    if (m_focusIndex >= 0 && m_focusIndex < m_count) {
        const plat::ui::Rect r = ItemRect(m_focusIndex).intersected(m_innerRect);
        if (!r.isEmpty()) tavro::XorDottedFrame(dc->pixels, r);
    }
}

void CAnnotTextList::DrawScrollBar(tavro::ViewDC *dc) {
    plat::Graphics *g = dc->graphics;
    if (!g) return;
    const tavro::TurnedBox box = tavro::TurnBox(m_innerRect, m_barSide);
    if (box.width < kBarWidth || box.height <= 0) return;
    const plat::Matrix saved = g->GetTransform();
    plat::Matrix m = saved;
    m.Multiply(box.toView, plat::MatrixOrderPrepend);
    g->SetTransform(m);
    const float x0 = float(box.width - kBarWidth), w = float(kBarWidth), len = float(box.height);
    g->FillRectangle(plat::SolidBrush(kBarBackground), plat::RectF{x0, 0, w, len});
    const plat::SolidBrush frame(kBarFrame);
    auto outline = [&](float y, float height, const plat::Brush &brush) {
        g->FillRectangle(brush, plat::RectF{x0, y, w, 1});
        g->FillRectangle(brush, plat::RectF{x0, y + height - 1, w, 1});
        g->FillRectangle(brush, plat::RectF{x0, y, 1, height});
        g->FillRectangle(brush, plat::RectF{x0 + w - 1, y, 1, height});
    };
    outline(0, len, frame);
    auto arrow = [&](float y, bool up, bool enabled) {
        const uint8_t alpha = enabled ? kEnabledAlpha : kDisabledAlpha;
        outline(y, w, plat::SolidBrush(plat::MakeARGB(alpha, kGrey, kGrey, kGrey)));
        const int half = kBarWidth / 2 - 3, rise = 2 * (half / 2);
        const float cx = x0 + w / 2, cy = y + w / 2;
        plat::Pen pen(plat::MakeARGB(alpha, kArrowGrey, kArrowGrey, kArrowGrey), kArrowPen);
        plat::GraphicsPath chevron;
        const float tip = up ? cy - rise / 2.0f : cy + rise / 2.0f, base = up ? cy + rise / 2.0f : cy - rise / 2.0f;
        chevron.AddLine(cx - float(half), base, cx, tip);
        chevron.AddLine(cx, tip, cx + float(half), base);
        g->DrawPath(pen, chevron);
    };
    arrow(0, true, m_topIndex > 0);
    if (len >= 2 * w) arrow(len - w, false, m_visibleRows < m_count - m_topIndex);
    int start = 0, length = 0;
    ThumbSpan(&start, &length);
    if (length > 0)
        g->FillRectangle(plat::SolidBrush(plat::MakeARGB(kDisabledAlpha, kGrey, kGrey, kGrey)),
                         plat::RectF{x0, float(start), w, float(length)});
    g->SetTransform(saved);
}
