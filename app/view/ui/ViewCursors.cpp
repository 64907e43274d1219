#include "view/ui/ViewCursors.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTextStream>
#include <map>
#include <optional>

#include "view/ViewConstants.h"
#include "view/ViewFeedback.h"
#include "view/ui/LinkCursors.h"

namespace tavro {

namespace {

constexpr int kSize = 32;
constexpr int kTextSelectCursor = 506;
constexpr int kZoomInCursor = 507;
constexpr int kZoomOutCursor = 508;
constexpr int kSystemHand = 1;
constexpr int kPageTurnCursor = 132;
constexpr int kLinkCursor = 509;

QPixmap Canvas() {
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// An open hand, or a closed one while it holds the page.
QCursor Hand(bool closed) {
    QPixmap pixmap = Canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(9, 14, 14, 12), 4, 4);
    const int fingerTop = closed ? 11 : 5;
    for (int i = 0; i < 4; ++i) path.addRoundedRect(QRectF(9.5 + i * 3.5, fingerTop, 3, 16 - fingerTop + 2), 1.5, 1.5);
    if (!closed) path.addRoundedRect(QRectF(5, 15, 6, 3), 1.5, 1.5);
    p.setPen(QPen(Qt::black, 1.2));
    p.setBrush(Qt::white);
    p.drawPath(path.simplified());
    return QCursor(pixmap, 16, 16);
}

QCursor Magnifier(bool plus) {
    QPixmap pixmap = Canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(19, 19), QPointF(27, 27));
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(12, 12), 8, 8);
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(QPointF(8, 12), QPointF(16, 12));
    if (plus) p.drawLine(QPointF(12, 8), QPointF(12, 16));
    return QCursor(pixmap, 12, 12);
}

// A thin cross with its hot spot at its centre (16, 15).
QCursor Crosshair() {
    QPixmap pixmap = Canvas();
    QPainter p(&pixmap);
    p.setPen(QPen(Qt::white, 3));
    p.drawLine(16, 4, 16, 26);
    p.drawLine(5, 15, 27, 15);
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(16, 4, 16, 26);
    p.drawLine(5, 15, 27, 15);
    return QCursor(pixmap, 16, 15);
}

QCursor TextBeam() {
    QPixmap pixmap = Canvas();
    QPainter p(&pixmap);
    p.setPen(QPen(Qt::white, 3));
    p.drawLine(16, 7, 16, 25);
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(16, 7, 16, 25);
    p.drawLine(13, 6, 19, 6);
    p.drawLine(13, 26, 19, 26);
    return QCursor(pixmap, 16, 16);
}

// A cursor the script drew, listed with its hot spot in cursors.txt.
std::optional<QCursor> DrawnCursor(int resource) {
    QFile list(":/book/cursors/cursors.txt");
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) return std::nullopt;
    QTextStream in(&list);
    while (!in.atEnd()) {
        const QStringList fields = in.readLine().split('\t');
        if (fields.size() != 4 || fields[0].toInt() != resource) continue;
        const QPixmap pixmap(":/book/cursors/" + fields[1]);
        if (pixmap.isNull()) return std::nullopt;
        return QCursor(pixmap, fields[2].toInt(), fields[3].toInt());
    }
    return std::nullopt;
}

}  // namespace

QCursor ViewCursor(int resource) {
    static std::map<int, QCursor> cache;
    auto it = cache.find(resource);
    if (it != cache.end()) return it->second;
    QCursor cursor;
    switch (resource) {
        case kCursorHandTool: cursor = Hand(false); break;
        case kCursorGrab: cursor = Hand(true); break;
        case kCursorCrosshair: cursor = Crosshair(); break;
        case kTextSelectCursor: cursor = TextBeam(); break;
        case kZoomInCursor: cursor = Magnifier(true); break;
        case kZoomOutCursor: cursor = Magnifier(false); break;
        // The book's cursors over links and page-turn corners.
        case kSystemHand:
        case kLinkCursor: cursor = QCursor(Qt::PointingHandCursor); break;
        case kPageTurnCursor: cursor = Hand(true); break;
        default:
            if (const std::optional<QCursor> link = LinkCursor(resource))
                cursor = *link;
            else
                cursor = DrawnCursor(resource).value_or(QCursor(Qt::ArrowCursor));
            break;
    }
    return cache.emplace(resource, cursor).first->second;
}

}  // namespace tavro
