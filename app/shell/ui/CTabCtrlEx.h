#pragma once
// A tab control whose pages hold property grids: a grid's value change of a
// list item with pictures shows the picture of the chosen option beside it.
#include <QIcon>
#include <QTabWidget>
#include <map>
#include <vector>

namespace plat {
class PropertyGrid;
class PropertyItem;
}  // namespace plat

namespace tavro {

class CTabCtrlEx : public QTabWidget {
public:
    explicit CTabCtrlEx(QWidget *parent = nullptr) : QTabWidget(parent) {}

    // A page with a grid whose notifications the control handles.
    int addGridPage(plat::PropertyGrid *grid, const QString &caption);
    // The pictures of a list item's options, in option order.
    void setOptionPictures(plat::PropertyGrid *grid, const QString &caption, std::vector<QIcon> pictures);
    // The grid's notification: code 3 is a changed value. Returns 0.
    int OnGridNotify(plat::PropertyGrid *grid, int code, const plat::PropertyItem &item);
    // The picture index an item shows; -1 for none.
    int pictureIndex(const plat::PropertyItem &item) const;

private:
    std::map<const plat::PropertyItem *, std::vector<QIcon>> pictures_;
    std::map<const plat::PropertyItem *, int> shown_;
};

}  // namespace tavro
