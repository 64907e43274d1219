#pragma once
// The skin configuration: the process-wide current skin file, the skin
// folder that holds it and every file it names, the check that guards every
// skin picture, and the download of a skin given by web address.
#include <memory>
#include <string>
#include <vector>

#include "shell/SkinGeometry.h"
#include "ui/core/IniFile.h"

// The current skin file's name inside the skin folder ("TavroReader.skn"
// until set).
std::string GetSkinFile();
// An http or https address (any case) is downloaded with DownloadSkin and
// becomes current when complete; any other value becomes the current skin
// file name unchanged.
void SetSkinFile(const std::string &value);

// "<data folder>/Skin", made with mode 0700; empty when it cannot be made.
std::string GetSkinFolder();
// The path of a plain name inside the skin folder; empty for a name that
// is not plain (see tavro::IsPlainSkinName) or without a folder.
std::string SkinFilePath(const std::string &name);

// The skin file of that name, or null for an empty or refused name or a
// file that does not exist.
std::unique_ptr<CIniFile> OpenSkinConfig(const std::string &name);

// 0 and the 32 upper-case hexadecimal characters of the file's content key
// in out (terminated); -1 when the file cannot be read (or is larger than a
// skin picture may be), -2 when it is empty.
int ComputeSkinFileDigest(const std::string &path, char out[33]);
// The skin picture check: the file's base name (cut at its last '.') is
// its content key in upper case.
bool IsDigestNamedFile(const std::string &path);

// URL of section HomePage when URLX (any case) is its key; otherwise empty.
std::string GetSkinHomePage();

// "command, x, y, width, height" with commas and/or blanks between; false
// unless all five are there.
bool ParseSkinButtonSpec(const std::string &text, std::string *command, tavro::SkinRect *rect);

// One GET of an http or https address through the installed HTTP client;
// the body reaches path (through a temporary file beside it) only when the
// whole answer came and is within the size limit.
bool DownloadToFile(const std::string &address, const std::string &path);
// The picture of that plain name in the skin folder: kept when it passes
// the check, else fetched from base + name and kept only when it does.
bool FetchSkinResource(const std::string &base, const std::string &name);
// Fetches the skin file at the address and every file it names; with
// makeCurrent its name becomes the current skin file once all are in.
bool DownloadSkin(const std::string &address, bool makeCurrent);

namespace tavro {

// What a skin may name: not empty, not "." or "..", and holding no '/',
// '\' or NUL, so that it stays a file of the skin folder.
bool IsPlainSkinName(const std::string &name);
// The sub-skin files a skin names, in fetching order (ExtraSubSkinList's
// keys, then the fixed ones); names that are not plain are left out.
std::vector<std::string> SubSkinFiles(const CIniFile &ini);
// True for an address starting with "http://" or "https://" in any case.
bool IsSkinAddress(const std::string &value);

// Skin files and pictures are small: an answer above this is refused.
constexpr size_t kMaxSkinDownloadBytes = size_t(16) << 20;
// Sub-skin lists nest at most this deep.
constexpr int kMaxSkinNesting = 8;

// Puts the current skin file name back to "TavroReader.skn" (tests).
void ResetSkinFile();

}  // namespace tavro
