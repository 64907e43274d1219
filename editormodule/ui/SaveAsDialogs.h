#pragma once
// Save As Type on Qt. Controls carry their template ids as object names
// ("3022"), so a host or a test finds them.
#include <QDialog>

#include "ui/core/Prompt.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace plat {
class QtPrompt;
}

namespace tavro {

class CPageToAsFileDlg : public QDialog {
public:
    CPageToAsFileDlg(QWidget *parent, plat::DialogFields &fields);
    void OnOk();

private:
    // The controls a format enables; focus to the start box.
    void SelectFormat(int format);
    void SelectUnit(bool ratio);

    plat::DialogFields &fields_;
    int count_;
    int format_;
    QButtonGroup *formats_;
    QComboBox *start_, *end_, *orientation_;
    QLineEdit *size_;
    QRadioButton *ratio_, *pixel_;
};

void RegisterSaveAsDialogs(plat::QtPrompt &prompt);

}  // namespace tavro
