#include "ui/qt/RibbonGalleryCombo.h"

#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidgetAction>

namespace plat {

RibbonGalleryCombo::RibbonGalleryCombo(int id, int itemHeight, QSize popupSize, QWidget *parent)
    : QComboBox(parent), id_(id) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    menu_ = new QMenu(this);
    auto *scroll = new QScrollArea;
    scroll->setFixedSize(popupSize);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const int itemWidth =
        popupSize.width() - scroll->verticalScrollBar()->sizeHint().width() - 2 * scroll->frameWidth();
    gallery_ = new RibbonGallery(id, QSize(itemWidth - 4, itemHeight));
    gallery_->setColumns(1);
    scroll->setWidget(gallery_);
    scroll->setWidgetResizable(false);
    auto *holder = new QWidgetAction(menu_);
    holder->setDefaultWidget(scroll);
    menu_->addAction(holder);
    gallery_->onPicked = [this](int index) {
        menu_->close();
        const GalleryItem &item = gallery_->items()[size_t(index)];
        setEditText(item.text);
        if (onPicked) onPicked(index);
    };
}

void RibbonGalleryCombo::showPopup() {
    gallery_->resize(gallery_->sizeHint());
    menu_->popup(mapToGlobal(QPoint(0, height())));
}

void RibbonGalleryCombo::hidePopup() { menu_->close(); }

}  // namespace plat
