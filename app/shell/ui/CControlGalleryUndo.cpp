#include "shell/ui/CControlGalleryUndo.h"

#include <QLabel>

#include "shell/ShellGalleries.h"
#include "ui/qt/Ribbon.h"

namespace tavro {

CControlGalleryUndo::CControlGalleryUndo(int id, QSize itemSize, QWidget *parent)
    : plat::RibbonGallery(id, itemSize, parent), itemSize_(itemSize) {
    onHotChanged = [this](int index) { OnSelectionChanged(index); };
}

std::unique_ptr<CControlGalleryUndo> CControlGalleryUndo::Clone() const {
    auto copy = std::make_unique<CControlGalleryUndo>(id(), itemSize_);
    copy->setItems(items());
    return copy;
}

void CControlGalleryUndo::OnSelectionChanged(int index) {
    QWidget *bar = parentWidget();
    if (!bar) return;
    // The bar's first label with this gallery's id.
    for (QLabel *label : bar->findChildren<QLabel *>()) {
        if (plat::ControlCommandId(label) != id()) continue;
        label->setText(QString::fromStdString(UndoCaption(index)));
        label->update();
        return;
    }
}

}  // namespace tavro
