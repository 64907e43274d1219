#pragma once
// The content service's protocol: requests with their parameters, the XML
// answers read into one user record, the saved token and the service's
// language and base address. The log-in state itself lives in the main
// frame; the token is kept in the profile file, which only its user can read.
#include <cstdint>
#include <string>

class Request;

struct ServiceUserInfo {
    int32_t resultCode = 255;
    std::u16string loginId, token, nickname, picturePath, uploadKey;
    int64_t usedSize = 0, cloudSize = 0, cashBalance = 0;
};

// Who the program is, as the token's key and the profile paths need it;
// set once at start.
struct ServiceIdentity {
    std::string appName = "TavroReader";      // the key's first part, lower-cased
    std::string profileName = "TavroReader";  // SOFTWARE\VESTRAL\<name>\...
    std::string machineGuid;                  // the key's second part
};
void SetServiceIdentity(const ServiceIdentity &identity);

// The service's base address: https only, no trailing '/'. Empty (the
// default) until the program configures one; every request is then refused.
bool SetServiceBaseAddress(const std::u16string &address);
std::u16string GetServiceBaseAddress();
void SetServiceLanguage(const std::u16string &code);

void ServiceGet(Request &request, const std::u16string &url);
bool ParseServiceResponse(const std::string &text, ServiceUserInfo *info);
bool ServiceLogin(const std::u16string &url, ServiceUserInfo *info);
// The log-in URL for an ID and password as typed ("Keep Login" for autoLogin).
std::u16string ServiceLoginUrl(const std::string &loginId, const std::string &password, bool autoLogin);
bool ServiceAutoLogin(std::u16string *token, std::u16string *nickname, std::u16string *loginId, int32_t *cashBalance);
bool ServiceLogout(const std::u16string &token);
std::u16string GetServiceTicket(const std::u16string &token);
bool OpenServiceAccountPage(const std::u16string &token);
bool OpenServiceChargePage(const std::u16string &token);
bool OpenServiceLostPasswordPage();
bool OpenServiceSignUpPage();
void SaveServiceToken(const std::string &token);
std::u16string LoadServiceToken();
// Writes "LoginFlag"/"Flag" = 1 after a log-in from the dialog.
void MarkServiceLogin();
std::u16string Utf8ToString(const char *utf8);
