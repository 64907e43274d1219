#include "shell/ui/ServiceArt.h"

#include <QPainter>
#include <QPainterPath>

namespace tavro {

namespace {

constexpr int kMargin = (kUserPictureSide - kIconSourceSide) / 2;

}  // namespace

QImage GenericUserPicture() {
    QImage image(kUserPictureSide, kUserPictureSide, QImage::Format_ARGB32_Premultiplied);
    // The margin outside the central square, which icons leave out.
    image.fill(QColor(150, 150, 150));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF inner(kMargin, kMargin, kIconSourceSide, kIconSourceSide);
    p.fillRect(inner, QColor(214, 226, 240));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 140, 170));
    // Head and shoulders.
    p.drawEllipse(QPointF(105, 82), 38, 40);
    QPainterPath shoulders;
    shoulders.moveTo(35, 205);
    shoulders.cubicTo(40, 140, 170, 140, 175, 205);
    shoulders.closeSubpath();
    p.drawPath(shoulders.intersected([&] {
        QPainterPath clip;
        clip.addRect(inner);
        return clip;
    }()));
    return image;
}

QPixmap IconFromCentre(const QImage &picture, QSize size) {
    const int w = picture.width(), h = picture.height();
    const QRect source(w > kIconSourceSide ? (w - kIconSourceSide) / 2 : 0,
                       h > kIconSourceSide ? (h - kIconSourceSide) / 2 : 0, std::min(w, kIconSourceSide),
                       std::min(h, kIconSourceSide));
    QPixmap icon(size);
    icon.fill(Qt::white);
    QPainter p(&icon);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(QPoint(0, 0), size), picture, source);
    return icon;
}

QPixmap CreateLoginButtonIcon(QSize size) { return IconFromCentre(GenericUserPicture(), size); }

QImage SecuredDocumentPicture() {
    const QImage padlock(QStringLiteral(":/shell/art/secured-badge.png"));
    if (padlock.isNull()) return QImage();
    QImage image(kUserPictureSide, kUserPictureSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(150, 150, 150));
    QPainter p(&image);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect inner(kMargin, kMargin, kIconSourceSide, kIconSourceSide);
    p.fillRect(inner, Qt::white);
    p.drawImage(inner, padlock);
    return image;
}

QPixmap CreateSecuredDocumentIcon(QSize size) {
    const QImage picture = SecuredDocumentPicture();
    return picture.isNull() ? QPixmap() : IconFromCentre(picture, size);
}

QPixmap RoundUserPicture(QSize size) {
    QPixmap round(size);
    round.fill(Qt::white);
    QPainter p(&round);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath ellipse;
    ellipse.addEllipse(QRectF(1, 1, size.width() - 2, size.height() - 2));
    p.setClipPath(ellipse);
    p.drawImage(QRect(QPoint(0, 0), size), GenericUserPicture());
    return round;
}

}  // namespace tavro
