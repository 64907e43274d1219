#include "shell/EventNotice.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <memory>
#include <vector>

#include "book/DocumentKey.h"
#include "shell/DeploymentAddresses.h"
#include "shell/ShellFolders.h"
#include "shell/ShellStrings.h"
#include "ui/core/HttpClient.h"
#include "ui/core/Launcher.h"
#include "ui/core/ModuleLoader.h"
#include "ui/core/Profile.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"

namespace tavro {

namespace {

constexpr long long kSecondsPerDay = 86400;
constexpr int kUpdateIntervalDays = 7;
constexpr int kUpdaterMode = 13;
constexpr int kUpdaterFileString = 893;
constexpr int kEventOpenQuestionString = 4290;
const char kUpdateFlagKey[] = "UpdateFlag";
const char kNoticeTitle[] = "Tavro Editor 3.0";

std::string FlagKey() { return plat::ProfileKeyPath(kProfileName, kUpdateFlagKey); }

std::string ReadFlag(const char *name) {
    std::string value;
    if (plat::Profile *profile = plat::services().profile) plat::ReadString(*profile, FlagKey(), name, &value);
    return value;
}

void WriteFlag(const char *name, const std::string &value) {
    if (plat::Profile *profile = plat::services().profile)
        profile->write(FlagKey(), name, plat::ProfileValue::String(value));
}

std::string Trim(const std::string &text, const char *chars) {
    const size_t first = text.find_first_not_of(chars);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(chars) - first + 1);
}

std::tm LocalTime(std::time_t now) {
    std::tm tm{};
    localtime_r(&now, &tm);
    return tm;
}

std::string Value(const std::map<std::string, std::string> &map, const char *key) {
    auto it = map.find(key);
    return it == map.end() ? std::string() : it->second;
}

// The text as UTF-8, bytes that are not replaced by U+FFFD.
std::string AsUtf8(const std::vector<uint8_t> &bytes) {
    std::string out;
    size_t i = 0;
    while (i < bytes.size()) {
        const uint8_t c = bytes[i];
        size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool valid =
            length > 0 && i + length <= bytes.size() && !(length == 2 && c < 0xC2) && !(length == 4 && c > 0xF4);
        for (size_t k = 1; valid && k < length; ++k) valid = (bytes[i + k] & 0xC0) == 0x80;
        if (valid && length == 3) {
            const uint32_t cp = uint32_t(c & 0x0F) << 12 | uint32_t(bytes[i + 1] & 0x3F) << 6;
            valid = cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF);
        }
        if (valid && length == 4) {
            const uint32_t cp = uint32_t(c & 0x07) << 18 | uint32_t(bytes[i + 1] & 0x3F) << 12;
            valid = cp >= 0x10000 && cp <= 0x10FFFF;
        }
        if (!valid) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        out.append(reinterpret_cast<const char *>(&bytes[i]), length);
        i += length;
    }
    return out;
}

}  // namespace

