#pragma once
// Set Password and the password prompt on Qt. Controls carry their
// template ids as object names ("3027"), so a host or a test finds them.
#include <QDialog>

#include "ui/core/Prompt.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace plat {
class QtPrompt;
}

namespace tavro {

class CEncryptDlg : public QDialog {
public:
    CEncryptDlg(QWidget *parent, plat::DialogFields &fields);
    void OnApply();

private:
    // The edits of a checked box enabled (and the first focused).
    void EnablePair(QCheckBox *box, QLineEdit *first, QLineEdit *second);
    void StoreFields();

    plat::DialogFields &fields_;
    QComboBox *level_;
    QCheckBox *compress_, *read_, *edit_, *noCopy_, *noPrint_, *noAnnots_;
    QLineEdit *readPassword_, *readConfirm_, *editPassword_, *editConfirm_;
};

class CDecryptDlg : public QDialog {
public:
    CDecryptDlg(QWidget *parent, plat::DialogFields &fields);

private:
    plat::DialogFields &fields_;
    QLineEdit *password_;
};

void RegisterSecurityDialogs(plat::QtPrompt &prompt);

}  // namespace tavro
