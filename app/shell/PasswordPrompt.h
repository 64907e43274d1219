#pragma once
// The engine's password prompt in the program: the dialog kPasswordDialog
// of the installed plat::Prompt, always on the user-interface thread.
#include <functional>
#include <string>

namespace tavro {

// The dialog's name and the fields it reads and writes.
constexpr char kPasswordDialog[] = "CUserPasswdDlg";
constexpr char kPasswordFileField[] = "fileName";  // the document's full path, UTF-8
constexpr char kPasswordField[] = "password";      // what the user typed, UTF-8

// Runs a call on the user-interface thread and returns once it ran.
using UiThreadRunner = std::function<void(const std::function<void()> &call)>;

// Installs the prompt as the engine's; a prompt asked on another thread
// goes through runner (none: it counts as cancelled there).
void InstallPasswordPrompt(UiThreadRunner runner);
void RemovePasswordPrompt();

// While one lives (on the user-interface thread), the prompt remembers the last password the user typed,
// so that an open tried once to see whether it succeeds can be repeated
// without asking again: after replayNext() the next prompt answers with
// that password once, without showing the dialog.
class RememberedPassword {
public:
    RememberedPassword();
    ~RememberedPassword();
    RememberedPassword(const RememberedPassword &) = delete;
    RememberedPassword &operator=(const RememberedPassword &) = delete;

    bool typed() const { return typed_; }
    void replayNext() { replay_ = typed_; }

private:
    friend bool AskPassword(RememberedPassword *, const std::u16string &, std::u16string *);
    RememberedPassword *previous_;
    std::u16string password_;
    bool typed_ = false;
    bool replay_ = false;
};

}  // namespace tavro
