#pragma once
// The module's dialogs on Qt, run by name through the prompt: the page
// change dialog's range controls and the table-of-contents editor. Controls
// carry their template ids as object names ("3041"), so a host or a test
// finds them.
#include <QDialog>
#include <QString>

#include "ui/core/Prompt.h"

class QCheckBox;
class QComboBox;
class QPlainTextEdit;

namespace plat {
class QtPrompt;
}

namespace tavro {

class CPDFPageChangeDlg : public QDialog {
public:
    CPDFPageChangeDlg(QWidget *parent, plat::DialogFields &fields);
    void OnOk();

private:
    // The box's own number kept in 1..count while it is edited.
    void KeepInRange(QComboBox *box, const QString &text);

    plat::DialogFields &fields_;
    int count_;
    QComboBox *start_;
    QComboBox *end_;
    QCheckBox *separate_;
};

class CInputBMDlg : public QDialog {
public:
    CInputBMDlg(QWidget *parent, plat::DialogFields &fields);
    // Back to the text the dialog opened with.
    void OnRedo();
    void OnApply();

private:
    plat::DialogFields &fields_;
    QString initial_;
    QPlainTextEdit *edit_;
};

// The page boxes of a dialog checked for OK: an empty enabled box gets
// the focus; an end before the start is said (strings 38 and 39 of the
// fields), the end box then takes the start. True when the range holds.
bool CheckPageRange(QWidget *dialog, QComboBox *start, QComboBox *end, const plat::DialogFields &fields);

void RegisterModuleDialogs(plat::QtPrompt &prompt);

}  // namespace tavro
