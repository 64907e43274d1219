#pragma once
// A gallery of undo steps: while the pointer is over an entry, the label of
// the same command id in the gallery's bar says how many steps a click
// undoes ("Undo 3 Actions" over the third), else "Cancel".
#include <memory>

#include "ui/qt/RibbonGallery.h"

namespace tavro {

class CControlGalleryUndo : public plat::RibbonGallery {
public:
    CControlGalleryUndo(int id, QSize itemSize, QWidget *parent = nullptr);
    // A gallery of this class with this one's id, item size and items.
    std::unique_ptr<CControlGalleryUndo> Clone() const;

private:
    void OnSelectionChanged(int index);

    QSize itemSize_;
};

}  // namespace tavro
