#pragma once
// The content service's windows as the main frame uses them: the log-in
// dialog, the account pop-up under the log-in button and the
// advertisement pop-up. The program installs its own when a service is
// configured; without one the log-in button and the advertisement cycle
// do nothing.
#include <cstdint>
#include <functional>
#include <string>

namespace tavro {

// What the frame keeps of a log-in (empty token: logged out).
struct ServiceLoginFields {
    std::u16string token, loginId, nickname;
    int32_t values[3] = {0, 0, 0};  // cash balance and the two other user values
};

// A screen rectangle, right and bottom just outside.
struct ServiceScreenRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

class ContentServiceWindows {
public:
    virtual ~ContentServiceWindows() = default;
    // The saved token's log-in at start; true fills the fields.
    virtual bool AutoLogin(ServiceLoginFields *fields) = 0;
    // The modal log-in dialog; true after a log-in, with the fields filled.
    virtual bool ShowLoginDialog(ServiceLoginFields *fields) = 0;
    // The modeless account pop-up below the button; loggedOut runs after a
    // confirmed log-out, closed when the pop-up goes.
    virtual void ShowAccountPopup(const ServiceLoginFields &fields, ServiceScreenRect button,
                                  std::function<void()> loggedOut, std::function<void()> closed) = 0;
    // A new advertisement pop-up (any shown one is closed first); done runs
    // when it closes or its time ends. False when there is none to show.
    virtual bool ShowAdvertisement(std::function<void()> done) = 0;
    // The pause between advertisements.
    virtual int AdvertisementIntervalMs() const { return kDefaultAdvertisementIntervalMs; }

    static constexpr int kDefaultAdvertisementIntervalMs = 1200000;
};

// The installed windows (not owned), or null.
void SetContentServiceWindows(ContentServiceWindows *windows);
ContentServiceWindows *GetContentServiceWindows();

}  // namespace tavro
