#include "content/ContentService.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "base/Malloced.h"
#include "base/Utf16.h"
#include "crypto/CryptoUtil.h"
#include "crypto/StringCrypto.h"
#include "http/HttpText.h"
#include "http/Request.h"
#include "ui/core/Launcher.h"
#include "ui/core/Profile.h"
#include "ui/core/Services.h"
#include "xml/XMLDoc.h"

using plat::Utf16ToUtf8;
using plat::Utf8ToUtf16;

namespace {

constexpr char kLoginPath[] = "%s/login/loginConfirm?loginId=%s&loginPw=%s&reqProgram=%s=&autoLoginYn=%s";
constexpr char kProgramName[] = "TavroEDitor";
constexpr char16_t kAckPrefix[] = u"ACK,1,";
constexpr int32_t kServiceKeyBytes = 16;
constexpr int32_t kHttpsPort = 443;

std::mutex stateLock;
ServiceIdentity identity;
std::u16string baseAddress;
std::u16string language;

std::u16string Base() {
    std::lock_guard<std::mutex> hold(stateLock);
    return baseAddress;
}

ServiceIdentity Identity() {
    std::lock_guard<std::mutex> hold(stateLock);
    return identity;
}

// "&lang=" (or "?lang=") and the code, when there is one.
std::u16string LanguageSuffix(const char16_t *separator) {
    std::lock_guard<std::mutex> hold(stateLock);
    return language.empty() ? std::u16string() : separator + std::u16string(u"lang=") + language;
}

std::string SettingsKey() { return plat::SettingsKeyPath(Identity().profileName); }

// Base64 of the text as one line: a line break would end the request line.
std::string Base64OneLine(const std::string &text) {
    std::string encoded = Base64EncodeString(text.c_str());
    std::erase_if(encoded, [](char c) { return c == '\n' || c == '\r'; });
    return encoded;
}

void TokenKey(uint8_t key[kServiceKeyBytes]) {
    ServiceIdentity who = Identity();
    std::string secret = who.appName;
    for (char &c : secret) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    secret += who.machineGuid;
    EncDeriveKey(reinterpret_cast<const uint8_t *>(secret.data()), static_cast<int32_t>(secret.size()), key);
}

std::string ElementText(const plat::XmlDocument &document, const char *path, bool *found) {
    xmlNodePtr node = tavro::SelectElement(document, path);
    *found = node != nullptr;
    return node ? plat::NodeText(node) : std::string();
}

bool OpenPage(const std::u16string &url) {
    plat::Launcher *launcher = plat::services().launcher;
    return launcher && launcher->open(Utf16ToUtf8(url), std::string());
}

std::u16string TicketPage(const char16_t *path, const std::u16string &token) {
    std::u16string ticket = GetServiceTicket(token);
    return Base() + path + u"?ticket=" + ticket + LanguageSuffix(u"&");
}

}  // namespace

void SetServiceIdentity(const ServiceIdentity &who) {
    std::lock_guard<std::mutex> hold(stateLock);
    identity = who;
}

bool SetServiceBaseAddress(const std::u16string &address) {
    // Credentials travel in the query, so only a secure address may get them.
    if (!address.empty() && !tavro::StartsWithNoCase(address, u"https://")) return false;
    std::u16string trimmed = address;
    while (!trimmed.empty() && trimmed.back() == u'/') trimmed.pop_back();
    std::lock_guard<std::mutex> hold(stateLock);
    baseAddress = trimmed;
    return true;
}

std::u16string GetServiceBaseAddress() { return Base(); }

void SetServiceLanguage(const std::u16string &code) {
    std::u16string lower = code;
    for (char16_t &c : lower)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    std::lock_guard<std::mutex> hold(stateLock);
    language = lower;
}

void ServiceGet(Request &request, const std::u16string &url) {
    std::u16string scheme, server, object;
    if (!SplitUrl(url, &scheme, &server, &object) || !tavro::EqualsNoCase(scheme, u"https")) {
        request.SetError(kRequestInvalidUrl, u"ERROR: Invalid URL(" + url + u")");
        return;
    }
    int32_t port = 0;
    tavro::SplitHostPort(&server, &port);
    if (port == 0) port = kHttpsPort;
    if (request.Connect(server, port) >= 1 && request.OpenRequest(object.c_str(), true, true) >= 1) {
        if (request.SendRequest(nullptr, 0, nullptr, 0) >= 0) request.ReadResponseText();
        request.CloseRequest();
    }
    request.Close();
}

bool ParseServiceResponse(const std::string &text, ServiceUserInfo *info) {
    CXMLDoc xml;
    plat::XmlDocumentRef document = xml.LoadEncodedString(text);
    if (!document) return false;
    bool found = false;
    std::string result = ElementText(*document, "result/resultStr", &found);
    if (found) {
        if (result.find("ACK") != std::string::npos) {
            info->resultCode = 0;
        } else {
            size_t digits = result.find_first_not_of("DNY,ER");
            long long number = digits == std::string::npos ? 0 : std::atoll(result.c_str() + digits);
            if (number != 0) info->resultCode = static_cast<int32_t>(number);
        }
    }
    auto text16 = [&](const char *path, std::u16string *field) {
        bool present = false;
        std::string value = ElementText(*document, path, &present);
        if (present) *field = Utf8ToUtf16(value);
        return present;
    };
    auto number = [&](const char *path, int64_t *field) {
        bool present = false;
        std::string value = ElementText(*document, path, &present);
        if (present) *field = std::atoll(value.c_str());
    };
    bool userToken = text16("result/userInfo/token", &info->token);
    text16("result/userInfo/loginId", &info->loginId);
    text16("result/userInfo/nickname", &info->nickname);
    text16("result/userInfo/imgPath", &info->picturePath);
    text16("result/uploadInfo/key", &info->uploadKey);
    number("result/userInfo/usedSize", &info->usedSize);
    number("result/cloudInfo/usedSize", &info->usedSize);
    number("result/userInfo/cloudSize", &info->cloudSize);
    number("result/cloudInfo/cloudSize", &info->cloudSize);
    if (!userToken) text16("result/uploadInfo/token", &info->token);
    number("result/userInfo/cashBalance", &info->cashBalance);
    return info->resultCode == 0;
}

