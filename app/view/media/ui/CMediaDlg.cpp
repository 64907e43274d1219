#include "view/media/ui/CMediaDlg.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

#include "book/DocEvents.h"
#include "view/media/IMediaPlayer.h"
#include "view/media/ui/MediaFramePainter.h"

namespace {

// Black at alpha 100.
const QColor kCloseBoxColor(0, 0, 0, 100);

QWidget *WidgetOf(plat::Window *window) {
    auto *qt = dynamic_cast<plat::QtWindow *>(window);
    return qt ? qt->widget() : nullptr;
}

}  // namespace

// The drawn close box, over the picture: a child that paints only its lines.
class CMediaDlgCloseBox : public QWidget {
public:
    explicit CMediaDlgCloseBox(CMediaDlg *dialog) : QWidget(dialog), dialog_(dialog) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setPen(QPen(kCloseBoxColor, 1));
        const QRect box(0, 0, width() - 1, height() - 1);
        painter.drawRect(box);
        painter.drawLine(box.topLeft(), box.bottomRight());
        painter.drawLine(box.topRight(), box.bottomLeft());
    }
    void mousePressEvent(QMouseEvent *event) override {
        if (event->button() == Qt::LeftButton) dialog_->close();
    }

private:
    CMediaDlg *dialog_;
};

CMediaDlg::CMediaDlg(const MediaWindowOptions &options, QWidget *ownerWidget)
    : QDialog(ownerWidget), options_(options), host_(this) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    Qt::WindowFlags flags = Qt::Dialog;
    if (options.fullScreen || !options.titleBar)
        flags |= Qt::FramelessWindowHint;
    else
        flags |= Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
    setWindowTitle(options.titleBar ? QString::fromStdString(options.caption) : QString());
    if (options.fullScreen) {
        QScreen *screen = ownerWidget ? ownerWidget->screen() : QGuiApplication::primaryScreen();
        setGeometry(screen->geometry());
    } else if (options.resizable) {
        resize(options.width, options.height);
    } else {
        setFixedSize(options.width, options.height);
    }
    host_.setDocEventHandler([this](uint32_t code, intptr_t arg) { return OnDocEvent(code, arg); });
    if (HasCloseBox()) {
        closeBox_ = new CMediaDlgCloseBox(this);
        closeBox_->setGeometry(CloseBoxRect());
    }
}

CMediaDlg::~CMediaDlg() { player_ = nullptr; }

void CMediaDlg::PositionWindow(int code, const plat::ui::Rect &anchor) {
    const plat::ui::Point corner = PositionWindowCorner(code, anchor, width(), height());
    move(corner.x, corner.y);
}

void CMediaDlg::Show() {
    if (options_.fullScreen)
        showFullScreen();
    else
        show();
    raise();
    // Above the picture the player put in the window.
    if (closeBox_) closeBox_->raise();
}

QRect CMediaDlg::CloseBoxRect() const { return QRect(width() - kCloseBoxRight, kCloseBoxTop, kCloseBox, kCloseBox); }

intptr_t CMediaDlg::OnDocEvent(uint32_t code, intptr_t arg) {
    if (code == DOC_EVENT_ANIMATION_FRAME) {
        // Frames of its own player only; the picture repaints itself.
        if (player_ && arg == player_->GetMediaId()) {
            update();
            player_->NextFrame(int(arg));
        }
        return 0;
    }
    plat::Window *owner = options_.owner;
    return owner ? owner->send(code, arg) : 0;
}

void CMediaDlg::AskOwnerToStop() {
    if (!options_.owner || !player_) return;
    options_.owner->post(DOC_EVENT_MEDIA_STOP, player_->GetMediaId());
    player_ = nullptr;
}

void CMediaDlg::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // Pictures are drawn by their player; video paints its own surface.
    if (player_) painter.drawImage(0, 0, PaintPlayerFrame(player_, size()));
}

void CMediaDlg::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        // The owner deletes the player, and the window with it.
        AskOwnerToStop();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CMediaDlg::closeEvent(QCloseEvent *event) {
    AskOwnerToStop();
    QDialog::closeEvent(event);
}

void CMediaDlg::resizeEvent(QResizeEvent *event) {
    QDialog::resizeEvent(event);
    if (closeBox_) closeBox_->setGeometry(CloseBoxRect());
    if (player_) player_->Move({0, 0, width(), height()});
}

namespace tavro {

void InstallMediaWindows() {
    MediaWindows::SetFactory([](const MediaWindowOptions &options) -> std::unique_ptr<IMediaWindow> {
        return std::make_unique<CMediaDlg>(options, WidgetOf(options.owner));
    });
}

}  // namespace tavro
