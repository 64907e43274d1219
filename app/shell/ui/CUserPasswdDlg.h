#pragma once
// The password prompt of an encrypted document: the file's name, the
// request and a password box; OK gives the typed text.
#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;

namespace plat {
class QtPrompt;
}

class CUserPasswdDlg : public QDialog {
public:
    // fileName: the document's full path.
    CUserPasswdDlg(QWidget *parent, const std::u16string &fileName);

    const std::u16string &password() const { return password_; }
    QLineEdit *edit() const { return edit_; }
    QLabel *fileLine() const { return fileLine_; }
    // OK: the typed text is kept.
    void accept() override;

private:
    void OnInitDialog();

    std::u16string fileName_;
    std::u16string password_;
    QLabel *fileLine_ = nullptr;
    QLineEdit *edit_ = nullptr;
};

namespace tavro {

// Registers the dialog with the prompt and installs it as the engine's
// password prompt (a worker's prompt runs on the user-interface thread).
void InstallPasswordDialog(plat::QtPrompt *prompt);

}  // namespace tavro
