#pragma once
// Skins for the shell's tests, made on the spot: a private data folder for
// the skin folder, pictures named by their content key, small BMP files
// and skin INI text.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "crypto/CryptoUtil.h"
#include "shell/ShellFolders.h"
#include "shell/SkinConfig.h"
#include "support/TempDir.h"

namespace tavro::test {

// XDG_DATA_HOME inside a temporary folder for one test; the current skin
// file goes back to its default on both ends.
class ScopedSkinHome {
public:
    ScopedSkinHome() {
        const char *old = getenv("XDG_DATA_HOME");
        hadOld_ = old != nullptr;
        if (old) old_ = old;
        setenv("XDG_DATA_HOME", dir_.file("data").c_str(), 1);
        tavro::ResetShellFolderCaches();
        tavro::ResetSkinFile();
    }
    ~ScopedSkinHome() {
        if (hadOld_)
            setenv("XDG_DATA_HOME", old_.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        tavro::ResetShellFolderCaches();
        tavro::ResetSkinFile();
    }
    ScopedSkinHome(const ScopedSkinHome &) = delete;
    ScopedSkinHome &operator=(const ScopedSkinHome &) = delete;

    const TempDir &dir() const { return dir_; }
    // The skin folder (made).
    std::string skinFolder() const { return GetSkinFolder(); }
    // Writes a file straight into the skin folder.
    std::string writeSkinFile(const std::string &name, const std::string &bytes) const {
        const std::string path = skinFolder() + "/" + name;
        WriteFileBytes(path, bytes);
        return path;
    }

private:
    TempDir dir_;
    std::string old_;
    bool hadOld_ = false;
};

// The upper-case content key a skin picture's name must carry.
inline std::string SkinDigest(const std::string &bytes) {
    uint8_t key[16];
    EncDeriveKey(reinterpret_cast<const uint8_t *>(bytes.data()), static_cast<int32_t>(bytes.size()), key);
    std::unique_ptr<char, decltype(&std::free)> hex(EncBytesToHex(key, 16), &std::free);
    return hex.get();
}

// "<key>.<extension>" for the bytes.
inline std::string DigestName(const std::string &bytes, const std::string &extension = "bmp") {
    return SkinDigest(bytes) + "." + extension;
}

// A 24-bit BMP file of width x height pixels, colour(x, y) as 0xRRGGBB.
template <typename ColorAt>
std::string MakeBmp(int width, int height, ColorAt colorAt) {
    const int rowBytes = (width * 3 + 3) & ~3;
    const uint32_t dataSize = static_cast<uint32_t>(rowBytes * height);
    std::string out;
    auto put16 = [&](uint32_t v) { out += char(v & 0xFF), out += char((v >> 8) & 0xFF); };
    auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
    out += "BM";
    put32(54 + dataSize), put32(0), put32(54);
    put32(40), put32(static_cast<uint32_t>(width)), put32(static_cast<uint32_t>(height));
    put16(1), put16(24), put32(0), put32(dataSize), put32(2835), put32(2835), put32(0), put32(0);
    for (int y = height - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            const uint32_t c = colorAt(x, y);
            row += char(c & 0xFF), row += char((c >> 8) & 0xFF), row += char((c >> 16) & 0xFF);
        }
        row.resize(static_cast<size_t>(rowBytes), '\0');
        out += row;
    }
    return out;
}

inline std::string SolidBmp(int width, int height, uint32_t rgb) {
    return MakeBmp(width, height, [rgb](int, int) { return rgb; });
}

}  // namespace tavro::test
