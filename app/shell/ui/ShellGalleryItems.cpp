#include "shell/ui/ShellGalleryItems.h"

#include <QPainter>

#include "shell/ShellGalleries.h"
#include "shell/ShellStrings.h"

namespace tavro {

namespace {

int ColorValue(const ColorItem &c) { return c.r | (c.g << 8) | (c.b << 16); }

// The colours in gallery order, a null entry in each heading's place.
const std::vector<const ColorItem *> &GalleryColors() {
    static const std::vector<ColorItem> theme = ThemeColorItems(), standard = StandardColorItems();
    static const std::vector<const ColorItem *> order = [] {
        std::vector<const ColorItem *> v{nullptr};
        for (const ColorItem &c : theme) v.push_back(&c);
        v.push_back(nullptr);
        for (const ColorItem &c : standard) v.push_back(&c);
        return v;
    }();
    return order;
}

}  // namespace

std::vector<plat::GalleryItem> ColorGalleryItems() {
    std::vector<plat::GalleryItem> items;
    int headings = 0;
    for (const ColorItem *c : GalleryColors()) {
        if (!c) {
            const std::string text =
                headings++ == 0 ? ShellString(393, "Theme Colors") : ShellString(394, "Standard Colors");
            items.push_back({plat::GalleryItem::Kind::Heading, 0, QString::fromStdString(text), {}, {}, false});
            continue;
        }
        items.push_back({plat::GalleryItem::Kind::Item,
                         ColorValue(*c),
                         QString::fromStdString(c->caption),
                         QColor(c->r, c->g, c->b),
                         {},
                         false});
    }
    return items;
}

void DrawColorItem(QPainter &p, const QRect &cell, int index, bool checked, bool hot, double scale) {
    const std::vector<const ColorItem *> &colors = GalleryColors();
    if (index < 0 || size_t(index) >= colors.size() || !colors[size_t(index)]) return;
    const ColorItem &color = *colors[size_t(index)];
    const bool top = color.topEdge, bottom = color.bottomEdge;
    const int two = std::max(1, int(2 * scale + 0.5)), one = std::max(1, int(scale + 0.5));
    QRect r = cell.adjusted(two, 0, -two, 0);
    if (top) r.setTop(r.top() + two);
    if (bottom) r.setBottom(r.bottom() - two);
    p.fillRect(r, QColor(color.r, color.g, color.b));
    auto frame = [&](const QColor &outer, const QColor &inner) {
        p.setPen(outer);
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(inner);
        p.drawRect(r.adjusted(1, 1, -2, -2));
    };
    if (hot) {
        frame(QColor(242, 148, 54), QColor(255, 226, 148));
    } else if (checked) {
        frame(QColor(239, 72, 16), QColor(255, 226, 148));
    } else {
        const QColor grey(197, 197, 197);
        if (top) p.fillRect(QRect(r.left(), r.top(), r.width(), one), grey);
        p.fillRect(QRect(r.left(), r.top(), one, r.height()), grey);
        p.fillRect(QRect(r.right() - one + 1, r.top(), one, r.height()), grey);
        if (bottom) p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), grey);
    }
}

void SetUpColorGallery(plat::RibbonGallery *gallery, double scale) {
    if (!gallery) return;
    gallery->setItems(ColorGalleryItems());
    gallery->setPainter([scale](QPainter &p, const QRect &r, int index, bool selected, bool hot) {
        DrawColorItem(p, r, index, selected, hot, scale);
    });
}

std::vector<plat::GalleryItem> FontGalleryItems(const FontGalleryList &list) {
    std::vector<plat::GalleryItem> items;
    for (const FontGalleryList::Entry &e : list.entries()) {
        if (e.heading) {
            items.push_back({plat::GalleryItem::Kind::Heading, 0, QString::fromStdString(e.text), {}, {}, false});
            continue;
        }
        const FontFace face = FontFaceOf(e.face.name);
        QFont font(QString::fromStdString(e.face.displayFace.empty() ? face.faceName : e.face.displayFace).left(31));
        if (face.bold) font.setBold(true);
        if (face.italic) font.setItalic(true);
        font.setPointSize(15);
        items.push_back(
            {plat::GalleryItem::Kind::Item, int(items.size()), QString::fromStdString(face.caption), {}, font, true});
    }
    return items;
}

}  // namespace tavro
