#pragma once
// The content service's account pop-up under the log-in control: the
// user's round picture, nickname, login ID and cash points, and the
// "Charge Points", "Account Information" and "Logout" buttons, with an
// arrow at the control. A click anywhere outside closes it and its arrow.
#include <QWidget>
#include <functional>
#include <memory>

#include "shell/ContentServiceWindows.h"

class QLabel;
class QPushButton;

namespace tavro {

class CCorvaleAccount : public QWidget {
public:
    // loggedOut runs after a log-out the service confirmed, closed when the
    // pop-up goes (it deletes itself then).
    CCorvaleAccount(const ServiceLoginFields &fields, ServiceScreenRect anchor, std::function<void()> loggedOut,
                    std::function<void()> closed, QWidget *parent = nullptr);
    ~CCorvaleAccount() override;

    QLabel *picture() const { return picture_; }
    QLabel *nickname() const { return nickname_; }
    QLabel *loginId() const { return loginId_; }
    QLabel *cashLine() const { return cash_; }
    QPushButton *chargeButton() const { return charge_; }
    QPushButton *accountButton() const { return account_; }
    QPushButton *logoutButton() const { return logout_; }
    QWidget *arrow() const { return arrow_.get(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void LayoutControls();
    void OnLogout();

    ServiceLoginFields fields_;
    std::function<void()> loggedOut_, closed_;
    QLabel *picture_;
    QLabel *nickname_;
    QLabel *loginId_;
    QLabel *cash_;
    QPushButton *charge_;
    QPushButton *account_;
    QPushButton *logout_;
    std::unique_ptr<QWidget> arrow_;
};

}  // namespace tavro
