#include "view/measure/CLayerMeasure.h"

#include <algorithm>
#include <mutex>

#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/DocEvents.h"
#include "document/EngineDocument.h"

namespace {

constexpr int kGeoPoints = 1;

}  // namespace

CLayerMeasure::CLayerMeasure(CPDFBook *book, plat::Window *view, MeasureHost *host)
    : CLayerBase(kName, book, view), m_host(host) {}

CLayerMeasure::~CLayerMeasure() = default;

bool CLayerMeasure::HasDocument() const { return m_book && m_book->IsOpen() && m_book->m_renderer; }

void CLayerMeasure::Load(int page) {
    m_measure = CMeasureData();
    m_measure.page = page;
    if (!HasDocument()) return;
    std::lock_guard<std::recursive_mutex> lock(m_book->m_renderer->m_docLock);
    EngineDocument *doc = m_book->m_renderer->m_doc.get();
    if (!doc) return;
    double b[4], g[8];
    if (doc->getMeasureBBox(page, &b[0], &b[1], &b[2], &b[3])) std::copy(b, b + 4, m_measure.bbox);
    if (doc->getGeoPoints(page, g)) std::copy(g, g + 8, m_measure.gpts);
}

int CLayerMeasure::GeoKind() {
    if (!HasDocument()) return 0;
    if (m_book->m_geoKind < 0) {
        std::lock_guard<std::recursive_mutex> lock(m_book->m_renderer->m_docLock);
        EngineDocument *doc = m_book->m_renderer->m_doc.get();
        m_book->m_geoKind = doc ? doc->getGeoKind(std::max(1, m_book->m_currentPage)) : 0;
    }
    return m_book->m_geoKind;
}

int CLayerMeasure::OnDocEvent(uint32_t code, intptr_t) {
    const int page = m_book && m_book->m_firstShownPage > 0 ? m_book->m_firstShownPage : 1;
    switch (code) {
        case DOC_EVENT_SHOW_PAGE:
        case DOC_EVENT_CURRENT_PAGE:
            if (page != m_measure.page) Load(page);
            break;
        case DOC_EVENT_DOC_ATTACHED:
            Load(page);
            m_measure.geoKind = GeoKind();
            break;
        case DOC_EVENT_BEFORE_CLOSE: m_popup.reset(); break;
        default: break;
    }
    return 0;
}

bool CLayerMeasure::OnLButtonDown(unsigned, tavro::BookPoint) { return !HasDocument(); }

bool CLayerMeasure::OnMouseMove(unsigned, tavro::BookPoint point) {
    if (!HasDocument()) return true;
    float x, y;
    int page = -1;
    m_book->DeviceToPagePoint(&x, &y, &page, point.x, point.y);
    const float *b = m_measure.bbox, *g = m_measure.gpts;
    // Strictly inside the viewport, whichever corners its BBox names.
    const bool inside =
        std::min(b[0], b[2]) < x && x < std::max(b[0], b[2]) && std::min(b[1], b[3]) < y && y < std::max(b[1], b[3]);
    if (page != m_measure.page || !inside) return false;
    const double first = (double(y) - b[3]) / (double(b[1]) - b[3]) * (double(g[2]) - g[0]) + g[0];
    const double second = (double(x) - b[0]) / (double(b[2]) - b[0]) * (double(g[5]) - g[1]) + g[1];
    if (m_popup && m_popup->IsVisible()) m_popup->SetCoordinates(first, second);
    return false;
}

bool CLayerMeasure::OnCmdMsg(int id) {
    if (id != tavro::kToolMeasure) return false;
    m_popup.reset();
    if (m_host) m_popup = m_host->CreateGeoPopup();
    if (HasDocument() && m_book->CanEditAnnots() && !m_book->m_locked)
        HandOverTool(std::make_unique<CToolMeasure>(m_book, m_view, 0));
    return true;
}

bool CLayerMeasure::OnUpdateCmd(int id, tavro::CmdUI &ui) {
    if (id != tavro::kToolMeasure) return false;
    ui.enabled = GeoKind() == kGeoPoints;
    ui.checked = m_popup && m_popup->IsVisible();
    return true;
}

CToolMeasure::CToolMeasure(CPDFBook *book, plat::Window *view, unsigned) : CToolBase(book, view, kToolId) {
    m_cursor = kCursor;
}