std::string ProgramPath() {
    std::string path(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    path.resize(n > 0 ? size_t(n) : 0);
    return path;
}

std::optional<LocalDate> ParseStoredDate(const std::string &text, char separator) {
    int y = 0, m = 0, d = 0, used = 0;
    const std::string format = std::string("%d") + separator + "%d" + separator + "%d%n";
    if (std::sscanf(text.c_str(), format.c_str(), &y, &m, &d, &used) != 3 || size_t(used) != text.size())
        return std::nullopt;
    if (y < 1900 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
    return LocalDate{y, m, d};
}

long long DaysSince(const LocalDate &date, std::time_t now) {
    std::tm tm{};
    tm.tm_year = date.year - 1900;
    tm.tm_mon = date.month - 1;
    tm.tm_mday = date.day;
    tm.tm_isdst = -1;
    const std::time_t midnight = std::mktime(&tm);
    return (static_cast<long long>(now) - static_cast<long long>(midnight)) / kSecondsPerDay;
}

std::string EventDateText(std::time_t now) {
    const std::tm tm = LocalTime(now);
    char text[32];
    std::snprintf(text, sizeof text, "%d.%02d.%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return text;
}

std::string UpdateDateText(std::time_t now) {
    const std::tm tm = LocalTime(now);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return text;
}

std::map<std::string, std::string> ParseEventPage(const std::string &text) {
    std::map<std::string, std::string> values;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = line.substr(0, eq);
        std::string value = line.substr(eq + 1);
        key = Trim(key.substr(0, key.find_last_not_of('=') + 1), " \t");
        const size_t first = value.find_first_not_of('=');
        value = Trim(first == std::string::npos ? std::string() : value.substr(first), " \t");
        if (key.empty() || value.empty()) continue;
        values[key] = value;
    }
    return values;
}

std::optional<EventNotice> DueEventNotice(const std::string &page, const std::string &storedEvent, std::time_t now) {
    const std::map<std::string, std::string> values = ParseEventPage(page);
    const std::string begin = Value(values, "Begin");
    const std::string end = Value(values, "End");
    const std::string day = Value(values, "PersonalDay");
    int personalDay = 0;
    if (std::sscanf(day.c_str(), "%d", &personalDay) != 1) personalDay = 0;
    if (const std::optional<LocalDate> last = ParseStoredDate(storedEvent, '.'))
        if (DaysSince(*last, now) < personalDay) return std::nullopt;
    EventNotice notice;
    notice.today = EventDateText(now);
    if (notice.today < begin || notice.today > end) return std::nullopt;
    notice.message = Value(values, "PersonalMessage");
    for (char &c : notice.message)
        if (c == '|') c = '\n';
    notice.url = Value(values, "PersonalUrl");
    return notice;
}

void EventNoticeThread(const std::string &address, std::time_t now,
                       const std::function<void(std::function<void()>)> &post,
                       const std::function<void(const EventNotice &)> &show) {
    // The page is fetched over TLS only: a forged page would put its text and
    // link in front of the user.
    if (address.compare(0, 8, "https://") != 0) return;
    plat::HttpClient *http = plat::services().http;
    if (!http) return;
    plat::HttpRequest request;
    request.url = address;
    request.maxBodyBytes = kMaxEventPageBytes;
    const plat::HttpResponse response = http->fetch(request);
    if (!response.ok() || response.body.size() > kMaxEventPageBytes) return;
    std::optional<EventNotice> notice = DueEventNotice(AsUtf8(response.body), ReadFlag("Event"), now);
    if (!notice) return;
    post([show, shown = *notice] { show(shown); });
}

void ShowEventNotice(const EventNotice &notice) {
    if (plat::Prompt *prompt = plat::services().prompt) {
        plat::MessageBoxRequest box;
        box.text = notice.message;
        box.caption = kNoticeTitle;
        box.buttons = plat::Buttons::Ok;
        box.icon = plat::Icon::Information;
        if (prompt->messageBox(box) == plat::Answer::Ok && IsWebAddress(notice.url))
            if (plat::Launcher *launcher = plat::services().launcher)
                launcher->open(
                    notice.url,
                    FormatShellString(ShellString(kEventOpenQuestionString, "Open %s in the browser?"), notice.url));
    }
    WriteFlag("Event", notice.today);
}

std::string UpdaterFileName() { return ShellString(kUpdaterFileString, "libTavroReaderUpdate.so"); }

namespace {

// The updater's answer; nothing when it could not be called.
std::optional<int> RunUpdater(const std::string &address, const std::string &programPath) {
    plat::ModuleLoader *loader = plat::services().modules;
    if (!loader) return std::nullopt;
    std::unique_ptr<plat::Module> updater = loader->load(UpdaterFileName());
    if (!updater) return std::nullopt;
    typedef int (*ModuleUpdateEx)(const char *address, const char *program, int mode);
    auto call = reinterpret_cast<ModuleUpdateEx>(updater->symbol("ModuleUpdateEx"));
    if (!call) return std::nullopt;
    return call(address.c_str(), programPath.c_str(), kUpdaterMode);
}

}  // namespace

int CallUpdaterModule(const std::string &address, const std::string &programPath) {
    return RunUpdater(address, programPath).value_or(0);
}

int UpdateCheckThread(int argument, std::time_t now) {
    if (argument == 0)
        if (const std::optional<LocalDate> last = ParseStoredDate(ReadFlag("Date"), '-'))
            if (DaysSince(*last, now) < kUpdateIntervalDays) return 0;
    std::string address = DeploymentAddress(DeployedAddress::UpdateInformation);
    if (address.empty()) address = "---";
    // Only a check that reached the updater counts for the weekly rule.
    if (RunUpdater(address, ProgramPath()) && argument == 0) WriteFlag("Date", UpdateDateText(now));
    return 0;
}

}  // namespace tavro
