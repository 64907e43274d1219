#include "shell/PasswordPrompt.h"

#include <mutex>

#include "base/Utf16.h"
#include "core/PasswordPrompt.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"
#include "ui/core/UiThread.h"

namespace tavro {
namespace {

// The remembered password belongs to opens on the user-interface thread;
// the lock covers the runner, never a running dialog.
std::mutex gPromptLock;
UiThreadRunner gRunner;
RememberedPassword *gRemembered = nullptr;

bool RunDialog(const std::u16string &fileName, std::u16string *password) {
    plat::Prompt *prompt = plat::services().prompt;
    if (!prompt) return false;
    plat::DialogFields fields{{kPasswordFileField, plat::Utf16ToUtf8(fileName)}};
    if (prompt->runDialog(kPasswordDialog, fields) != plat::Answer::Ok) return false;
    *password = plat::Utf8ToUtf16(fields[kPasswordField]);
    return true;
}

bool Hook(void *, const std::u16string &fileName, std::u16string *password) {
    if (plat::IsUiThread()) return AskPassword(gRemembered, fileName, password);
    UiThreadRunner runner;
    {
        std::lock_guard<std::mutex> hold(gPromptLock);
        runner = gRunner;
    }
    bool ok = false;
    if (runner) runner([&] { ok = RunDialog(fileName, password); });
    return ok;
}

}  // namespace

bool AskPassword(RememberedPassword *remembered, const std::u16string &fileName, std::u16string *password) {
    if (remembered && remembered->replay_) {
        remembered->replay_ = false;
        *password = remembered->password_;
        return true;
    }
    const bool ok = RunDialog(fileName, password);
    if (ok && remembered) {
        remembered->password_ = *password;
        remembered->typed_ = true;
    }
    return ok;
}

void InstallPasswordPrompt(UiThreadRunner runner) {
    {
        std::lock_guard<std::mutex> hold(gPromptLock);
        gRunner = std::move(runner);
    }
    SetPasswordPromptHook(&Hook, nullptr);
}

void RemovePasswordPrompt() {
    SetPasswordPromptHook(nullptr, nullptr);
    std::lock_guard<std::mutex> hold(gPromptLock);
    gRunner = nullptr;
}

RememberedPassword::RememberedPassword() : previous_(gRemembered) { gRemembered = this; }

RememberedPassword::~RememberedPassword() { gRemembered = previous_; }

}  // namespace tavro
