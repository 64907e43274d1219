#pragma once
// The content service's log-in dialog: an ID and a password under grey cue
// texts, "Save ID" and "Keep Login", the Login button and the service's
// lost-password and sign-up pages. The request runs on a worker thread with
// the dialog disabled, so a slow service never holds up the window.
#include <QDialog>
#include <thread>

#include "content/ContentService.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tavro {

class CCorvaleLogin : public QDialog {
public:
    explicit CCorvaleLogin(QWidget *parent = nullptr);
    ~CCorvaleLogin() override;

    // The user record of the log-in that ended the dialog.
    const ServiceUserInfo &user() const { return user_; }
    QLineEdit *idEdit() const { return id_; }
    QLineEdit *passwordEdit() const { return password_; }
    QCheckBox *saveIdBox() const { return saveId_; }
    QCheckBox *keepLoginBox() const { return keepLogin_; }
    QPushButton *loginButton() const { return login_; }
    QPushButton *findPasswordButton() const { return findPassword_; }
    QPushButton *signUpButton() const { return signUp_; }
    // A request (or the pause around its failure message) is under way.
    bool busy() const { return busy_; }

    void accept() override { OnLogin(); }
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void OnLogin();
    void LoginDone(bool ok, const ServiceUserInfo &user);
    void SetBusy(bool busy);
    void ShowFocus(QLineEdit *edit, bool focused);

    QLineEdit *id_;
    QLineEdit *password_;
    QLabel *idFrame_;
    QLabel *passwordFrame_;
    QCheckBox *saveId_;
    QCheckBox *keepLogin_;
    QPushButton *login_;
    QPushButton *findPassword_;
    QPushButton *signUp_;
    ServiceUserInfo user_;
    std::thread worker_;
    bool busy_ = false;
};

}  // namespace tavro
