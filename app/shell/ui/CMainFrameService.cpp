// The main frame's content-service side: the log-in button and the
// advertisement cycle.
#include <QIcon>
#include <QTimer>
#include <QToolButton>

#include "shell/ShellStrings.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/ServiceArt.h"
#include "shell/ui/ShellText.h"
#include "ui/qt/Ribbon.h"

namespace tavro {
namespace {

// Strings: the logged-out caption and the logged-in tooltip.
constexpr int kLoginCaption = 3306, kLoggedInTip = 3307;
// The button's icon from the command strip while its own picture shows.
constexpr const char *kStripIcon = "tavroStripIcon";

QToolButton *TabRowButton(plat::Ribbon *ribbon, int id) {
    for (QToolButton *b : ribbon->findChildren<QToolButton *>())
        if (plat::ControlCommandId(b) == id) return b;
    return nullptr;
}

// The parts of a string-table entry "description\ncaption".
QString StringPart(int id, int part) {
    const QStringList parts = ShellText(id).split(QLatin1Char('\n'));
    return part < parts.size() ? parts[part] : QString();
}

}  // namespace

void CMainFrame::UpdateLoginControl() {
    QToolButton *button = TabRowButton(ribbon_, kCmdLogin);
    if (!button) return;
    const bool custom = button->property(kCustomIconProperty).toBool();
    if (!login_.token.empty()) {
        if (!custom) button->setProperty(kStripIcon, button->icon());
        button->setProperty(kCustomIconProperty, true);
        button->setIcon(QIcon(CreateLoginButtonIcon(button->iconSize())));
        const QString id = QString::fromStdU16String(login_.loginId);
        button->setText(QStringLiteral(" ") + id + QStringLiteral(" \u25BC"));
        button->setStatusTip(id);
        button->setToolTip(ShellText(kLoggedInTip));
        return;
    }
    if (custom) button->setIcon(button->property(kStripIcon).value<QIcon>());
    button->setProperty(kCustomIconProperty, false);
    button->setText(ShellText(kLoginCaption, "Login"));
    button->setStatusTip(StringPart(kCmdLogin, 0));
    button->setToolTip(StringPart(kCmdLogin, 1));
}

bool CMainFrame::RunServiceCommand(int id) {
    ContentServiceWindows *windows = GetContentServiceWindows();
    switch (id) {
        case kCmdLogin:
            if (!windows) return true;
            if (login_.token.empty()) {
                ServiceLoginFields fields = login_;
                if (windows->ShowLoginDialog(&fields)) {
                    login_ = fields;
                    UpdateLoginControl();
                }
            } else if (!accountPopupOpen_) {
                QToolButton *button = TabRowButton(ribbon_, kCmdLogin);
                ServiceScreenRect rect;
                if (button) {
                    const QPoint topLeft = button->mapToGlobal(QPoint(0, 0));
                    rect = {topLeft.x(), topLeft.y(), topLeft.x() + button->width(), topLeft.y() + button->height()};
                }
                accountPopupOpen_ = true;
                QPointer<CMainFrame> self(this);
                windows->ShowAccountPopup(
                    login_, rect,
                    [self] {
                        if (!self) return;
                        self->login_ = {};
                        self->UpdateLoginControl();
                    },
                    [self] {
                        if (self) self->accountPopupOpen_ = false;
                    });
            }
            return true;
        case kCmdShowAdvertisement: {
            if (advertisementTimer_) advertisementTimer_->stop();
            if (!windows) return true;
            QPointer<CMainFrame> self(this);
            windows->ShowAdvertisement([self] {
                if (self) QTimer::singleShot(0, self, [self] { self->dispatchCommand(kCmdAdvertisementClosed); });
            });
            return true;
        }
        case kCmdAdvertisementClosed:
            if (!advertisementTimer_) {
                advertisementTimer_ = new QTimer(this);
                advertisementTimer_->setSingleShot(true);
                connect(advertisementTimer_, &QTimer::timeout, this,
                        [this] { dispatchCommand(kCmdShowAdvertisement); });
            }
            advertisementTimer_->start(windows ? windows->AdvertisementIntervalMs()
                                               : ContentServiceWindows::kDefaultAdvertisementIntervalMs);
            return true;
        default: return false;
    }
}

}  // namespace tavro
