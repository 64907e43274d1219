#include "shell/ui/CCustomItemSpin.h"

#include <algorithm>

#include "shell/FrameInputs.h"
#include "ui/qt/PropertyGrid.h"

namespace tavro {

CCustomItemSpin::CCustomItemSpin(plat::PropertyGrid &grid, const QString &caption, int value, int minimum, int maximum)
    : grid_(grid),
      item_(&grid.addItem(caption, plat::PropertyKind::Spin, QString::number(std::clamp(value, minimum, maximum)))) {
    item_->setRange(minimum, maximum);
}

int CCustomItemSpin::Step(int delta) {
    const long now = LeadingInteger(item_->value().toStdString());
    const int next = int(std::clamp<long>(now + delta, item_->minimum(), item_->maximum()));
    grid_.setValue(item_->caption(), QString::asprintf("%i", next));
    return next;
}

}  // namespace tavro
