#pragma once
// The dialog of the form download command: its template's plain dialog,
// two closing buttons and a button that does nothing.
#include <QDialog>

#include "shell/ui/CWebBrowser.h"

class QPushButton;

namespace tavro {

class CAccessFacebook : public QDialog {
public:
    explicit CAccessFacebook(QWidget *parent = nullptr);

    QPushButton *button(int id) const;

private:
    CWebBrowser browser_;  // never created
    QPushButton *ok_;
    QPushButton *cancel_;
    QPushButton *button1_;
};

}  // namespace tavro
