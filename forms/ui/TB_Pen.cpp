#include "forms/ui/TB_Pen.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabletEvent>
#include <QWheelEvent>

#include "book/AppUtils.h"
#include "book/DocEvents.h"
#include "forms/pen/InkRender.h"
#include "gdiplus/GpBitmap.h"
#include "ui/core/Window.h"
#include "ui/qt/QtWindow.h"

namespace {

constexpr int kDeleteText = 40020;
constexpr int kInsertText = 40021;

int PrimaryScreenWidth() {
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 0;
}

}  // namespace

TB_Pen::TB_Pen(plat::Window *view, QWidget *parent)
    : QWidget(parent), m_view(view), m_penWidth(tavro::DefaultPenWidth(PrimaryScreenWidth())) {
    setObjectName(QStringLiteral("TB_TextPen"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_delete = new QPushButton(QString::fromStdU16String(LoadResourceString(kDeleteText)), this);
    m_insert = new QPushButton(QString::fromStdU16String(LoadResourceString(kInsertText)), this);
    for (QPushButton *b : {m_delete, m_insert}) {
        b->setDefault(true);
        b->hide();  // until the first layout
        b->installEventFilter(this);
    }
    connect(m_delete, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(m_insert, &QPushButton::clicked, this, [this] { OnInsert(); });
    hide();
}

TB_Pen::~TB_Pen() = default;

bool TB_Pen::EnableInk(bool on) {
    m_collecting = on;
    if (!on) m_drawing = false;
    return true;
}

bool TB_Pen::SaveInk(CInkData *ink) const { return tavro::SaveInkStrokes(m_strokes, ink); }

std::unique_ptr<plat::Bitmap> TB_Pen::DrawInk(const CInkData *ink) {
    // The saved strokes come back as the window's, then are drawn and go.
    const bool was = m_collecting;
    EnableInk(false);
    tavro::InkStrokes strokes;
    if (ink && ink->GetSize() > 0 && !tavro::LoadInkStrokes(*ink, &strokes)) return nullptr;
    m_strokes = std::move(strokes);
    EnableInk(was);
    tavro::InkStyle style;
    style.width = m_penWidth;
    style.argb = 0xFF000000 | ((m_inkColor & 0xFF) << 16) | (m_inkColor & 0xFF00) | ((m_inkColor >> 16) & 0xFF);
    style.dpi = logicalDpiX();
    std::unique_ptr<plat::Bitmap> bitmap = tavro::DrawInkStrokes(m_strokes, width(), height(), style);
    m_strokes.clear();
    update();
    return bitmap;
}

std::unique_ptr<plat::Bitmap> TB_Pen::RenderInkBitmap() {
    CInkData saved;
    if (!SaveInk(&saved)) return nullptr;
    return DrawInk(&saved);
}

void TB_Pen::LayoutButtons() {
    const plat::ui::Rect client{0, 0, width(), height()};
    QPushButton *buttons[] = {m_delete, m_insert};
    for (int k = 0; k < 2; ++k) {
        plat::ui::Rect r;
        // The first that does not fit leaves it and the ones after as they are.
        if (!tavro::PenButtonRect(k, client, &r)) return;
        buttons[k]->setGeometry(r.left, r.top, r.width(), r.height());
        buttons[k]->show();
    }
}

void TB_Pen::Open(const plat::ui::Rect &area, float penWidth) {
    m_penWidth = penWidth;
    setGeometry(area.left, area.top, area.width(), area.height());
    setEnabled(true);
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
    // Without an active window the focus events do not come: collect now.
    EnableInk(true);
}

void TB_Pen::Move(const plat::ui::Rect &area) { setGeometry(area.left, area.top, area.width(), area.height()); }

void TB_Pen::Hide() {
    EnableInk(false);
    m_strokes.clear();
    hide();
}

bool TB_Pen::IsOpen() const { return isVisible(); }

void TB_Pen::Notify(uint32_t code) {
    if (m_view) m_view->send(code, 0);
}

void TB_Pen::OnDelete() {
    if (m_collecting && !EnableInk(false)) return;
    m_strokes.clear();
    update();
    Notify(DOC_EVENT_PEN_CLEARED);
}

void TB_Pen::OnInsert() {
    EnableInk(false);
    Notify(DOC_EVENT_PEN_DONE);
    Notify(DOC_EVENT_PEN_FIT_WIDTH);
}

void TB_Pen::FocusLeftFor(QWidget *f) {
    if (f == this || f == m_delete || f == m_insert || !m_collecting) return;
    EnableInk(false);
    Notify(DOC_EVENT_PEN_DONE);
}

// --- input

void TB_Pen::AddPoint(QPointF at, float pressure, bool begin) {
    if (!m_collecting) return;
    const int dpi = logicalDpiX();
    const tavro::InkPoint p{tavro::PixelsToInk(at.x(), dpi), tavro::PixelsToInk(at.y(), dpi), pressure};
    if (begin || m_strokes.empty()) m_strokes.emplace_back();
    m_strokes.back().push_back(p);
    m_drawing = true;
    update();
}

void TB_Pen::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    if (!hasFocus()) setFocus(Qt::MouseFocusReason);
    AddPoint(event->position(), tavro::kNoPressure, true);
}

void TB_Pen::mouseMoveEvent(QMouseEvent *event) {
    if (m_drawing && (event->buttons() & Qt::LeftButton)) AddPoint(event->position(), tavro::kNoPressure, false);
}

void TB_Pen::mouseReleaseEvent(QMouseEvent *event) {
    if (m_drawing && event->button() == Qt::LeftButton) AddPoint(event->position(), tavro::kNoPressure, false);
    m_drawing = false;
}

void TB_Pen::tabletEvent(QTabletEvent *event) {
    // Pressure counts: the tablet's own events, not the mouse's copies.
    event->accept();
    const float pressure = float(event->pressure());
    switch (event->type()) {
        case QEvent::TabletPress: AddPoint(event->position(), pressure, true); break;
        case QEvent::TabletMove:
            if (m_drawing) AddPoint(event->position(), pressure, false);
            break;
        case QEvent::TabletRelease:
            if (m_drawing) AddPoint(event->position(), pressure, false);
            m_drawing = false;
            break;
        default: break;
    }
}

void TB_Pen::wheelEvent(QWheelEvent *event) {
    // The view underneath does not scroll while the pen writes.
    event->accept();
}

void TB_Pen::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        EnableInk(false);
        Notify(DOC_EVENT_PEN_DONE);
    }
    event->accept();
}

