#include "view/ui/LinkCursors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tavro {

namespace {

constexpr int kSize = 32;
constexpr int kLinkArea = 502, kLinkSelect = 503, kLinkText = 504, kOverLink = 7057;
constexpr int kResizeNWSE = 30983, kResizeNESW = 30984, kResizeNS = 30985, kResizeWE = 30986;
constexpr int kTrackCross = 323, kTrackText = 328;

QPixmap Canvas() {
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Two chain rings: the sign of a link, at (x, y).
void Chain(QPainter &p, qreal x, qreal y) {
    p.setBrush(Qt::NoBrush);
    for (const QColor &c : {QColor(Qt::white), QColor(0, 0, 200)}) {
        p.setPen(QPen(c, c == Qt::white ? 3.5 : 1.6));
        p.drawRoundedRect(QRectF(x, y, 7, 4), 2, 2);
        p.drawRoundedRect(QRectF(x + 4.5, y + 3, 7, 4), 2, 2);
    }
}

// The arrow pointer with its tip at (1, 1).
void Arrow(QPainter &p) {
    QPainterPath path;
    path.moveTo(1, 1);
    path.lineTo(1, 17);
    path.lineTo(5, 13);
    path.lineTo(8, 20);
    path.lineTo(10.5, 19);
    path.lineTo(7.5, 12);
    path.lineTo(13, 12);
    path.closeSubpath();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPath(path);
}

void Cross(QPainter &p, int c) {
    for (const QColor &color : {QColor(Qt::white), QColor(Qt::black)}) {
        p.setPen(QPen(color, color == Qt::white ? 3 : 1));
        p.drawLine(c - 8, c, c + 8, c);
        p.drawLine(c, c - 8, c, c + 8);
    }
}

void Beam(QPainter &p, int x) {
    for (const QColor &color : {QColor(Qt::white), QColor(Qt::black)}) {
        p.setPen(QPen(color, color == Qt::white ? 3 : 1));
        p.drawLine(x, 6, x, 24);
        p.drawLine(x - 3, 5, x + 3, 5);
        p.drawLine(x - 3, 25, x + 3, 25);
    }
}

// A double arrow through the centre at the angle (degrees).
QCursor Resize(qreal degrees) {
    QPixmap pixmap = Canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(16, 16);
    p.rotate(degrees);
    QPainterPath path;
    path.moveTo(-11, 0);
    path.lineTo(-6, -5);
    path.lineTo(-6, -2);
    path.lineTo(6, -2);
    path.lineTo(6, -5);
    path.lineTo(11, 0);
    path.lineTo(6, 5);
    path.lineTo(6, 2);
    path.lineTo(-6, 2);
    path.lineTo(-6, 5);
    path.closeSubpath();
    p.setPen(QPen(Qt::white, 1.2));
    p.setBrush(Qt::black);
    p.drawPath(path);
    return QCursor(pixmap, 16, 16);
}

QCursor Move() {
    QPixmap pixmap = Canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    for (int turn = 0; turn < 4; ++turn) {
        QTransform t;
        t.translate(16, 16);
        t.rotate(90 * turn);
        QPainterPath head;
        head.moveTo(0, -12);
        head.lineTo(4, -7);
        head.lineTo(1.5, -7);
        head.lineTo(1.5, 0);
        head.lineTo(-1.5, 0);
        head.lineTo(-1.5, -7);
        head.lineTo(-4, -7);
        head.closeSubpath();
        path.addPath(t.map(head));
    }
    p.setPen(QPen(Qt::white, 1.2));
    p.setBrush(Qt::black);
    p.drawPath(path.simplified());
    return QCursor(pixmap, 16, 16);
}

}  // namespace

std::optional<QCursor> LinkCursor(int resource) {
    QPixmap pixmap = Canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (resource) {
        case kLinkArea:
            Cross(p, 9);
            p.setPen(QPen(Qt::black, 1, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(12.5, 12.5, 14, 10));
            Chain(p, 15, 15);
            p.end();
            return QCursor(pixmap, 9, 9);
        case kLinkSelect:
            Arrow(p);
            Chain(p, 15, 19);
            p.end();
            return QCursor(pixmap, 1, 1);
        case kLinkText:
            Beam(p, 9);
            Chain(p, 15, 19);
            p.end();
            return QCursor(pixmap, 9, 15);
        case kTrackCross:
            Cross(p, 16);
            p.end();
            return QCursor(pixmap, 16, 16);
        case kTrackText:
            Beam(p, 16);
            p.end();
            return QCursor(pixmap, 16, 15);
        case kOverLink: p.end(); return Move();
        case kResizeNWSE: p.end(); return Resize(45);
        case kResizeNESW: p.end(); return Resize(-45);
        case kResizeNS: p.end(); return Resize(90);
        case kResizeWE: p.end(); return Resize(0);
        default: return std::nullopt;
    }
}

}  // namespace tavro
