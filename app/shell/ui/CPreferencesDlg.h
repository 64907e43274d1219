#pragma once
// The preferences dialog: the viewer options in a property grid, shown
// with the values in force and stored in the settings key on OK.
#include <QString>
#include <map>
#include <memory>
#include <vector>

#include "shell/PreferenceOptions.h"
#include "shell/ui/CXTPStyleDialog.h"

class QDialogButtonBox;

namespace plat {
class PropertyGrid;
}

namespace tavro {

class CCustomItemSpin;

class CPreferencesDlg : public CXTPStyleDialog {
public:
    explicit CPreferencesDlg(QWidget *parent = nullptr);
    ~CPreferencesDlg() override;

    plat::PropertyGrid *grid() const { return grid_; }
    CCustomItemSpin *spin(const QString &caption) const;
    QDialogButtonBox *buttons() const { return buttons_; }

    // The caption of an item by its string number.
    static QString Caption(int id);

protected:
    bool OnInitDialog() override;
    void ApplyControlTheme() override;
    void accept() override;

private:
    void BuildItems();
    void OnOK();

    plat::PropertyGrid *grid_ = nullptr;
    QDialogButtonBox *buttons_ = nullptr;
    std::vector<std::unique_ptr<CCustomItemSpin>> spins_;
    std::vector<LanguageOption> languages_;
    std::vector<std::string> readingOrders_, viewModes_, covers_;
    std::map<QString, QString> shown_;  // each item's value as the dialog opened
    bool built_ = false;
};

}  // namespace tavro
