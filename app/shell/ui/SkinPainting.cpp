#include "shell/ui/SkinPainting.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <cstring>

#include "gdiplus/GpBitmap.h"
#include "ui/qt/QtColor.h"

namespace tavro {
namespace {

// Both sides' 32-bit ARGB words are 0xAARRGGBB in memory order B, G, R, A.
constexpr int kArgbBytes = 4;
// The text that measures a font's height.
const char kMeasureText[] = "1234";

}  // namespace

QImage SkinPictureImage(plat::Bitmap &picture) {
    const int w = picture.GetWidth(), h = picture.GetHeight();
    QImage image(w, h, QImage::Format_ARGB32);
    std::vector<plat::ARGB> row(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        picture.readRow(y, 0, w, row.data());
        std::memcpy(image.scanLine(y), row.data(), row.size() * kArgbBytes);
    }
    return image;
}

std::unique_ptr<plat::Bitmap> SkinPictureFromImage(const QImage &image) {
    if (image.isNull()) return nullptr;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    return plat::Bitmap::CreateFromScan0(argb.width(), argb.height(), static_cast<int>(argb.bytesPerLine()),
                                         plat::PixelFormat32bppARGB, argb.constBits());
}

std::unique_ptr<plat::Bitmap> LoadBuiltInSkinPicture(int id) {
    return SkinPictureFromImage(QImage(QStringLiteral(":/shell/art/skin-%1.png").arg(id)));
}

QColor SkinQColor(SkinColor color) { return plat::ToQColor(color); }

QFont QtCaptionPainter::captionFont(const CImageCommandButton &button) const {
    QFont font = base_;
    if (!button.faceName.empty()) {
        const QString face = QString::fromStdString(button.faceName);
        if (QFontDatabase::families().contains(face, Qt::CaseSensitive)) font.setFamily(face);
    }
    // The height "1234" takes in the font, as the system measures text.
    const int measured = QFontMetrics(font).size(Qt::TextSingleLine, QString::fromLatin1(kMeasureText)).height();
    if (measured > 0 && button.rect.height() > 0)
        font.setPixelSize(std::max(1, button.rect.height() * QFontInfo(font).pixelSize() / measured));
    if (button.bold) font.setBold(true);
    if (button.italic) font.setItalic(true);
    return font;
}

int QtCaptionPainter::textWidth(const CImageCommandButton &button, const std::string &text) {
    return QFontMetrics(captionFont(button)).horizontalAdvance(QString::fromStdString(text));
}

void QtCaptionPainter::drawText(const CImageCommandButton &button, const std::string &text, int x,
                                const SkinRect &box) {
    const QColor color = button.textColor == kNoSkinColor ? default_ : SkinQColor(button.textColor);
    captions_.push_back({QString::fromStdString(text), captionFont(button), color, x, box});
}

void QtCaptionPainter::paint(QImage &target) const {
    if (captions_.empty()) return;
    QPainter p(&target);
    p.setRenderHint(QPainter::TextAntialiasing);
    for (const Caption &c : captions_) {
        const QRect box(c.box.left, c.box.top, c.box.width(), c.box.height());
        p.setClipRect(box);
        p.setFont(c.font);
        p.setPen(c.color);
        const QFontMetrics metrics(c.font);
        p.drawText(c.x, box.top() + (box.height() - metrics.height()) / 2 + metrics.ascent(), c.text);
    }
}

}  // namespace tavro

namespace tavro {

QtImageMapWindow::QtImageMapWindow(QWidget *widget, Deliver deliver)
    : widget_(widget), deliver_(std::make_shared<Deliver>(std::move(deliver))) {}

void QtImageMapWindow::invalidate(const SkinRect &area) {
    widget_->update(QRect(area.left, area.top, area.width(), area.height()));
}

void QtImageMapWindow::update() { widget_->repaint(); }

void QtImageMapWindow::postMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // The window may be gone when the queue reaches the message.
    QPointer<QWidget> alive(widget_);
    std::weak_ptr<Deliver> deliver = deliver_;
    QMetaObject::invokeMethod(
        widget_,
        [alive, deliver, message, wParam, lParam] {
            if (auto d = deliver.lock(); d && alive) (*d)(message, wParam, lParam);
        },
        Qt::QueuedConnection);
}

}  // namespace tavro
