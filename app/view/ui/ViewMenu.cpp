#include "view/ui/ViewMenu.h"

#include <QMenu>
#include <QString>
#include <string>

#include "book/AppUtils.h"

void tavro::FillViewMenu(QMenu *target, const std::vector<ViewMenuItem> &items, const ViewMenuState &state,
                         const std::function<void(int id)> &chosen, QObject *context) {
    for (const ViewMenuItem &item : items) {
        if (!item.caption) {
            target->addSeparator();
            continue;
        }
        const std::u16string text = item.text ? LoadResourceString(item.text) : std::u16string();
        const QString caption = QString::fromStdU16String(text.empty() ? std::u16string(item.caption) : text);
        if (!item.items.empty()) {
            FillViewMenu(target->addMenu(caption), item.items, state, chosen, context);
            continue;
        }
        QAction *action = target->addAction(caption);
        bool enabled = true, checked = false;
        state(item.id, &enabled, &checked);
        action->setEnabled(enabled);
        action->setCheckable(checked);
        action->setChecked(checked);
        const int id = item.id;
        QObject::connect(action, &QAction::triggered, context, [chosen, id] { chosen(id); });
    }
}
