#pragma once
// The page pane's grid of page thumbnails on Qt: a scroll area that paints
// its own back buffer (shown through a QImage over the same pixels) with
// the list's logic, and turns presses into its calls, the rubber band run
// by the seam's tracker driver.
#include <QAbstractScrollArea>
#include <QImage>
#include <QRegion>
#include <functional>

#include "panes/ThumbnailListCore.h"
#include "view/CMyMemDC.h"

namespace tavro {

class CThumbnailListCtrl : public QAbstractScrollArea, public ThumbnailListHost {
public:
    explicit CThumbnailListCtrl(QWidget *parent);
    ~CThumbnailListCtrl() override;

    ThumbnailListCore &core() { return core_; }
    const ThumbnailListCore &core() const { return core_; }
    // Right click inside the list, at a point in screen coordinates.
    std::function<void(QPoint global)> onContextMenu;
    std::function<void()> onHideFloatingPopup;

    // --- ThumbnailListHost
    plat::ui::Size clientSize() const override;
    plat::ui::Point scrollPosition() const override;
    void setScrollSizes(plat::ui::Size total, plat::ui::Size page, plat::ui::Size line) override;
    void scrollToY(int y) override;
    bool isShown() const override { return isVisible(); }
    PixelBuffer pixels() override;
    void invalidate(const plat::ui::Rect &area) override;
    void showPixels(const plat::ui::Rect &area) override;
    void drawLabel(const PixelBuffer &pixels, const plat::ui::Rect &rect, const std::u16string &text,
                   uint32_t textColor, const uint32_t *backColor) override;
    uint32_t backgroundColor() const override;
    void hideFloatingPopup() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    // The buffer at the viewport's size; false without pixels.
    bool FitBuffer();
    bool TrackBand(QPoint start, plat::ui::Rect *band);

    CMyMemDC buffer_;
    QImage image_;     // over buffer_'s pixels
    QRegion pending_;  // what the next paint draws again
    ThumbnailListCore core_;
};

}  // namespace tavro
