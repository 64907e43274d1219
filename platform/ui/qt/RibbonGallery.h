#pragma once
// A gallery: a grid of drawn items with headings between groups of them,
// shown in a ribbon group or in a popup. Items are drawn by the gallery
// (a colour swatch, a text in its own font) or by the owner's painter.
#include <QColor>
#include <QFont>
#include <QWidget>
#include <functional>
#include <vector>

namespace plat {

struct GalleryItem {
    enum class Kind { Item, Heading };
    Kind kind = Kind::Item;
    int value = 0;  // what a pick reports (a colour as 0x00BBGGRR, an index, ...)
    QString text;   // tooltip, or the heading's text
    QColor color;   // a valid colour is drawn as a swatch
    QFont font;     // used to draw the text when there is no colour
    bool useFont = false;
};

class RibbonGallery : public QWidget {
public:
    // Draws item index in rect; selected and hot say how it is shown.
    using Painter = std::function<void(QPainter &, const QRect &, int index, bool selected, bool hot)>;

    RibbonGallery(int id, QSize itemSize, QWidget *parent = nullptr);

    int id() const { return id_; }
    void setItems(std::vector<GalleryItem> items);
    const std::vector<GalleryItem> &items() const { return items_; }
    void setPainter(Painter painter) { painter_ = std::move(painter); }
    // Items per row; 0 fits them to the width.
    void setColumns(int columns);
    // Whether headings take a row (a gallery inside a ribbon group shows items only).
    void setHeadingsShown(bool shown);
    // -1: none. Headings cannot be selected.
    void setSelected(int index);
    int selected() const { return selected_; }
    // Called with the index of the item the user picked.
    std::function<void(int index)> onPicked;
    // Called when the item under the pointer changes (-1: none).
    std::function<void(int index)> onHotChanged;
    int hot() const { return hot_; }

    // Where item index is drawn; empty for a heading or an unknown index.
    QRect itemRect(int index) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *) override;
    void resizeEvent(QResizeEvent *) override { layoutItems(); }
    bool event(QEvent *e) override;

private:
    void layoutItems();
    int columns() const;
    int hit(const QPoint &p) const;
    void setHot(int index);

    int id_;
    QSize itemSize_;
    int columns_ = 0;
    int selected_ = -1;
    int hot_ = -1;
    bool headingsShown_ = true;
    std::vector<GalleryItem> items_;
    std::vector<QRect> rects_;  // per item; headings span the row
    Painter painter_;
};

}  // namespace plat
