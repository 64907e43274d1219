// Pen fields: the pen window over the field's writing area, its drawing
// placed on the page as an image whose placement id joins the field's
// list, and clearing, which takes every listed image off the page again.
#include <algorithm>
#include <memory>
#include <string>

#include "base/Utf16.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "bookscripts/BookImageObjects.h"
#include "bookscripts/BookPageEdits.h"
#include "commands/CommandIds.h"
#include "document/FieldFlags.h"
#include "forms/CFormModel.h"
#include "forms/FormText.h"
#include "forms/pen/PenWindow.h"
#include "gdiplus/GpBitmap.h"
#include "view/CToolZoom.h"
#include "view/widget/CLayerWidget.h"

namespace {

// The pen's width by the writing area's width in page units: narrow fields
// are zoomed in further, so their ink is wider.
constexpr int kNarrowArea = 50, kMiddleArea = 100;
constexpr float kNarrowPen = 750, kMiddlePen = 375, kWidePen = 75;
// The window reaches this far below the writing area: room for the buttons.
constexpr int kPenWindowExtra = 30;

// The widget rectangle normalised and grown to twice its size around its
// centre.
void WritingArea(const double *rect, double *area) {
    const double x0 = std::min(rect[0], rect[2]), x1 = std::max(rect[0], rect[2]);
    const double y0 = std::min(rect[1], rect[3]), y1 = std::max(rect[1], rect[3]);
    const double w = x1 - x0, h = y1 - y0;
    area[0] = x0 - w / 2;
    area[1] = y0 - h / 2;
    area[2] = x1 + w / 2;
    area[3] = y1 + h / 2;
}

// The window over the writing area at the view's zoom and scroll: its
// right and bottom edges included, room for the buttons below.
plat::ui::Rect PenWindowRect(CPDFBook &book, int page, const double *area) {
    plat::ui::Rect r = book.PageRectToDevice(page, area).normalized();
    r.right += 1;
    r.bottom += 1 + kPenWindowExtra;
    return r;
}

float PenScale(const double *area) {
    const int w = int(area[2] - area[0]);
    if (w >= 1 && w <= kNarrowArea) return kNarrowPen;
    if (w > kNarrowArea && w <= kMiddleArea) return kMiddlePen;
    return kWidePen;
}

// The ids of an ink list: decimal numbers between the commas, spaces
// around them ignored. Only ids above 0 name one placement: the page edit
// takes 0 or less for every pen field of the document.
std::vector<int> PlacementIds(const std::u16string &list) {
    std::vector<int> ids;
    const std::string text = plat::Utf16ToUtf8(list);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        std::string token = text.substr(start, end - start);
        const size_t first = token.find_first_not_of(" \t");
        const size_t last = token.find_last_not_of(" \t");
        token = first == std::string::npos ? std::string() : token.substr(first, last - first + 1);
        char *stop = nullptr;
        const long id = token.empty() ? 0 : std::strtol(token.c_str(), &stop, 10);
        if (!token.empty() && stop && *stop == 0 && id > 0 && id <= INT32_MAX) ids.push_back(int(id));
        start = end + 1;
    }
    return ids;
}

}  // namespace

bool CLayerWidget::OpenPenWindow(const WidgetFacts &facts) {
    double area[4];
    WritingArea(facts.rect, area);
    const float scale = PenScale(area);
    // Writing wants the area large: in hand mode the view zooms onto it.
    if (m_bookView && m_bookView->GetLastTool() == tavro::kToolHand && m_book->IsPageVisible(facts.page)) {
        const plat::ui::Rect r = m_book->PageRectToDevice(facts.page, area).normalized();
        CToolZoomIn zoom(m_book, m_view, tavro::kToolZoomIn);
        zoom.ZoomToRect(r.left, r.top, r.right, r.bottom);
    }
    if (!m_penWindow) m_penWindow = tavro::CreatePenWindow(m_view);
    if (!m_penWindow) return false;
    m_penWindow->SetInkList(tavro::TextStringToU16(m_formModel->GetFieldValue(facts.field).get()));
    m_penActive = true;
    m_penPage = facts.page;
    std::copy(area, area + 4, m_penArea);
    m_penWindow->Open(PenWindowRect(*m_book, m_penPage, m_penArea), scale);
    return true;
}

void CLayerWidget::PlacePenWindow() {
    if (m_penActive && m_penWindow && m_book) m_penWindow->Move(PenWindowRect(*m_book, m_penPage, m_penArea));
}

void CLayerWidget::ClosePenWindow() {
    if (!m_penActive) return;
    m_penActive = false;
    if (m_penWindow) m_penWindow->Hide();
    InvalidateWidget(m_focusedWidget);
}

void CLayerWidget::CommitPenInk(bool clear) {
    WidgetFacts facts;
    if (!m_book || !m_focusedWidget || !m_penActive || !m_penWindow || !Facts(m_focusedWidget, &facts) ||
        (facts.flags & tavro::kFfReadOnly))
        return;
    if (clear) {
        m_formModel->SetFieldValue(facts.field, u"");
        MarkModified();
        m_book->FlushAnnotChanges();
        return;
    }
    std::unique_ptr<plat::Bitmap> bitmap = m_penWindow->RenderInkBitmap();
    if (!bitmap) return;
    const int32_t image = tavro::AddImageFromBitmap(*m_book, *bitmap);
    if (!image) return;
    double area[4];
    WritingArea(facts.rect, area);
    const int32_t id = tavro::PlaceImageStamp(*m_book, image, facts.page, area[0], area[1], area[2], area[3]);
    if (!id) return;
    const std::u16string value = tavro::TextStringToU16(m_formModel->GetFieldValue(facts.field).get());
    const std::u16string number = plat::Utf8ToUtf16(std::to_string(id));
    m_formModel->SetFieldValue(facts.field, (value.empty() ? number : value + u"," + number).c_str());
    MarkModified();
    m_book->FlushAnnotChanges();
}

void CLayerWidget::OnPenCleared() {
    if (!m_penWindow || !m_book) return;
    for (const int id : PlacementIds(m_penWindow->GetInkList())) tavro::WritePenFields(*m_book, id);
    m_penWindow->SetInkList(u"");
    const int widget = m_focusedWidget;
    CommitPenInk(true);
    EndEdit(true);
    SetFieldFocus(widget);
}
