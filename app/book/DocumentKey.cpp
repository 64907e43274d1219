#include "book/DocumentKey.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cwctype>
#include <functional>
#include <thread>

#include "base/Utf16.h"
#include "book/EngineStartup.h"
#include "crypto/CryptoUtil.h"

namespace tavro {

namespace {

// The key text is cut to this many UTF-16 units before hashing.
constexpr size_t kMaxKeyTextUnits = 1000;
constexpr mode_t kPrivateFolderMode = 0700;

std::string Md5Hex(const std::u16string &text) {
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t c : text) {  // UTF-16LE
        bytes.push_back(char(c & 0xFF));
        bytes.push_back(char(c >> 8));
    }
    EncMd5Context ctx{};
    ctx.state[0] = 0x67452301;
    ctx.state[1] = 0xefcdab89;
    ctx.state[2] = 0x98badcfe;
    ctx.state[3] = 0x10325476;
    EncMd5Update(&ctx, reinterpret_cast<const uint8_t *>(bytes.data()), int32_t(bytes.size()));
    uint8_t digest[kEncMd5Size];
    EncMd5Final(digest, &ctx);
    std::string hex;
    char two[3];
    for (uint8_t b : digest) {
        snprintf(two, sizeof two, "%02X", b);
        hex += two;
    }
    return hex;
}

}  // namespace

bool IsWebAddress(const std::string &text) {
    const auto startsWith = [&](const char *prefix) {
        size_t i = 0;
        for (; prefix[i]; ++i)
            if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

std::string MakeDocTempFolderIn(const std::string &parent, const std::string &key, unsigned serial) {
    if (parent.empty() || key.empty()) return {};
    const unsigned threadId = unsigned(std::hash<std::thread::id>()(std::this_thread::get_id()));
    char suffix[64];
    snprintf(suffix, sizeof suffix, "-%08X%08x-%u", unsigned(getpid()), threadId, serial);
    const std::string folder = parent + "/" + key + suffix;
    // mkdir never follows a link; an entry of that name that is not this
    // user's own directory is removed first (the parent is private).
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (mkdir(folder.c_str(), kPrivateFolderMode) == 0) return folder;
        if (errno != EEXIST) return {};
        struct stat st;
        if (lstat(folder.c_str(), &st) != 0) return {};
        if (S_ISDIR(st.st_mode) && st.st_uid == geteuid()) return folder;
        if (S_ISDIR(st.st_mode) || unlink(folder.c_str()) != 0) return {};
    }
    return {};
}

}  // namespace tavro

std::string MakeDocumentKey(const std::string &text) {
    std::u16string keyText = plat::Utf8ToUtf16(text);
    if (keyText.size() > tavro::kMaxKeyTextUnits) keyText.resize(tavro::kMaxKeyTextUnits);
    if (tavro::IsWebAddress(text)) {
        for (char16_t &c : keyText) c = char16_t(std::towupper(wint_t(c)));
    } else if (!text.empty()) {
        struct stat st;
        if (stat(text.c_str(), &st) == 0) {
            char time[32];
            snprintf(time, sizeof time, "-%ld", long(int32_t(uint32_t(st.st_mtime))));
            keyText += plat::Utf8ToUtf16(time);
        }
    }
    return tavro::Md5Hex(keyText);
}

std::string MakeDocTempFolder(const std::string &key, unsigned serial) {
    return tavro::MakeDocTempFolderIn(GetAppTempFolder(), key, serial);
}
