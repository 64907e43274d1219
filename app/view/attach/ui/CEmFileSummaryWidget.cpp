#include "view/attach/ui/CEmFileSummaryWidget.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <algorithm>

#include "ui/qt/QtWindow.h"

namespace {

constexpr double kFullAlpha = 255.0;

// Where the badge lives: the view's viewport, whose client coordinates the
// badge's rectangle is given in.
QWidget *SurfaceOf(plat::Window *target) {
    auto *qt = dynamic_cast<plat::QtWindow *>(target);
    QWidget *widget = qt ? qt->widget() : nullptr;
    if (auto *area = qobject_cast<QAbstractScrollArea *>(widget)) return area->viewport();
    return widget;
}

// Owns the badge widget for the layer; the view may go first, taking its
// children with it.
class OwnedBadge : public tavro::SummarySurface {
public:
    explicit OwnedBadge(CEmFileSummaryWidget *widget) : widget_(widget) {}
    ~OwnedBadge() override { delete widget_.data(); }
    void SetPicture(const std::vector<uint32_t> &argb, int size, int alpha) override {
        if (widget_) widget_->SetPicture(argb, size, alpha);
    }
    void Place(const plat::ui::Rect &client) override {
        if (widget_) widget_->Place(client);
    }
    void Hide() override {
        if (widget_) widget_->Hide();
    }

private:
    QPointer<CEmFileSummaryWidget> widget_;
};

}  // namespace

CEmFileSummaryWidget::CEmFileSummaryWidget(QWidget *parent, std::function<void()> clicked)
    : QWidget(parent), clicked_(std::move(clicked)) {
    setObjectName("Tavro Attachment Summary");
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    hide();
}

void CEmFileSummaryWidget::SetPicture(const std::vector<uint32_t> &argb, int size, int alpha) {
    if (size <= 0 || argb.size() != size_t(size) * size_t(size)) return;
    QImage image(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y)
        std::copy_n(argb.data() + size_t(y) * size_t(size), size, reinterpret_cast<uint32_t *>(image.scanLine(y)));
    image_ = std::move(image);
    opacity_ = alpha / kFullAlpha;
    update();
}

void CEmFileSummaryWidget::Place(const plat::ui::Rect &client) {
    setGeometry(client.left, client.top, client.right - client.left, client.bottom - client.top);
    raise();
    show();
}

void CEmFileSummaryWidget::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setOpacity(opacity_);
    painter.drawImage(0, 0, image_);
}

void CEmFileSummaryWidget::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) return;
    event->accept();
    if (clicked_) clicked_();
}

namespace tavro {

void InstallSummaryBadges() {
    SummarySurfaces::SetFactory(
        [](plat::Window *target, std::function<void()> clicked) -> std::unique_ptr<SummarySurface> {
            QWidget *parent = SurfaceOf(target);
            if (!parent) return nullptr;
            return std::make_unique<OwnedBadge>(new CEmFileSummaryWidget(parent, std::move(clicked)));
        });
}

}  // namespace tavro
