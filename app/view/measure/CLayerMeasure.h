#pragma once
// The measure layer of the full-screen window: on pages with a geospatial
// viewport it offers a popup with the map coordinates under the pointer and
// the measuring tool, which keeps clicks off the pages meanwhile.
#include <memory>

#include "view/CLayerBase.h"
#include "view/CToolBase.h"

// The viewport data of one page.
struct CMeasureData {
    float bbox[4] = {0, 0, 0, 0};  // BBox in array order
    float gpts[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    int page = 0;  // 0: none
    int geoKind = 0;
    ~CMeasureData() { page = 0; }
};

// The coordinate popup as the layer uses it.
class GeoInfoPopup {
public:
    virtual ~GeoInfoPopup() = default;
    // Both shown with four decimals.
    virtual void SetCoordinates(double first, double second) = 0;
    virtual bool IsVisible() const = 0;
};

// What the layer needs of the window that hosts it: a new popup shown
// without activation beside its client area, closed by any key, after which
// the window goes back to its hand tool.
class MeasureHost {
public:
    virtual ~MeasureHost() = default;
    virtual std::unique_ptr<GeoInfoPopup> CreateGeoPopup() = 0;
};

class CLayerMeasure : public CLayerBase {
public:
    static constexpr const char16_t *kName = u"MEASURE";

    CLayerMeasure(CPDFBook *book, plat::Window *view, MeasureHost *host);
    ~CLayerMeasure() override;

    bool OnLButtonDown(unsigned flags, tavro::BookPoint point) override;
    bool OnMouseMove(unsigned flags, tavro::BookPoint point) override;
    int OnDocEvent(uint32_t code, intptr_t arg) override;
    bool OnCmdMsg(int id) override;
    bool OnUpdateCmd(int id, tavro::CmdUI &ui) override;

    const CMeasureData &measure() const { return m_measure; }
    GeoInfoPopup *popup() const { return m_popup.get(); }

private:
    bool HasDocument() const;
    // bbox and gpts of page.
    void Load(int page);
    int GeoKind();

    MeasureHost *m_host;
    std::unique_ptr<GeoInfoPopup> m_popup;
    CMeasureData m_measure;
};

// The tool of the measure command: it keeps presses off the pages and lets
// moves through to the layer.
class CToolMeasure : public CToolBase {
public:
    static constexpr unsigned kToolId = tavro::kToolMeasure;
    static constexpr int kCursor = 323;
    CToolMeasure(CPDFBook *book, plat::Window *view, unsigned toolId);
    bool OnMouseMove(unsigned, tavro::BookPoint) override { return false; }
};
