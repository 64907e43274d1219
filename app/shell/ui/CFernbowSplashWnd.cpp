#include "shell/ui/CFernbowSplashWnd.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimerEvent>

#include "gdiplus/GpBitmap.h"
#include "shell/CImageCommandMap.h"
#include "shell/ShellStrings.h"
#include "shell/ui/ShellText.h"
#include "shell/ui/SkinPainting.h"

namespace tavro {

namespace {

CFernbowSplashWnd *g_splash = nullptr;

}  // namespace

QImage SplashPicture() {
    // The skin's splash logo as it is.
    if (std::unique_ptr<plat::Bitmap> logo = LoadSkinLogo("Splash")) return SkinPictureImage(*logo);
    // Bitmap 559, drawn by tools/make-shell-art.py, with the product name.
    QImage image(QStringLiteral(":/shell/art/splash-559.png"));
    if (image.isNull()) {
        image = QImage(480, 300, QImage::Format_RGB32);
        image.fill(QColor(20, 56, 44));
    }
    image = image.convertToFormat(QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QFont title(QStringLiteral("Sans Serif"));
    title.setPixelSize(40);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(240, 248, 244));
    p.drawText(QRect(32, 150, 420, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tavro Reader"));
    QFont version(QStringLiteral("Sans Serif"));
    version.setPixelSize(16);
    p.setFont(version);
    p.setPen(QColor(180, 214, 198));
    p.drawText(QRect(34, 208, 420, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Version 3.0"));
    return image;
}

CFernbowSplashWnd::CFernbowSplashWnd(QWidget *owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), picture_(SplashPicture()) {
    // The frame keeps the keyboard while the splash shows.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("Fernbow initizlizing ..."));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::WaitCursor);
    setFixedSize(picture_.size());
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        move(s.x() + (s.width() - width()) / 2, s.y() + (s.height() - height()) / 2);
    }
}

CFernbowSplashWnd::~CFernbowSplashWnd() {
    if (g_splash == this) g_splash = nullptr;
}

CFernbowSplashWnd *CFernbowSplashWnd::current() { return g_splash; }

CFernbowSplashWnd *CFernbowSplashWnd::CreateSplash(QWidget *owner) {
    DestroySplash();
    g_splash = new CFernbowSplashWnd(owner);
    g_splash->show();
    return g_splash;
}

void CFernbowSplashWnd::DestroySplash() {
    CFernbowSplashWnd *splash = g_splash;
    if (!splash) return;
    g_splash = nullptr;
    splash->hide();
    // Later: the splash may be inside one of its own event handlers.
    splash->deleteLater();
}

void CFernbowSplashWnd::ShowSplashProgress(int stringId) {
    if (!g_splash) return;
    g_splash->SetSplashText(ShellText(stringId));
}

void CFernbowSplashWnd::SetSplashText(const QString &text) {
    if (text == text_) return;
    text_ = text;
    if (isVisible()) repaint();
}

void CFernbowSplashWnd::startCloseTimer(int ms) {
    if (closeTimer_) killTimer(closeTimer_);
    closeTimer_ = startTimer(ms);
}

void CFernbowSplashWnd::paintEvent(QPaintEvent *) {
    ++paints_;
    QPainter p(this);
    p.drawImage(0, 0, picture_);
    if (text_.isEmpty()) return;
    QRect r = rect();
    r.setTop(10);
    r.setBottom(38);
    QFont font(QStringLiteral("Sans Serif"));
    font.setPointSize(10);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, p.fontMetrics().elidedText(text_, Qt::ElideRight, r.width()));
}

void CFernbowSplashWnd::mousePressEvent(QMouseEvent *) { closeSplash(); }

void CFernbowSplashWnd::closeSplash() {
    if (g_splash == this)
        DestroySplash();
    else
        hide();
}

void CFernbowSplashWnd::closeEvent(QCloseEvent *event) { event->ignore(); }

void CFernbowSplashWnd::timerEvent(QTimerEvent *event) {
    if (event->timerId() != closeTimer_) return QWidget::timerEvent(event);
    killTimer(closeTimer_);
    closeTimer_ = 0;
    closeSplash();
}

}  // namespace tavro
