// make-ribbon-icons: draws the ribbon's command icons as PNG strips, one
// file per strip in the orders and sizes the main frame registers them
// with, into resources/Resource/Ribbon (run by hand; the files are kept):
//   make-ribbon-icons OUT-FOLDER
// Commands with a glyph of their own get it; the rest get the plain tile.
#include "ui/qt/RibbonIcons.h"
#include "ui/qt/RibbonStrips.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace {

const QColor kInk(52, 73, 94);
const QColor kBlue(41, 128, 185);
const QColor kPaper(250, 250, 250);
const QColor kYellow(241, 196, 15);

// Glyphs are drawn on a 16 x 16 grid scaled to the cell.
using Glyph = std::function<void(QPainter &)>;

// A closed outline through the points, filled.
void Polygon(QPainter &p, QPen line, QBrush fill, std::initializer_list<QPointF> points) {
    p.setPen(line);
    p.setBrush(fill);
    p.drawPolygon(QPolygonF(QList<QPointF>(points)));
}

void Page(QPainter &p, QRectF r = QRectF(3, 1.5, 10, 13)) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    p.drawRect(r);
}

void Lines(QPainter &p, qreal left, qreal top, int count, qreal width) {
    p.setPen(QPen(kBlue, 1));
    for (int i = 0; i < count; ++i) p.drawLine(QPointF(left, top + i * 2.5), QPointF(left + width, top + i * 2.5));
}

