#include "view/media/MultimediaTrust.h"

#include <map>
#include <mutex>
#include <string>

#include "document/MediaAction.h"
#include "ui/core/Profile.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"
#include "view/media/MediaClipFiles.h"

namespace tavro {

const char kProtectDialogName[] = "CProtectDlg";
const char kProtectOnce[] = "1000";
const char kProtectAlways[] = "1001";

namespace {

// Trust states of a document (0, the state's default: not asked yet).
constexpr int kTrustRefused = 1;
constexpr int kTrustOnce = 2;
constexpr int kTrustAlways = 3;
// Value names longer than this are not the program's.
constexpr size_t kMaxValueName = 100;

struct TrustedDocs {
    std::mutex mutex;
    bool loaded = false;
    std::map<std::string, std::string> nameOfPath;
    std::map<std::string, std::string> pathOfName;
};

TrustedDocs &Docs() {
    static TrustedDocs docs;
    return docs;
}

void LoadOnce(TrustedDocs &docs) {
    if (docs.loaded) return;
    docs.loaded = true;
    plat::Profile *profile = plat::services().profile;
    if (!profile) return;
    const std::string key = TrustedMediaKey();
    for (const std::string &name : profile->valueNames(key)) {
        if (name.size() > kMaxValueName) continue;
        std::string path;
        plat::ReadString(*profile, key, name, &path);
        if (path.empty() || docs.nameOfPath.count(path)) continue;
        docs.nameOfPath[path] = name;
        docs.pathOfName[name] = path;
    }
}

void Remember(TrustedDocs &docs, const std::string &path) {
    size_t number = docs.pathOfName.size() + 1;
    while (docs.pathOfName.count(std::to_string(number))) ++number;
    const std::string name = std::to_string(number);
    docs.nameOfPath[path] = name;
    docs.pathOfName[name] = path;
    // A failed write leaves the document trusted for this process.
    if (plat::Profile *profile = plat::services().profile)
        profile->write(TrustedMediaKey(), name, plat::ProfileValue::String(path));
}

}  // namespace

std::string TrustedMediaKey() { return plat::ProfileKeyPath(plat::kReaderProfileName, "TrustedDocs\\MultiMedia"); }

void ForgetTrustedMediaDocuments() {
    TrustedDocs &docs = Docs();
    std::lock_guard<std::mutex> lock(docs.mutex);
    docs.loaded = false;
    docs.nameOfPath.clear();
    docs.pathOfName.clear();
}

bool RunProtectDialog(bool *always) {
    *always = false;
    plat::Prompt *prompt = plat::services().prompt;
    if (!prompt) return false;
    plat::DialogFields fields{{kProtectOnce, "1"}, {kProtectAlways, "0"}};
    if (prompt->runDialog(kProtectDialogName, fields) != plat::Answer::Ok) return false;
    *always = fields[kProtectAlways] == "1";
    return true;
}

bool MultimediaTrustCheck(MediaPlaySettings &s, plat::Window *) {
    // Images, packages and PDF play without asking; a zip of HTML goes to
    // the audio and video player and is asked like them.
    if (s.mediaType >= kMediaGif && s.mediaType <= kMediaPdf && s.mediaType != kMediaHtmlPackage) {
        s.trustState = kTrustAlways;
        return true;
    }
    if (s.trustState == kTrustRefused) return false;
    if (s.trustState == kTrustAlways) return true;
    TrustedDocs &docs = Docs();
    {
        std::lock_guard<std::mutex> lock(docs.mutex);
        if (!s.documentPath.empty()) {
            LoadOnce(docs);
            if (docs.nameOfPath.count(s.documentPath)) {
                s.trustState = kTrustAlways;
                return true;
            }
        }
    }
    bool always = false;
    if (!RunProtectDialog(&always)) {
        s.trustState = kTrustRefused;
        return false;
    }
    if (!always) {
        s.trustState = kTrustOnce;
        return true;
    }
    s.trustState = kTrustAlways;
    if (!s.documentPath.empty()) {
        std::lock_guard<std::mutex> lock(docs.mutex);
        Remember(docs, s.documentPath);
    }
    return true;
}

}  // namespace tavro
