#pragma once
// A context menu of the view's items as a Qt menu.
#include <functional>
#include <vector>

#include "view/ViewAccelerators.h"

class QMenu;
class QObject;

namespace tavro {

// Gives a command's enabled and checked marks.
using ViewMenuState = std::function<void(int id, bool *enabled, bool *checked)>;

// Adds items to target (separators, submenus, commands marked as state
// says); choosing a command calls chosen(id) while context lives.
void FillViewMenu(QMenu *target, const std::vector<ViewMenuItem> &items, const ViewMenuState &state,
                  const std::function<void(int id)> &chosen, QObject *context);

}  // namespace tavro