bool ServiceLogin(const std::u16string &url, ServiceUserInfo *info) {
    WebRequest request;
    ServiceGet(request, url);
    return request.statusCode == 200 && ParseServiceResponse(request.responseText, info);
}

std::u16string ServiceLoginUrl(const std::string &loginId, const std::string &password, bool autoLogin) {
    std::string base = Utf16ToUtf8(Base());
    std::string id = Base64OneLine(loginId), pw = Base64OneLine(password), program = Base64OneLine(kProgramName);
    std::vector<char> url(std::strlen(kLoginPath) + base.size() + id.size() + pw.size() + program.size() + 2);
    std::snprintf(url.data(), url.size(), kLoginPath, base.c_str(), id.c_str(), pw.c_str(), program.c_str(),
                  autoLogin ? "Y" : "");
    return Utf8ToUtf16(url.data()) + LanguageSuffix(u"&");
}

bool ServiceAutoLogin(std::u16string *token, std::u16string *nickname, std::u16string *loginId, int32_t *cashBalance) {
    ServiceUserInfo info;
    std::u16string url = Base() + u"/login/autoConfirm?token=" + *token + LanguageSuffix(u"&");
    if (!ServiceLogin(url, &info)) return false;
    *token = info.token;
    *nickname = info.nickname;
    *loginId = info.loginId;
    *cashBalance = static_cast<int32_t>(static_cast<uint32_t>(info.cashBalance));
    return true;
}

bool ServiceLogout(const std::u16string &token) {
    WebRequest request;
    ServiceGet(request, Base() + u"/login/logout?token=" + token);
    ServiceUserInfo info;
    bool confirmed = request.statusCode == 200 && ParseServiceResponse(request.responseText, &info);
    // Logged out here whatever the service says: the token is not kept.
    SaveServiceToken(std::string());
    return confirmed;
}

std::u16string GetServiceTicket(const std::u16string &token) {
    WebRequest request;
    ServiceGet(request, Base() + u"/mypage/gettempticket?token=" + token);
    if (request.statusCode != 200) return std::u16string();
    std::u16string answer = Utf8ToUtf16(request.responseText);
    if (answer.rfind(kAckPrefix, 0) != 0) return std::u16string();
    return Utf8ToUtf16(tavro::TrimSpace(Utf16ToUtf8(answer.substr(std::char_traits<char16_t>::length(kAckPrefix)))));
}

bool OpenServiceAccountPage(const std::u16string &token) { return OpenPage(TicketPage(u"/mypage/info", token)); }

bool OpenServiceChargePage(const std::u16string &token) { return OpenPage(TicketPage(u"/cash/charge", token)); }

bool OpenServiceLostPasswordPage() {
    return OpenPage(Base() + u"/tavroeditor/main/customer/lostPassword" + LanguageSuffix(u"?"));
}

bool OpenServiceSignUpPage() {
    return OpenPage(Base() + u"/tavroeditor/main/customer/memberJoin" + LanguageSuffix(u"?"));
}

void SaveServiceToken(const std::string &token) {
    plat::Profile *profile = plat::services().profile;
    if (!profile) return;
    std::string stored;
    if (!token.empty()) {
        uint8_t key[kServiceKeyBytes];
        TokenKey(key);
        int32_t length = 0;
        plat::Malloced<uint8_t> sealed(EncAes128Encrypt(key, reinterpret_cast<const uint8_t *>(token.data()),
                                                        static_cast<int32_t>(token.size()), &length));
        if (!sealed || length <= 0) return;
        plat::Malloced<char> hex(EncBytesToHex(sealed.get(), length));
        if (hex) stored = hex.get();
    }
    profile->write(SettingsKey(), "cvlToken", plat::ProfileValue::String(stored));
}

std::u16string LoadServiceToken() {
    plat::Profile *profile = plat::services().profile;
    std::string stored;
    if (!profile || !plat::ReadString(*profile, SettingsKey(), "cvlToken", &stored) || stored.empty())
        return std::u16string();
    int32_t length = 0;
    plat::Malloced<uint8_t> sealed(EncHexToBytes(stored.c_str(), &length));
    if (!sealed || length <= 0) return std::u16string();
    uint8_t key[kServiceKeyBytes];
    TokenKey(key);
    int32_t plainLength = 0;
    plat::Malloced<uint8_t> plain(EncAes128Decrypt(key, sealed.get(), length, &plainLength));
    if (!plain || plainLength < 1) return std::u16string();
    return Utf8ToUtf16(std::string(reinterpret_cast<const char *>(plain.get()), static_cast<size_t>(plainLength)));
}

void MarkServiceLogin() {
    plat::Profile *profile = plat::services().profile;
    if (!profile) return;
    std::string key = std::string(plat::kVendorKey) + "\\" + Identity().profileName + "\\LoginFlag";
    profile->write(key, "Flag", plat::ProfileValue::Dword(1));
}

std::u16string Utf8ToString(const char *utf8) { return utf8 ? Utf8ToUtf16(utf8) : std::u16string(); }
