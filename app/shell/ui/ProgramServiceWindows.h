#pragma once
// The program's content-service windows, installed at start when a service
// is configured: the log-in dialog, the kept log-in at start, the account
// pop-up and the advertisement pop-up.
#include <QPointer>
#include <memory>

#include "shell/ContentServiceWindows.h"
#include "shell/ServiceAddresses.h"

class QWidget;

namespace tavro {

class CCorvaleAD;

class ProgramServiceWindows : public ContentServiceWindows {
public:
    explicit ProgramServiceWindows(ServiceAddresses addresses);

    bool AutoLogin(ServiceLoginFields *fields) override;
    bool ShowLoginDialog(ServiceLoginFields *fields) override;
    void ShowAccountPopup(const ServiceLoginFields &fields, ServiceScreenRect button, std::function<void()> loggedOut,
                          std::function<void()> closed) override;
    bool ShowAdvertisement(std::function<void()> done) override;
    int AdvertisementIntervalMs() const override;

    // The dialogs' parent (the main frame), set once it exists.
    void setParentWindow(QWidget *parent) { parent_ = parent; }
    const ServiceAddresses &addresses() const { return addresses_; }

private:
    ServiceAddresses addresses_;
    QWidget *parent_ = nullptr;
    QPointer<CCorvaleAD> advertisement_;
};

// Sets who the program is and installs the base address; with a service
// the windows are made and installed (null without one: the seam is left).
std::unique_ptr<ProgramServiceWindows> InstallProgramServiceWindows(const ServiceAddresses &addresses);

}  // namespace tavro
