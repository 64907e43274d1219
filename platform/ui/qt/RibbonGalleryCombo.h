#pragma once
// A combo box whose drop-down is a gallery in a scrolled popup (the font
// faces under the font box): picking an item puts its text in the box.
#include "ui/qt/RibbonGallery.h"

#include <QComboBox>

class QMenu;

namespace plat {

class RibbonGalleryCombo : public QComboBox {
public:
    // Items are itemHeight high and as wide as the popup's gallery.
    RibbonGalleryCombo(int id, int itemHeight, QSize popupSize, QWidget *parent = nullptr);
    int id() const { return id_; }
    RibbonGallery *gallery() const { return gallery_; }
    QMenu *popup() const { return menu_; }
    // Called with the picked item's index, after its text went into the box.
    std::function<void(int index)> onPicked;

    void showPopup() override;
    void hidePopup() override;

private:
    int id_;
    QMenu *menu_;
    RibbonGallery *gallery_;
};

}  // namespace plat
