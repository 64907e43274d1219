#pragma once
// The body the two properties dialogs share: a tab control of two property
// grids over OK and Cancel, grids and tabs made as their initialisation
// asks, and the grids' colours following the dialog's theme.
#include <QString>

#include "ui/qt/PropertyGrid.h"

class QDialog;
class QDialogButtonBox;
class QHBoxLayout;
class QWidget;

namespace tavro {

class CTabCtrlEx;

class PropertyTabs {
public:
    // The tab control and the buttons go into the dialog's layout; the
    // grids are made by MakeGrids.
    explicit PropertyTabs(QDialog *dialog);

    // Grids with these control ids on tabs 0 and 1 (each page a grid).
    void MakeGrids(int firstGridId, const QString &firstTab, int secondGridId, const QString &secondTab);
    // The caption columns fit their captions; the dialog widens so that
    // values keep room beside them.
    void FitCaptions(QDialog &dialog);
    // Both grids take the dialog's colours.
    void ApplyGridTheme(const QDialog &dialog);

    // A control at the left of the row of OK and Cancel.
    void addBottomLeft(QWidget *widget);

    CTabCtrlEx *tabs() const { return tabs_; }
    QDialogButtonBox *buttons() const { return buttons_; }
    plat::PropertyGrid *grid(int tab) const { return tab == 0 ? first_ : tab == 1 ? second_ : nullptr; }

private:
    CTabCtrlEx *tabs_;
    QDialogButtonBox *buttons_;
    QHBoxLayout *bottom_;
    plat::PropertyGrid *first_ = nullptr;
    plat::PropertyGrid *second_ = nullptr;
};

// Adds a read-only or editable item with its description.
plat::PropertyItem &AddGridItem(plat::PropertyGrid &grid, const QString &caption, const QString &description,
                                plat::PropertyKind kind, const QString &value, bool readOnly);

}  // namespace tavro
