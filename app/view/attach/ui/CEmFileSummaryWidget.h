#pragma once
// The attachment summary badge on Qt: a child widget over the corner of the
// page view's viewport, painted with the badge's per-pixel alpha times its
// constant alpha over the page beneath. A child, not a top-level window: a
// window kept just behind its parent has no X11 form, and a translucent
// top-level one needs a compositor.
#include <QImage>
#include <QWidget>
#include <functional>

#include "view/attach/CEmFileSummaryWnd.h"

class CEmFileSummaryWidget : public QWidget, public tavro::SummarySurface {
public:
    CEmFileSummaryWidget(QWidget *parent, std::function<void()> clicked);

    void SetPicture(const std::vector<uint32_t> &argb, int size, int alpha) override;
    void Place(const plat::ui::Rect &client) override;
    void Hide() override { hide(); }

    const QImage &picture() const { return image_; }
    double opacity() const { return opacity_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    std::function<void()> clicked_;
    QImage image_;
    double opacity_ = 1;
};

namespace tavro {

// The badge's surface for the program's views.
void InstallSummaryBadges();

}  // namespace tavro
