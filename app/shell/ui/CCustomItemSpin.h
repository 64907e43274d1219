#pragma once
// A number item of the property grid with up and down steps: the step adds
// to the item's number (text being typed counts), held within the item's
// range, and sets the value text "%i" as a typed value would, so the grid
// reports the change.
#include <QString>

namespace plat {
class PropertyGrid;
class PropertyItem;
}  // namespace plat

namespace tavro {

class CCustomItemSpin {
public:
    // The range of a spin item, and the wider one of the resolution
    // item (the limits the viewer's loader holds it in).
    static constexpr int kMinimum = 0, kMaximum = 100;
    static constexpr int kResolutionMinimum = 36, kResolutionMaximum = 360;

    CCustomItemSpin(plat::PropertyGrid &grid, const QString &caption, int value, int minimum = kMinimum,
                    int maximum = kMaximum);
    plat::PropertyItem &item() const { return *item_; }
    // One up (+1) or down (-1) step; the new value.
    int Step(int delta);

private:
    plat::PropertyGrid &grid_;
    plat::PropertyItem *item_;
};

}  // namespace tavro
