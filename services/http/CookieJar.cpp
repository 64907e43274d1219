#include <mutex>

#include "base/Utf16.h"
#include "http/HttpText.h"
#include "http/Request.h"

namespace {

// Cookie jar and session store: shared by the user-interface thread and
// workers, so every use takes the lock.
std::mutex jarLock;
std::map<std::u16string, std::u16string> &Jar() {
    static std::map<std::u16string, std::u16string> jar;
    return jar;
}

std::mutex sessionLock;
// Origin ("scheme://host[:port]") to the cookies set for it, in setting order.
std::map<std::string, std::vector<std::pair<std::string, std::string>>> &Session() {
    static std::map<std::string, std::vector<std::pair<std::string, std::string>>> session;
    return session;
}

std::string OriginOf(const std::string &url) {
    size_t scheme = url.find("://");
    if (scheme == std::string::npos) return url;
    size_t slash = url.find('/', scheme + 3);
    std::string origin = url.substr(0, slash);
    for (size_t i = 0; i < scheme; ++i)
        origin[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(origin[i])));
    return origin;
}

}  // namespace

int32_t UpdateCookieJar(const std::u16string &key, const std::u16string &cookies) {
    std::lock_guard<std::mutex> hold(jarLock);
    CookieMap map;
    auto found = Jar().find(key);
    if (found != Jar().end()) ParseCookies(found->second, &map);
    ParseCookies(cookies, &map);
    Jar()[key] = JoinCookies(map);
    return static_cast<int32_t>(map.size());
}

std::u16string CookieJarEntry(const std::u16string &key) {
    std::lock_guard<std::mutex> hold(jarLock);
    auto found = Jar().find(key);
    return found == Jar().end() ? std::u16string() : found->second;
}

void ClearCookieJar() {
    std::lock_guard<std::mutex> hold(jarLock);
    Jar().clear();
}

int32_t ParseCookies(const std::u16string &text, CookieMap *map) {
    int32_t added = 0;
    std::u16string rest = text;
    while (!rest.empty()) {
        std::u16string item, next;
        SplitAtDelimiter(rest, &item, &next, u";");
        rest = next;
        size_t begin = item.find_first_not_of(u' ');
        if (begin == std::u16string::npos) continue;
        item = item.substr(begin, item.find_last_not_of(u' ') - begin + 1);
        std::u16string name, value;
        SplitAtDelimiter(item, &name, &value, u"= ");
        if (name.empty()) continue;
        (*map)[name] = value;
        ++added;
    }
    return added;
}

std::u16string JoinCookies(const CookieMap &map) {
    std::u16string text;
    for (const auto &cookie : map) {
        if (tavro::EqualsNoCase(cookie.first, u"path")) continue;
        text += cookie.first + u"=" + cookie.second + u"; ";
    }
    size_t begin = text.find_first_not_of(u"; ");
    if (begin == std::u16string::npos) return std::u16string();
    text = text.substr(begin, text.find_last_not_of(u"; ") - begin + 1);
    return text + u"; path=/";
}

bool SplitUrl(const std::u16string &url, std::u16string *scheme, std::u16string *host, std::u16string *path) {
    size_t mark = url.find(u"://");
    if (mark == std::u16string::npos || mark < 1) return false;
    *scheme = url.substr(0, mark);
    std::u16string rest = url.substr(mark + 3);
    *host = rest;
    size_t slash = rest.find(u'/');
    if (slash == std::u16string::npos || slash < 1) return false;
    *host = rest.substr(0, slash);
    *path = rest.substr(slash);
    return true;
}

void SplitAtDelimiter(const std::u16string &text, std::u16string *head, std::u16string *tail,
                      const std::u16string &delimiters) {
    size_t at = text.find_first_of(delimiters);
    if (at == std::u16string::npos) {
        *head = text;
        tail->clear();
    } else {
        *head = text.substr(0, at);
        *tail = text.substr(at + 1);
    }
    size_t headEnd = head->find_last_not_of(delimiters);
    head->erase(headEnd == std::u16string::npos ? 0 : headEnd + 1);
    size_t tailBegin = tail->find_first_not_of(delimiters);
    tail->erase(0, tailBegin == std::u16string::npos ? tail->size() : tailBegin);
}

namespace tavro {

std::string SessionCookiesFor(const std::string &url) {
    std::lock_guard<std::mutex> hold(sessionLock);
    auto found = Session().find(OriginOf(url));
    if (found == Session().end()) return std::string();
    std::string text;
    for (const auto &cookie : found->second) {
        if (!text.empty()) text += "; ";
        text += cookie.first + "=" + cookie.second;
    }
    return text;
}

void SetSessionCookie(const std::string &url, const std::string &name, const std::string &value) {
    // Bytes that would end the Cookie header or a pair are not stored.
    if (name.empty() || name.find_first_of(";=\r\n") != std::string::npos ||
        value.find_first_of(";\r\n") != std::string::npos)
        return;
    std::lock_guard<std::mutex> hold(sessionLock);
    auto &cookies = Session()[OriginOf(url)];
    for (auto &cookie : cookies)
        if (cookie.first == name) {
            cookie.second = value;
            return;
        }
    cookies.emplace_back(name, value);
}

void ClearSessionCookies() {
    std::lock_guard<std::mutex> hold(sessionLock);
    Session().clear();
}

void SplitHostPort(std::u16string *host, int32_t *port) {
    size_t colon = host->find(u':');
    if (colon == std::u16string::npos || colon < 1) return;
    std::string digits = plat::Utf16ToUtf8(host->substr(colon + 1));
    *port = static_cast<int32_t>(std::strtol(digits.c_str(), nullptr, 10));
    host->erase(colon);
}

}  // namespace tavro
