#pragma once
// The seam's gallery items for the ribbon's colour and font-face galleries,
// and the Draw rules of their items.
#include <QColor>
#include <QRect>
#include <vector>

#include "ui/qt/RibbonGallery.h"

class QPainter;

namespace tavro {

class FontGalleryList;

// "Theme Colors", the 60 theme colours, "Standard Colors", the ten standard
// ones; each value the colour as 0x00BBGGRR.
std::vector<plat::GalleryItem> ColorGalleryItems();

// Draws colour item `index` of ColorGalleryItems() (headings excluded by
// the gallery): the swatch narrowed by its edges, and the frame of a hot
// (pointed) item, of the checked (current) item, or the plain grey lines.
void DrawColorItem(QPainter &p, const QRect &cell, int index, bool checked, bool hot, double scale);

// Installs the items and the painter on a colour gallery.
void SetUpColorGallery(plat::RibbonGallery *gallery, double scale);

// The font-face gallery's items: headings, and faces drawn in their font.
std::vector<plat::GalleryItem> FontGalleryItems(const FontGalleryList &list);

}  // namespace tavro