void Arrow(QPainter &p, QPointF from, QPointF to) {
    p.setPen(QPen(kBlue, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(from, to);
    const QLineF l(to, from);
    QLineF a = l, b = l;
    a.setLength(3.5);
    b.setLength(3.5);
    a.setAngle(l.angle() + 35);
    b.setAngle(l.angle() - 35);
    p.drawLine(a);
    p.drawLine(b);
}

void Magnifier(QPainter &p, int sign) {
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(QColor(220, 235, 250));
    p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    p.setPen(QPen(kInk, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
    p.setPen(QPen(kBlue, 1.5));
    p.drawLine(QPointF(4, 6), QPointF(8, 6));
    if (sign > 0) p.drawLine(QPointF(6, 4), QPointF(6, 8));
}

void Letter(QPainter &p, const QString &text, bool bold, bool italic, bool underline, bool strike) {
    QFont f("DejaVu Sans");
    f.setPixelSize(12);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setStrikeOut(strike);
    p.setFont(f);
    p.setPen(kInk);
    p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, text);
}

void Align(QPainter &p, int mode) {
    p.setPen(QPen(kInk, 1.2));
    const qreal widths[] = {12, 8, 12, 6};
    for (int i = 0; i < 4; ++i) {
        const qreal w = mode == 3 ? 12 : widths[i];
        const qreal x = mode == 0 ? 2 : mode == 1 ? 8 - w / 2 : mode == 2 ? 14 - w : 2;
        p.drawLine(QPointF(x, 3.5 + i * 3), QPointF(x + w, 3.5 + i * 3));
    }
}

void Shape(QPainter &p, int kind) {
    p.setPen(QPen(QColor(192, 57, 43), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    if (kind == 0) p.drawRect(QRectF(2.5, 3.5, 11, 9));
    if (kind == 1) p.drawEllipse(QRectF(2, 3.5, 12, 9));
    if (kind == 2) p.drawLine(QPointF(2.5, 13), QPointF(13.5, 3));
    if (kind == 3) {
        QPainterPath path(QPointF(2, 11));
        path.cubicTo(QPointF(5, 2), QPointF(8, 15), QPointF(14, 4));
        p.drawPath(path);
    }
}

void Highlighter(QPainter &p, QColor mark) {
    p.fillRect(QRectF(1, 10, 14, 4), mark);
    Polygon(p, QPen(kInk, 1), kYellow, {{6, 10}, {12, 2}, {14, 4}, {8, 11}});
}

void StickyNote(QPainter &p) {
    Polygon(p, QPen(QColor(183, 149, 11), 1), QColor(252, 228, 120), {{2, 2}, {14, 2}, {14, 10}, {10, 14}, {2, 14}});
    Lines(p, 4, 5, 3, 8);
}

void Folder(QPainter &p) {
    Polygon(p, QPen(QColor(160, 110, 20), 1), QColor(245, 190, 80),
            {{1.5, 4}, {6, 4}, {7.5, 5.5}, {14.5, 5.5}, {14.5, 13.5}, {1.5, 13.5}});
}

void Disk(QPainter &p) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(kBlue);
    p.drawRoundedRect(QRectF(2, 2, 12, 12), 1.5, 1.5);
    p.setBrush(kPaper);
    p.drawRect(QRectF(4.5, 2, 7, 4.5));
    p.drawRect(QRectF(4, 9, 8, 5));
}

void Printer(QPainter &p) {
    Page(p, QRectF(4.5, 1.5, 7, 5));
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(149, 165, 166));
    p.drawRoundedRect(QRectF(1.5, 6, 13, 6), 1.5, 1.5);
    Page(p, QRectF(4.5, 10, 7, 4.5));
}

void TwoPages(QPainter &p, bool side) {
    if (side) {
        Page(p, QRectF(1, 3, 6.5, 10));
        Page(p, QRectF(8.5, 3, 6.5, 10));
    } else {
        Page(p, QRectF(5, 1.5, 8.5, 10.5));
        Page(p, QRectF(2.5, 4, 8.5, 10.5));
    }
}

void Rotate(QPainter &p, bool clockwise) {
    p.setPen(QPen(kBlue, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(3, 3, 10, 10), clockwise ? 160 * 16 : 20 * 16, clockwise ? -250 * 16 : 250 * 16);
    Arrow(p, clockwise ? QPointF(13, 6) : QPointF(3, 6), clockwise ? QPointF(13, 9) : QPointF(3, 9));
}

void Hand(QPainter &p) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(255, 224, 189));
    for (int i = 0; i < 4; ++i) p.drawRoundedRect(QRectF(4 + i * 2.3, 2 + (i == 0 || i == 3 ? 1.5 : 0), 2.2, 8), 1, 1);
    p.drawRoundedRect(QRectF(4, 7, 9.5, 7.5), 2.5, 2.5);
    p.drawRoundedRect(QRectF(1.5, 7.5, 3.5, 2), 1, 1);
}

void IBeam(QPainter &p) {
    p.setPen(QPen(kInk, 1.2));
    p.drawLine(QPointF(8, 2.5), QPointF(8, 13.5));
    p.drawLine(QPointF(5.5, 2.5), QPointF(10.5, 2.5));
    p.drawLine(QPointF(5.5, 13.5), QPointF(10.5, 13.5));
}

void Eye(QPainter &p, bool struck) {
    QPainterPath lid(QPointF(1.5, 8));
    lid.quadTo(QPointF(8, 1.5), QPointF(14.5, 8));
    lid.quadTo(QPointF(8, 14.5), QPointF(1.5, 8));
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(kPaper);
    p.drawPath(lid);
    p.setBrush(kBlue);
    p.drawEllipse(QRectF(5.5, 5.5, 5, 5));
    if (!struck) return;
    p.setPen(QPen(QColor(192, 57, 43), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(2.5, 13.5), QPointF(13.5, 2.5));
}

// A page whose mark sinks into it: flattening.
void Flatten(QPainter &p, bool selectedOnly) {
    Page(p);
    p.fillRect(QRectF(4.5, 9.5, 7, 3), QColor(255, 235, 59, 220));
    Arrow(p, QPointF(8, 2.5), QPointF(8, 8.5));
    if (selectedOnly) {
        p.setPen(QPen(kInk, 0.8, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(4, 9, 8, 4));
    }
}

// Two notes, the front one open or folded.
void Notes(QPainter &p, bool open) {
    Polygon(p, QPen(QColor(183, 149, 11), 1), QColor(252, 228, 120), {{5, 1.5}, {14.5, 1.5}, {14.5, 9}, {5, 9}});
    if (open) {
        StickyNote(p);
        return;
    }
    Polygon(p, QPen(QColor(183, 149, 11), 1), QColor(252, 228, 120), {{1.5, 7}, {10, 7}, {10, 14.5}, {1.5, 14.5}});
    p.setPen(QPen(kInk, 1.2));
    p.drawLine(QPointF(3.5, 11), QPointF(8, 11));
}

// A page with an arrow leaving it (out) or coming into it.
void Exchange(QPainter &p, bool out, bool one) {
    Page(p, QRectF(1.5, 1.5, 9, 13));
    if (one) p.fillRect(QRectF(3.5, 4, 5, 3), QColor(255, 235, 59, 220));
    if (out)
        Arrow(p, QPointF(6, 10), QPointF(14.5, 10));
    else
        Arrow(p, QPointF(14.5, 10), QPointF(6, 10));
}

// A form: a page with two field boxes, and an arrow into or out of it.
void FormData(QPainter &p, bool out) {
    Page(p, QRectF(1.5, 1.5, 9, 13));
    p.setPen(QPen(kBlue, 1));
    p.setBrush(QColor(220, 235, 250));
    p.drawRect(QRectF(3, 4, 6, 2.5));
    p.drawRect(QRectF(3, 8.5, 6, 2.5));
    if (out)
        Arrow(p, QPointF(7, 13), QPointF(14.5, 13));
    else
        Arrow(p, QPointF(14.5, 13), QPointF(7, 13));
}

std::map<int, Glyph> Glyphs() {
    std::map<int, Glyph> g;
    auto both = [&g](std::initializer_list<int> ids, Glyph glyph) {
        for (int id : ids) g[id] = glyph;
    };
    both({146, 232}, Hand);
    both({147, 233}, IBeam);
    both({148, 466, 149, 33074}, [](QPainter &p) { Magnifier(p, 1); });
    both({150, 33075}, [](QPainter &p) { Magnifier(p, -1); });
    both({151}, [](QPainter &p) {
        Page(p);
        Arrow(p, QPointF(8, 4), QPointF(8, 12));
    });
    both({152}, [](QPainter &p) {
        Page(p, QRectF(1.5, 3, 13, 10));
        Arrow(p, QPointF(3.5, 8), QPointF(12.5, 8));
    });
    both({153}, [](QPainter &p) {
        Page(p);
        Arrow(p, QPointF(8, 12.5), QPointF(8, 3.5));
    });
    both({170}, [](QPainter &p) {
        Arrow(p, QPointF(13, 8), QPointF(5, 8));
        p.drawLine(QPointF(3, 3), QPointF(3, 13));
    });
    both({171, 175}, [](QPainter &p) { Arrow(p, QPointF(13, 8), QPointF(3, 8)); });
    both({173, 176}, [](QPainter &p) { Arrow(p, QPointF(3, 8), QPointF(13, 8)); });
    both({174}, [](QPainter &p) {
        Arrow(p, QPointF(3, 8), QPointF(11, 8));
        p.drawLine(QPointF(13, 3), QPointF(13, 13));
    });
    both({180, 182}, [](QPainter &p) {
        Page(p);
        Lines(p, 5, 5, 3, 6);
    });
    both({181, 183}, [](QPainter &p) { TwoPages(p, true); });
    both({184, 185}, [](QPainter &p) { Rotate(p, true); });
    both({186}, [](QPainter &p) { Rotate(p, false); });
    both({187}, [](QPainter &p) { Rotate(p, true); });
    both({142}, [](QPainter &p) {
        p.setPen(QPen(kInk, 1));
        p.setBrush(QColor(30, 30, 30));
        p.drawRect(QRectF(1.5, 2.5, 13, 9));
        Arrow(p, QPointF(5, 9), QPointF(11, 4));
    });
    both({188, 179}, [](QPainter &p) { TwoPages(p, false); });
    both({224}, [](QPainter &p) { Shape(p, 0); });
    both({225}, [](QPainter &p) { Shape(p, 1); });
    both({226}, [](QPainter &p) { Shape(p, 2); });
    both({227, 467}, [](QPainter &p) { Shape(p, 3); });
    both({218, 279, 766, 767}, [](QPainter &p) { Highlighter(p, QColor(255, 235, 59, 200)); });
    both({219}, [](QPainter &p) { Letter(p, "S", false, false, false, true); });
    both({220}, [](QPainter &p) { Letter(p, "U", false, false, true, false); });
    both({215, 216, 278}, [](QPainter &p) {
        p.setPen(QPen(kInk, 1, Qt::DashLine));
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        Letter(p, "T", true, false, false, false);
    });
    both({222, 292}, StickyNote);
    both({228, 491}, [](QPainter &p) {
        Page(p, QRectF(1.5, 2.5, 13, 11));
        Polygon(p, Qt::NoPen, QColor(39, 174, 96), {{2.5, 13}, {7, 7}, {10, 10}, {12, 8}, {13.5, 13}});
        p.setBrush(kYellow);
        p.drawEllipse(QRectF(10, 4, 3, 3));
    });
    both({229}, [](QPainter &p) {
        p.setPen(QPen(kInk, 1.3));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(5, 1.5, 6, 13), 3, 3);
        p.drawLine(QPointF(8, 4), QPointF(8, 11));
    });
    both({768}, [](QPainter &p) {
        // A microphone on its stand.
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(5.5, 1.5, 5, 8), 2.5, 2.5);
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(3.5, 4.5, 9, 8), 180 * 16, 180 * 16);
        p.drawLine(QPointF(8, 12.5), QPointF(8, 14.5));
        p.drawLine(QPointF(5.5, 14.5), QPointF(10.5, 14.5));
    });
    both({57601}, Folder);
    both({57603, 57604}, Disk);
    both({57607, 57602}, Printer);
    both({57634, 57636}, [](QPainter &p) { TwoPages(p, false); });
    both({57642}, [](QPainter &p) {
        Page(p);
        p.fillRect(QRectF(4.5, 4, 7, 8), QColor(52, 152, 219, 120));
    });
    both({57632}, [](QPainter &p) {
        Page(p);
        Lines(p, 5, 5, 3, 6);
    });
    both({57664}, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setPen(Qt::white);
        QFont f("DejaVu Serif");
        f.setPixelSize(10);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, "i");
    });
    both({266}, [](QPainter &p) { Letter(p, "?", true, false, false, false); });
    both({31180}, [](QPainter &p) { Letter(p, "B", true, false, false, false); });
    both({31181}, [](QPainter &p) { Letter(p, "I", false, true, false, false); });
    both({31182}, [](QPainter &p) { Letter(p, "U", false, false, true, false); });
    both({31183}, [](QPainter &p) { Letter(p, "S", false, false, false, true); });
    both({31185}, [](QPainter &p) { Align(p, 0); });
    both({31186}, [](QPainter &p) { Align(p, 1); });
    both({31187}, [](QPainter &p) { Align(p, 2); });
    both({31188}, [](QPainter &p) { Align(p, 3); });
    both({33024, 293}, [](QPainter &p) { Flatten(p, false); });
    both({33025}, [](QPainter &p) { Flatten(p, true); });
    both({258}, [](QPainter &p) { FormData(p, false); });
    both({259}, [](QPainter &p) { FormData(p, true); });
    both({260}, [](QPainter &p) { Flatten(p, false); });
    both({261}, [](QPainter &p) {
        // A field box under the highlight tint.
        p.setPen(QPen(kInk, 1));
        p.setBrush(QColor(120, 200, 255, 160));
        p.drawRect(QRectF(1.5, 4.5, 13, 7));
        p.setPen(QPen(kInk, 1.2));
        p.drawLine(QPointF(4, 6.5), QPointF(4, 9.5));
    });
    both({33031}, [](QPainter &p) {
        StickyNote(p);
        p.setPen(QPen(QColor(192, 57, 43), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
    });
    both({33034}, [](QPainter &p) { Notes(p, true); });
    both({33035}, [](QPainter &p) { Notes(p, false); });
    both({33029}, [](QPainter &p) { Eye(p, false); });
    both({33030}, [](QPainter &p) { Eye(p, true); });
    both({36103}, [](QPainter &p) {
        // A funnel.
        Polygon(p, QPen(kInk, 1), QColor(52, 152, 219, 160),
                {{1.5, 2.5}, {14.5, 2.5}, {9.5, 8.5}, {9.5, 14}, {6.5, 12}, {6.5, 8.5}});
    });
    // The redaction options dialog's buttons: Find Hidden Data, a
    // magnifier over a page with a blacked-out line, and Stop Find.
    both({550}, [](QPainter &p) {
        Page(p, QRectF(1.5, 1.5, 10, 13));
        p.fillRect(QRectF(3.5, 4, 6, 2), kInk);
        p.translate(4, 4);
        p.scale(0.75, 0.75);
        Magnifier(p, 0);
    });
    both({549}, [](QPainter &p) {
        // A red octagon with a white bar.
        const qreal a = 5, b = 11;
        Polygon(p, QPen(QColor(146, 43, 33), 1), QColor(192, 57, 43),
                {{a, 1.5}, {b, 1.5}, {14.5, a}, {14.5, b}, {b, 14.5}, {a, 14.5}, {1.5, b}, {1.5, a}});
        p.fillRect(QRectF(4, 7, 8, 2), kPaper);
    });
    both({40001}, [](QPainter &p) { Exchange(p, true, false); });
    both({40003}, [](QPainter &p) { Exchange(p, true, true); });
    both({40002}, [](QPainter &p) { Exchange(p, false, false); });
    both({241}, [](QPainter &p) {
        // A rubber stamp.
        p.setPen(QPen(kInk, 1));
        p.setBrush(QColor(192, 57, 43));
        p.drawRoundedRect(QRectF(5.5, 1.5, 5, 6), 2, 2);
        p.drawRect(QRectF(2.5, 7.5, 11, 3));
        p.fillRect(QRectF(2, 12.5, 12, 2), QColor(192, 57, 43, 160));
    });
    both({33154}, [](QPainter &p) {
        // The reviewer.
        p.setPen(QPen(kInk, 1));
        p.setBrush(QColor(255, 224, 189));
        p.drawEllipse(QRectF(5, 1.5, 6, 6));
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(2.5, 8.5, 11, 6), 3, 3);
    });
    return g;
}

QImage DrawCell(const std::map<int, Glyph> &glyphs, int id, int size) {
    QImage cell(size, size, QImage::Format_ARGB32_Premultiplied);
    cell.fill(Qt::transparent);
    if (id == 0) return cell;
    auto it = glyphs.find(id);
    if (it == glyphs.end()) return plat::DrawPlainIcon(id, size);
    QPainter p(&cell);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(size / 16.0, size / 16.0);
    it->second(p);
    return cell;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-ribbon-icons OUT-FOLDER\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "make-ribbon-icons: cannot make %s\n", argv[1]);
        return 1;
    }
    const std::map<int, Glyph> glyphs = Glyphs();
    for (const plat::Strip &s : plat::kStrips) {
        QImage strip(s.size * int(s.commands.size()), s.size, QImage::Format_ARGB32_Premultiplied);
        strip.fill(Qt::transparent);
        QPainter p(&strip);
        for (size_t i = 0; i < s.commands.size(); ++i)
            p.drawImage(int(i) * s.size, 0, DrawCell(glyphs, s.commands[i], s.size));
        p.end();
        const QString path = QString("%1/strip-%2.png").arg(folder).arg(s.id);
        if (!strip.save(path)) {
            std::fprintf(stderr, "make-ribbon-icons: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
