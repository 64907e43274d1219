#include "shell/ui/CTabCtrlEx.h"

#include "ui/qt/PropertyGrid.h"

namespace tavro {

namespace {
constexpr int kValueChanged = 3;
}  // namespace

int CTabCtrlEx::addGridPage(plat::PropertyGrid *grid, const QString &caption) {
    grid->onChanged = [this, grid](const plat::PropertyItem &item) { OnGridNotify(grid, kValueChanged, item); };
    return addTab(grid, caption);
}

void CTabCtrlEx::setOptionPictures(plat::PropertyGrid *grid, const QString &caption, std::vector<QIcon> pictures) {
    if (const plat::PropertyItem *item = grid->item(caption)) {
        pictures_[item] = std::move(pictures);
        OnGridNotify(grid, kValueChanged, *item);
    }
}

int CTabCtrlEx::OnGridNotify(plat::PropertyGrid *grid, int code, const plat::PropertyItem &item) {
    auto it = pictures_.find(&item);
    if (code != kValueChanged || item.kind() != plat::PropertyKind::Combo || it == pictures_.end()) return 0;
    const int index = int(item.options().indexOf(item.value()));
    shown_[&item] = index;
    grid->setValueIcon(item, index >= 0 && size_t(index) < it->second.size() ? it->second[size_t(index)] : QIcon());
    return 0;
}

int CTabCtrlEx::pictureIndex(const plat::PropertyItem &item) const {
    auto it = shown_.find(&item);
    return it == shown_.end() ? -1 : it->second;
}

}  // namespace tavro
