#include "shell/ui/ProgramServiceWindows.h"

#include "base/Utf16.h"
#include "content/ContentService.h"
#include "shell/ShellFolders.h"
#include "shell/ShellHelpers.h"
#include "shell/ui/CCorvaleAD.h"
#include "shell/ui/CCorvaleAccount.h"
#include "shell/ui/CCorvaleLogin.h"

namespace tavro {

namespace {

void FillFields(ServiceLoginFields *fields, const std::u16string &token, const std::u16string &loginId,
                const std::u16string &nickname, int32_t cash) {
    fields->token = token;
    fields->loginId = loginId;
    fields->nickname = nickname;
    fields->values[0] = cash;
}

}  // namespace

ProgramServiceWindows::ProgramServiceWindows(ServiceAddresses addresses) : addresses_(std::move(addresses)) {}

bool ProgramServiceWindows::AutoLogin(ServiceLoginFields *fields) {
    std::u16string token = LoadServiceToken(), nickname, loginId;
    int32_t cash = 0;
    if (token.empty() || !ServiceAutoLogin(&token, &nickname, &loginId, &cash)) return false;
    FillFields(fields, token, loginId, nickname, cash);
    return true;
}

bool ProgramServiceWindows::ShowLoginDialog(ServiceLoginFields *fields) {
    CCorvaleLogin dialog(parent_);
    if (dialog.exec() != QDialog::Accepted) return false;
    const ServiceUserInfo &user = dialog.user();
    // The cash balance's low 32 bits, as the frame keeps it.
    FillFields(fields, user.token, user.loginId, user.nickname, int32_t(uint32_t(uint64_t(user.cashBalance))));
    return true;
}

void ProgramServiceWindows::ShowAccountPopup(const ServiceLoginFields &fields, ServiceScreenRect button,
                                             std::function<void()> loggedOut, std::function<void()> closed) {
    // It deletes itself when it closes.
    auto *popup = new CCorvaleAccount(fields, button, std::move(loggedOut), std::move(closed), parent_);
    popup->show();
    popup->arrow()->show();
}

bool ProgramServiceWindows::ShowAdvertisement(std::function<void()> done) {
    if (addresses_.adList.empty()) return false;
    // One at a time: a shown one goes first.
    if (advertisement_) advertisement_->close();
    advertisement_ = new CCorvaleAD(addresses_.adList, std::move(done), parent_);
    return true;
}

int ProgramServiceWindows::AdvertisementIntervalMs() const { return CCorvaleAD::PauseMs(); }

std::unique_ptr<ProgramServiceWindows> InstallProgramServiceWindows(const ServiceAddresses &addresses) {
    SetServiceIdentity({"TavroReader", kProfileName, ReadMachineGuid()});
    const bool configured = !addresses.service.empty() && SetServiceBaseAddress(plat::Utf8ToUtf16(addresses.service));
    // Without a service (or with one that is not https) nothing is asked.
    if (!configured) return nullptr;
    auto windows = std::make_unique<ProgramServiceWindows>(addresses);
    SetContentServiceWindows(windows.get());
    return windows;
}

}  // namespace tavro