void TB_Pen::focusInEvent(QFocusEvent *event) {
    QWidget::focusInEvent(event);
    EnableInk(true);
}

void TB_Pen::focusOutEvent(QFocusEvent *event) {
    QWidget::focusOutEvent(event);
    FocusLeftFor(QApplication::focusWidget());
}

bool TB_Pen::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::FocusOut && (watched == m_delete || watched == m_insert))
        FocusLeftFor(QApplication::focusWidget());
    return QWidget::eventFilter(watched, event);
}

void TB_Pen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    LayoutButtons();
}

void TB_Pen::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    const int dpi = logicalDpiX();
    for (const tavro::InkStroke &stroke : m_strokes)
        for (size_t i = 0; i < stroke.size(); ++i) {
            const tavro::InkPoint &a = stroke[i], &b = stroke[std::min(i + 1, stroke.size() - 1)];
            if (i + 1 == stroke.size() && stroke.size() > 1) break;
            const double w = std::max(1.0, tavro::InkToPixels(tavro::InkWidthAt(b.pressure, m_penWidth), dpi));
            p.setPen(QPen(Qt::black, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawLine(QPointF(tavro::InkToPixels(a.x, dpi), tavro::InkToPixels(a.y, dpi)),
                       QPointF(tavro::InkToPixels(b.x, dpi) + (&a == &b ? 0.01 : 0), tavro::InkToPixels(b.y, dpi)));
        }
}

namespace tavro {
namespace {

// The layer's handle on a window its parent widget may delete first.
class QtPenWindow : public PenWindow {
public:
    explicit QtPenWindow(TB_Pen *pen) : pen_(pen) {}
    ~QtPenWindow() override { delete pen_.data(); }
    void Open(const plat::ui::Rect &area, float penWidth) override {
        if (pen_) pen_->Open(area, penWidth);
    }
    void Move(const plat::ui::Rect &area) override {
        if (pen_) pen_->Move(area);
    }
    void Hide() override {
        if (pen_) pen_->Hide();
    }
    bool IsOpen() const override { return pen_ && pen_->IsOpen(); }
    std::u16string GetInkList() const override { return pen_ ? pen_->GetInkList() : std::u16string(); }
    void SetInkList(const std::u16string &list) override {
        if (pen_) pen_->SetInkList(list);
    }
    std::unique_ptr<plat::Bitmap> RenderInkBitmap() override { return pen_ ? pen_->RenderInkBitmap() : nullptr; }

private:
    QPointer<TB_Pen> pen_;
};

}  // namespace

void InstallPenWindows() {
    SetPenWindowFactory([](plat::Window *view) -> std::unique_ptr<PenWindow> {
        auto *qt = dynamic_cast<plat::QtWindow *>(view);
        if (!qt || !qt->widget()) return nullptr;
        // Client coordinates are the viewport's when the view scrolls.
        QWidget *parent = qt->widget();
        if (auto *area = qobject_cast<QAbstractScrollArea *>(parent)) parent = area->viewport();
        return std::make_unique<QtPenWindow>(new TB_Pen(view, parent));
    });
}

}  // namespace tavro
