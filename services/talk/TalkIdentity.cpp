// The own talker's file and this machine's identifiers, from Linux sources:
// the network interfaces under /sys/class/net, the root file system's
// identifier and the machine id.
#include <fcntl.h>
#include <net/if.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "base/Utf16.h"
#include "talk/Talk.h"
#include "xml/XMLDoc.h"

namespace {

constexpr size_t kMacLength = 6;
constexpr size_t kVolumeIdMax = 259;
const char *const kMySelfFile = "MySelf.xml";

std::string ReadLine(const std::string &path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// "aa:bb:cc:dd:ee:ff" to bytes; empty when it is not that.
std::vector<uint8_t> ParseMac(const std::string &text) {
    std::vector<uint8_t> out;
    unsigned v[kMacLength];
    if (std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 6) return out;
    for (unsigned b : v) out.push_back(uint8_t(b));
    return out;
}

std::string Upper(std::string s) {
    for (char &c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool MakeFolder(const std::string &path) {
    if (mkdir(path.c_str(), 0700) == 0) return true;
    struct stat st;
    return errno == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string DefaultMySelfPath() {
    const std::string folder = tavro::AnnotationFolder();
    return folder.empty() ? std::string() : folder + "/" + kMySelfFile;
}

}  // namespace

namespace tavro {

std::string AnnotationFolder() {
    std::string base;
    if (const char *xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
        base = xdg;
    } else if (const char *home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.config";
        if (!MakeFolder(base)) return std::string();
    } else {
        return std::string();
    }
    const std::string app = base + "/TavroReader";
    const std::string folder = app + "/Annotation";
    if (!MakeFolder(base) || !MakeFolder(app) || !MakeFolder(folder)) return std::string();
    return folder;
}

std::string JoinMacAddresses(const std::vector<std::vector<uint8_t>> &addresses) {
    std::string out;
    for (const auto &a : addresses) {
        if (a.size() != kMacLength) continue;
        char digits[13];
        std::snprintf(digits, sizeof digits, "%02X%02X%02X%02X%02X%02X", a[0], a[1], a[2], a[3], a[4], a[5]);
        if (out.find(digits) != std::string::npos) continue;
        if (!out.empty()) out += '|';
        out += digits;
    }
    return out;
}

void InitOwnTalker(CTalker *talker) {
    if (talker->LoadMySelf() <= 0) {
        const struct passwd *pw = getpwuid(getuid());
        talker->SetValue(u"nm", plat::Utf8ToUtf16(pw && pw->pw_name ? pw->pw_name : ""));
    }
    talker->macAddr = plat::Utf8ToUtf16(GetMacAddressList());
    talker->volumeId = plat::Utf8ToUtf16(GetSystemVolumeSerial());
}

}  // namespace tavro

std::string GetMacAddressList() {
    std::vector<std::vector<uint8_t>> addresses;
    struct if_nameindex *names = if_nameindex();
    if (!names) return std::string();
    for (struct if_nameindex *n = names; n->if_index != 0 && n->if_name; ++n) {
        const std::string dir = std::string("/sys/class/net/") + n->if_name;
        // ARPHRD_LOOPBACK is 772; an all-zero address belongs to no adapter.
        if (ReadLine(dir + "/type") == "772") continue;
        std::vector<uint8_t> mac = ParseMac(ReadLine(dir + "/address"));
        bool zero = true;
        for (uint8_t b : mac) zero = zero && b == 0;
        if (!mac.empty() && !zero) addresses.push_back(std::move(mac));
    }
    if_freenameindex(names);
    return tavro::JoinMacAddresses(addresses);
}

std::string GetSystemVolumeSerial() {
    struct statvfs vfs = {};
    const bool haveVfs = statvfs("/", &vfs) == 0;
    const unsigned serial = haveVfs ? unsigned(vfs.f_fsid & 0xffffffffu) : 0u;
    std::string id = ReadLine("/etc/machine-id");
    if (id.size() != 32) id = ReadLine("/var/lib/dbus/machine-id");
    char text[kVolumeIdMax + 1];
    if (id.size() == 32 && id.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
        std::snprintf(text, sizeof text, "%08X%s", serial, id.c_str());
    } else if (haveVfs) {
        std::snprintf(text, sizeof text, "%08X%08X%08X%08X", serial, unsigned(vfs.f_blocks), unsigned(vfs.f_bsize),
                      unsigned(vfs.f_frsize));
    } else {
        text[0] = 0;
    }
    return Upper(text);
}

int GetSystemVolumeIdText(char *buffer) {
    std::string id = GetSystemVolumeSerial();
    if (id.size() > kVolumeIdMax) id.resize(kVolumeIdMax);
    if (buffer) std::memcpy(buffer, id.c_str(), id.size() + 1);
    return int(id.size());
}

int CTalker::LoadMySelf(const std::u16string &path) {
    std::string file = plat::Utf16ToUtf8(path);
    if (file.empty()) {
        file = DefaultMySelfPath();
        if (file.empty() || access(file.c_str(), F_OK) != 0) return 0;
    }
    CXMLDoc doc;
    if (!doc.LoadFile(plat::Utf8ToUtf16(file))) return -1;
    xmlNodePtr root = doc.document()->root();
    if (plat::NodeName(root) != "talker") return 0;
    Load(root);
    return 1;
}

int CTalker::SaveMySelf(const std::u16string &path) const {
    std::string file = plat::Utf16ToUtf8(path);
    if (file.empty()) {
        file = DefaultMySelfPath();
        if (file.empty()) return 0;
    }
    CXMLDoc doc;
    if (!doc.CreateNew(kXmlDefaultEncoding)) return -1;
    if (!Save(doc.document()->raw(), nullptr)) return 1;
    // The file is made the user's own before anything is written to it.
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        fchmod(fd, 0600);
        close(fd);
        doc.SaveFile(plat::Utf8ToUtf16(file));
    }
    return 1;
}
