#include "shell/SampleCatalog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "base/ReplacedFile.h"
#include "base/Utf16.h"
#include "http/Request.h"
#include "shell/ShellFolders.h"
#include "ui/core/IniFile.h"

namespace tavro {
namespace {

// The longest values the catalogue's readers take, in bytes.
constexpr size_t kMaxTypeChars = 259;
constexpr size_t kMaxEntryChars = 99;
constexpr size_t kMaxUrlChars = 2047;
// What a sample may weigh (the largest document the program opens).
constexpr int64_t kMaxSampleBytes = int64_t(2) << 30;
constexpr const char *kCategorySection = "CATEGORY";

std::string Read(const CIniFile &ini, const std::string &section, const char *key, size_t most) {
    return ini.GetString(section, key, "").substr(0, most);
}

bool Exists(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A name that stays inside the folder: no '/', not "." or "..".
bool IsPlainFileName(const std::string &name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// category: nullptr lists all.
std::vector<SampleEntry> List(const std::string &folder, const std::string *category) {
    const CIniFile ini(folder + "/" + kSampleCatalogName);
    std::vector<SampleEntry> out;
    for (const std::string &name : ini.GetSectionNames()) {
        if (!IsPlainFileName(name)) continue;
        const std::string thumb = Read(ini, name, "THUMBNM", kMaxEntryChars);
        const std::string title = Read(ini, name, "TITLENM", kMaxEntryChars);
        if (ini.GetInt(name, "FILESIZE", -1) == 0) continue;
        if (category) {
            if (Read(ini, name, "CATEGORY", kMaxEntryChars) != *category) continue;
        } else if (name == kCategorySection || thumb.empty() || title.empty()) {
            continue;
        }
        // The thumbnail too lies in the folder.
        if (!IsPlainFileName(thumb) || !Exists(folder + "/" + thumb)) continue;
        out.push_back({name, folder + "/" + thumb, title});
    }
    return out;
}

bool CopyFileTo(const std::string &from, const std::string &to) {
    FILE *in = fopen(from.c_str(), "rb");
    if (!in) return false;
    plat::ReplacedFile out;
    FILE *f = out.Open(to.c_str());
    bool ok = f != nullptr;
    char buffer[65536];
    for (size_t n; ok && (n = fread(buffer, 1, sizeof buffer, in)) > 0;) ok = fwrite(buffer, 1, n, f) == n;
    ok = ok && !ferror(in);
    fclose(in);
    if (!ok) {
        out.Discard();
        return false;
    }
    return out.Commit();
}

struct DownloadState {
    const std::function<bool(int64_t, int64_t)> *progress;
    int64_t expected;
};

int32_t OnProgress(void *user, int64_t done, int64_t total) {
    auto *state = static_cast<DownloadState *>(user);
    // Without a Content-Length the catalogue's size stands in.
    return (*state->progress)(done, total > 0 ? total : state->expected) ? 1 : 0;
}

}  // namespace

std::string SamplesFolder() { return GetAppResourceFolder(GetProgramFolder()) + "/Samples"; }

std::vector<SampleEntry> ListAllSamples(const std::string &folder) { return List(folder, nullptr); }

std::vector<SampleEntry> ListCategorySamples(const std::string &folder, const std::string &category) {
    return List(folder, &category);
}

std::vector<std::string> SampleCategoryButtons(const std::string &folder) {
    const CIniFile ini(folder + "/" + kSampleCatalogName);
    const std::string type = Read(ini, kCategorySection, "TYPE", kMaxTypeChars);
    std::vector<std::string> buttons;
    size_t at = 0;
    for (int i = 0; i < 2; ++i) {
        if (at > type.size()) {
            buttons.emplace_back();
            continue;
        }
        const size_t bar = std::min(type.find('|', at), type.size());
        buttons.push_back(type.substr(at, bar - at));
        at = bar + 1;
    }
    return buttons;
}

bool IsSampleLocal(const std::string &folder, const std::string &name) {
    return IsPlainFileName(name) && Exists(folder + "/" + name);
}

std::string CopySampleToWorkFolder(const std::string &samplePath, const std::string &workFolder) {
    if (workFolder.empty()) return {};
    std::string stem = samplePath.substr(samplePath.find_last_of('/') + 1);
    if (const size_t dot = stem.find_last_of('.'); dot != std::string::npos && dot > 0) stem.resize(dot);
    std::string target = workFolder + "/" + stem + ".pdf";
    // Copies opened earlier stay as they are; the numbers are bounded by
    // the folder's own files.
    for (int n = 1; Exists(target) && n < 100000; ++n)
        target = workFolder + "/" + stem + " (" + std::to_string(n) + ").pdf";
    return CopyFileTo(samplePath, target) ? target : std::string();
}

void SeedSamplesFolder(const std::string &shipped, const std::string &folder) {
    if (shipped.empty() || !MakeFolders(folder, 0700)) return;
    const std::string catalogue = folder + "/" + kSampleCatalogName;
    if (!Exists(catalogue) && !CopyFileTo(shipped + "/" + kSampleCatalogName, catalogue)) return;
    const CIniFile ini(shipped + "/" + kSampleCatalogName);
    for (const std::string &name : ini.GetSectionNames()) {
        for (const std::string &file : {name, Read(ini, name, "THUMBNM", kMaxEntryChars)})
            if (IsPlainFileName(file) && Exists(shipped + "/" + file) && !Exists(folder + "/" + file))
                CopyFileTo(shipped + "/" + file, folder + "/" + file);
    }
}

void SampleDownloadCancel::Cancel() {
    std::lock_guard<std::mutex> hold(lock_);
    cancelled_ = true;
    if (request_) request_->Cancel();
}

bool SampleDownloadCancel::cancelled() const {
    std::lock_guard<std::mutex> hold(lock_);
    return cancelled_;
}

bool DownloadSample(const std::string &folder, const std::string &name,
                    const std::function<bool(int64_t done, int64_t expected)> &progress, SampleDownloadCancel *cancel) {
    if (!IsPlainFileName(name)) return false;
    const CIniFile ini(folder + "/" + kSampleCatalogName);
    const std::string url = Read(ini, name, "FILEURL", kMaxUrlChars);
    // Samples come over https only.
    if (url.rfind("https://", 0) != 0) return false;
    DownloadState state{&progress, std::max(0, ini.GetInt(name, "FILESIZE", 0))};
    WebRequest request;
    request.progress = OnProgress;
    request.userData = &state;
    request.maxFileBytes = kMaxSampleBytes;
    if (cancel) {
        std::lock_guard<std::mutex> hold(cancel->lock_);
        if (cancel->cancelled_) return false;
        cancel->request_ = &request;
    }
    int32_t result = -1;
    if (request.OpenUrl(plat::Utf8ToUtf16(url)) >= 1 && request.SendRequest(nullptr, 0, nullptr, 0) >= 0 &&
        request.QueryStatus() == 1)
        result = request.ReadToFile(plat::Utf8ToUtf16(folder + "/" + name));
    request.CloseRequest();
    request.Close();
    if (cancel) {
        std::lock_guard<std::mutex> hold(cancel->lock_);
        cancel->request_ = nullptr;
        if (cancel->cancelled_) {
            // A file that landed as the cancel came is not kept.
            if (result > 0) unlink((folder + "/" + name).c_str());
            return false;
        }
    }
    return result > 0;
}

}  // namespace tavro
