// The engine configuration's font files: the standard 14 fonts, the
// program's font folders, the installed fonts and the default faces of the
// CJK character collections.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "content/EngineConfig.h"
#include "content/ResourceFiles.h"
#include "content/font/FontIdentify.h"
#include "content/font/SubstituteCache.h"
#include "content/font/SystemFontTable.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/EngineError.h"
#include "core/EngineFiles.h"
#include "core/PtrList.h"
#include "core/StrHash.h"
#include "core/WideText.h"

namespace {

struct StandardFontFiles {
    const char *name;
    const char *type1File;
    const char *trueTypeFile;  // null: none
    // The metric-compatible face of the system's base fonts that stands in
    // when neither file is in the program's folders.
    const char *installedType1;
};

const StandardFontFiles kStandardFontFiles[] = {
    {"Courier", "n022003l.pfb", "Courier Prime.ttf", "NimbusMonoPS-Regular"},
    {"Courier-Bold", "n022004l.pfb", "Courier Prime Bold.ttf", "NimbusMonoPS-Bold"},
    {"Courier-BoldOblique", "n022024l.pfb", "Courier Prime Bold Italic.ttf", "NimbusMonoPS-BoldItalic"},
    {"Courier-Oblique", "n022023l.pfb", "Courier Prime Italic.ttf", "NimbusMonoPS-Italic"},
    {"Helvetica", "n019003l.pfb", "arial.ttf", "NimbusSans-Regular"},
    {"Helvetica-Bold", "n019004l.pfb", "arialbd.ttf", "NimbusSans-Bold"},
    {"Helvetica-BoldOblique", "n019024l.pfb", "arialbi.ttf", "NimbusSans-BoldItalic"},
    {"Helvetica-Oblique", "n019023l.pfb", "ariali.ttf", "NimbusSans-Italic"},
    {"Symbol", "s050000l.pfb", nullptr, "StandardSymbolsPS"},
    {"Times-Bold", "n021004l.pfb", "timesbd.ttf", "NimbusRoman-Bold"},
    {"Times-BoldItalic", "n021024l.pfb", "timesbi.ttf", "NimbusRoman-BoldItalic"},
    {"Times-Italic", "n021023l.pfb", "timesi.ttf", "NimbusRoman-Italic"},
    {"Times-Roman", "n021003l.pfb", "times.ttf", "NimbusRoman-Regular"},
    {"ZapfDingbats", "d050000l.pfb", nullptr, "D050000L"},
};

const char *const kFontExtensions[] = {".pfa", ".pfb", ".ttf", ".ttc"};

struct CollectionDefaults {
    const char *collection;
    const char *const *candidates;  // null-terminated
    const char16_t *sample;
};

const char *const kKoreaCandidates[] = {"Gulim",
                                        "GulimChe",
                                        "Dotum",
                                        "DotumChe",
                                        "Batang",
                                        "BatangChe",
                                        "Gungsuh",
                                        "GungsuhChe",
                                        "NanumGothic",
                                        "NanumMyeongjo",
                                        "NotoSansCJKkr",
                                        "NotoSerifCJKkr",
                                        "DroidSansFallback",
                                        "SamsungKorean",
                                        nullptr};
const char *const kJapanCandidates[] = {"MS Gothic",         "MS PGothic",    "MS Mincho",      "MS PMincho",
                                        "Yu Gothic",         "Yu Gothic UI",  "Yu Mincho",      "NanumGothic",
                                        "NanumMyeongjo",     "NotoSansCJKjp", "NotoSerifCJKjp", "DroidSansJapanese",
                                        "DroidSansFallback", nullptr};
const char *const kCNSCandidates[] = {
    "MingLiU",       "PMingLiU",      "Microsoft JhengHei", "Microsoft JhengHei UI", "NanumGothic",
    "NanumMyeongjo", "NotoSansCJKtc", "NotoSerifCJKtc",     "DroidSansFallback",     nullptr};
const char *const kGBCandidates[] = {
    "SimHei",      "SimSun",        "NSimSun",       "Microsoft YaHei", "Microsoft YagHei UI",
    "NanumGothic", "NanumMyeongjo", "NotoSansCJKsc", "NotoSerifCJKsc",  "DroidSansFallback",
    nullptr};

const CollectionDefaults kCollectionDefaults[] = {
    {"Adobe-Korea1", kKoreaCandidates, u"\uAC01\uB09C\uB2EB\uB784"},
    {"Adobe-Japan1", kJapanCandidates, u"\u3042\u3044\u3046\u3048\u304A\u97D3\u56FD"},
    {"Adobe-CNS1", kCNSCandidates, u"\u97D3\u570B"},
    {"Adobe-GB1", kGBCandidates, u"\u97E9\u56FD"},
};

const char16_t kZapfDingbatsSample[] = u"\u2713\u2714";

// Whether the file would open for reading, asked without opening it: the
// standard fonts and the folder lookups look for many names on every run.
bool FileOpens(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), R_OK) == 0;
}

// The collection a key names ("Adobe-Japan1-SANS-FIXED" names
// "Adobe-Japan1"), or null.
const CollectionDefaults *CollectionOfKey(const char *key) {
    for (const CollectionDefaults &c : kCollectionDefaults) {
        const size_t n = std::strlen(c.collection);
        if (std::strncmp(key, c.collection, n) == 0 && (key[n] == 0 || key[n] == '-')) return &c;
    }
    return nullptr;
}

std::string Join(const char *folder, const std::string &name) {
    const tavro::DynStringPtr p = tavro::MakeDynString(folder);
    AppendPathComponent(p.get(), name.c_str());
    std::string out = p->toStdString();
    return out;
}

tavro::DynStringPtr NewString(const std::string &s) { return tavro::MakeDynString(std::string_view(s)); }

tavro::DynStringPtr CopyEntryPath(const SystemFontEntry *e, int *kindOut, int *faceIndexOut) {
    if (!e) return nullptr;
    if (kindOut) *kindOut = e->kind;
    if (faceIndexOut) *faceIndexOut = e->faceIndex;
    return NewString(e->path);
}

}  // namespace

void EngineConfig::addFontFile(const std::string &fontName, const std::string &path) {
    std::lock_guard<std::recursive_mutex> hold(configLock);
    settleStandardFonts();
    fontFiles.emplace(fontName, FontFileEntry{path, 0});
}

namespace {

// An installed face's path as the programs' substitute cache keeps it
// (a key of one line: a substitute request's key has three), so that a
// run whose standard fonts are all kept loads no font configuration. A
// kept face that no longer opens is looked up again.
template <class Find>
std::string KeptInstalledPath(const std::string &key, Find find,
                              std::map<std::string, tavro::CachedSubstitute> *fresh) {
    tavro::CachedSubstitute kept;
    if (tavro::FindCachedSubstitute(key, &kept) && (!kept.found || FileOpens(kept.face.path))) return kept.face.path;
    const InstalledFontFace *face = find();
    tavro::CachedSubstitute answer;
    answer.found = face != nullptr;
    if (face) answer.face.path = face->path;
    (*fresh)[key] = answer;
    return answer.face.path;
}

}  // namespace

void EngineConfig::mapStandardFonts(const std::vector<std::string> &folders) {
    std::map<std::string, tavro::CachedSubstitute> fresh;
    for (const StandardFontFiles &f : kStandardFontFiles) {
        if (fontFiles.count(f.name)) continue;
        std::string type1, trueType;
        for (const std::string &dir : folders) {
            std::string path = Join(dir.c_str(), f.type1File);
            if (FileOpens(path)) {
                type1 = std::move(path);
                break;
            }
        }
        if (type1.empty())
            type1 = KeptInstalledPath(
                std::string("installed Type 1 ") + f.installedType1,
                [&] { return systemFonts->findInstalledType1(f.installedType1); }, &fresh);
        std::vector<std::string> names{std::string(f.name) + ".ttf"};
        if (f.trueTypeFile) names.push_back(f.trueTypeFile);
        for (size_t d = 0; d < folders.size() && trueType.empty(); ++d)
            for (const std::string &n : names) {
                std::string path = Join(folders[d].c_str(), n);
                if (FileOpens(path)) {
                    trueType = std::move(path);
                    break;
                }
            }
        for (const std::string &n : names)
            if (trueType.empty())
                trueType = KeptInstalledPath(
                    "installed file " + n, [&] { return systemFonts->findInstalledFile(n); }, &fresh);

        if (!type1.empty()) {
            if (!trueType.empty()) addFontFile(std::string("__TTF__") + f.name, trueType);
            addFontFile(f.name, type1);
        } else if (!trueType.empty()) {
            addFontFile(f.name, trueType);
        } else {
            EmitEngineError(errConfig, -1, "No display font for '{0:s}'", f.name);
        }
    }
    tavro::StoreCachedSubstitutes(fresh);
}

void EngineConfig::addSystemFontDirs(const char *folder) {
    std::lock_guard<std::recursive_mutex> hold(configLock);
    // The standard fonts are looked for in the given folder, then in those
    // of earlier calls, as they stand now.
    std::vector<std::string> folders;
    if (folder) folders.push_back(folder);
    folders.insert(folders.end(), fontDirs.begin(), fontDirs.end());
    pendingStandardFonts.push_back(std::move(folders));
    installedFontsPending = true;
    if (folder && std::find(fontDirs.begin(), fontDirs.end(), folder) == fontDirs.end())
        fontDirs.insert(fontDirs.begin(), folder);
    zapfDingbatsUsable = false;
    zapfDingbatsChecked = false;
}

void EngineConfig::settleStandardFonts() {
    if (settlingStandardFonts || pendingStandardFonts.empty()) return;
    settlingStandardFonts = true;
    for (const std::vector<std::string> &folders : pendingStandardFonts) mapStandardFonts(folders);
    pendingStandardFonts.clear();
    // Whether ZapfDingbats is usable is asked by forms only: it is found out
    // then.
    zapfDingbatsChecked = false;
    settlingStandardFonts = false;
}

void EngineConfig::checkZapfDingbats() {
    zapfDingbatsUsable = false;
    int face = 0;
    if (const tavro::DynStringPtr path = findFontFileByName("ZapfDingbats", &face)) {
        switch (IdentifyFontFile(path->getCString())) {
            case FontFileKind::Type1:
            case FontFileKind::Type1Pfb: zapfDingbatsUsable = true; break;
            case FontFileKind::TrueType:
            case FontFileKind::TrueTypeCollection:
                zapfDingbatsUsable = systemFonts->faceHasSample(path->toStdString(), face, kZapfDingbatsSample);
                systemFonts->forgetCharsets();
                break;
            default: break;
        }
    }
}

bool EngineConfig::getZapfDingbatsUsable() {
    std::lock_guard<std::recursive_mutex> hold(configLock);
    settleStandardFonts();
    if (!zapfDingbatsChecked) {
        zapfDingbatsChecked = true;
        checkZapfDingbats();
    }
    return zapfDingbatsUsable;
}

void EngineConfig::scanSystemFonts() {
    std::lock_guard<std::recursive_mutex> hold(configLock);
    settleStandardFonts();
    // The installed faces come first in the table, as if indexed at start-up.
    if (installedFontsPending) {
        installedFontsPending = false;
        systemFonts->scanInstalledFonts(tavro::SystemDefaultLanguage());
    }
    if (systemFonts->scanned || fontDirs.empty()) return;
    tavro::FreeTypeLibrary library;
    if (!library.get()) return;
    for (const std::string &dir : fontDirs) systemFonts->scanFolder(dir, 2);
    const auto embedding = fontFiles.find("__DEFAULT_EMBEDDING_TT__");
    if (embedding != fontFiles.end()) systemFonts->addFontFileFaces(embedding->second.path.c_str(), 0);
    for (const std::string &dir : fontDirs) systemFonts->readFontMap(Join(dir.c_str(), "FontMap").c_str());
    // A collection's default faces are chosen when a font of it is first
    // looked for (settleCollection): choosing tests faces for characters.
    systemFonts->scanned = true;
    systemFonts->sortEntries();
}

void EngineConfig::settleCollection(const char *key) {
    const CollectionDefaults *c = key ? CollectionOfKey(key) : nullptr;
    if (!c || !systemFonts->scanned) return;
    const int bit = 1 << (c - kCollectionDefaults);
    if (settledCollections & bit) return;
    settledCollections |= bit;
    pickCollectionFonts(c->collection, c->candidates, c->sample);
    pickCollectionTrueType(c->collection, c->candidates, c->sample);
    systemFonts->forgetCharsets();
}

void EngineConfig::settleTrueTypeAlias(const char *fontName) {
    constexpr const char *kPrefix = "__TTF__";
    if (!fontName || std::strncmp(fontName, kPrefix, std::strlen(kPrefix)) != 0) return;
    const std::string wanted = NormalizeFontName(fontName, nullptr, nullptr);
    for (const CollectionDefaults &c : kCollectionDefaults)
        if (NormalizeFontName(std::string(kPrefix) + c.collection, nullptr, nullptr) == wanted)
            settleCollection(c.collection);
}

bool EngineConfig::faceHasSample(const std::string &path, int faceIndex, const char16_t *sample, int *flagsOut) {
    if (!systemFonts->faceHasSample(path, faceIndex, sample)) return false;
    // The class of a face (serif, fixed pitch) is read from the face itself.
    if (flagsOut && !systemFonts->faceFlags(path, faceIndex, flagsOut)) *flagsOut = 0;
    return true;
}

void EngineConfig::setCollectionFont(const std::string &key, const std::string &path, int faceIndex) {
    collectionFontFiles[key] = FontFileEntry{path, faceIndex};
}

void EngineConfig::pickCollectionFonts(const char *collection, const char *const *candidates, const char16_t *sample) {
    enum { kPlain, kSerif, kSans, kSerifFixed, kSansFixed, kKeyCount };
    const std::string base = collection;
    const std::string keys[kKeyCount] = {base, base + "-SERIF", base + "-SANS", base + "-SERIF-FIXED",
                                         base + "-SANS-FIXED"};
    constexpr int kAllKeys = (1 << kKeyCount) - 1;
    int settled = 0;
    // The keys a face of these flags fills: the collection, its class and,
    // for a fixed-pitch face, its class's fixed key.
    auto classOf = [](int flags) { return (flags & 0x2) ? kSerif : kSans; };
    auto fixedOf = [](int cls) { return cls == kSerif ? kSerifFixed : kSansFixed; };

    int flags = 0;
    const SystemFontEntry *own = systemFonts->find(collection, true);
    const auto configuredAt = collectionFontFiles.find(collection);
    const FontFileEntry *configured = configuredAt == collectionFontFiles.end() ? nullptr : &configuredAt->second;
    if (own && faceHasSample(own->path, own->faceIndex, sample, &flags)) {
        const int cls = classOf(flags);
        setCollectionFont(keys[kPlain], own->path, own->faceIndex);
        setCollectionFont(keys[cls], own->path, own->faceIndex);
        settled |= 1 << kPlain | 1 << cls;
        if (flags & 0x1) {
            setCollectionFont(keys[fixedOf(cls)], own->path, own->faceIndex);
            settled |= 1 << fixedOf(cls);
        }
    } else if (configured && faceHasSample(configured->path, configured->faceIndex, sample, &flags)) {
        const int cls = classOf(flags);
        const std::string path = configured->path;
        const int face = configured->faceIndex;
        setCollectionFont(keys[cls], path, face);
        if (flags & 0x1) setCollectionFont(keys[fixedOf(cls)], path, face);
        settled |= 1 << kPlain | 1 << cls | 1 << fixedOf(cls);
    }

    for (const char *const *c = candidates; *c && settled != kAllKeys; ++c) {
        const SystemFontEntry *e = systemFonts->find(*c, true);
        if (!e || !faceHasSample(e->path, e->faceIndex, sample, &flags)) continue;
        const int cls = classOf(flags);
        for (int k : {int(kPlain), cls, (flags & 0x1) ? fixedOf(cls) : -1}) {
            if (k >= 0 && !(settled & (1 << k))) {
                setCollectionFont(keys[k], e->path, e->faceIndex);
                settled |= 1 << k;
            }
        }
    }

    if (settled & (1 << kPlain)) return;
    for (const auto &e : systemFonts->entries) {
        if (faceHasSample(e->path, e->faceIndex, sample, nullptr)) {
            setCollectionFont(keys[kPlain], e->path, e->faceIndex);
            return;
        }
    }
    for (const char *const *c = candidates; *c; ++c) {
        if (const SystemFontEntry *e = systemFonts->find(*c, true)) {
            setCollectionFont(keys[kPlain], e->path, e->faceIndex);
            return;
        }
    }
}

void EngineConfig::pickCollectionTrueType(const char *collection, const char *const *candidates,
                                          const char16_t *sample) {
    const auto configured = collectionFontFiles.find(collection);
    if (configured != collectionFontFiles.end()) {
        const FontFileEntry &e = configured->second;
        const FontFileKind k = IdentifyFontFile(e.path.c_str());
        if ((k == FontFileKind::TrueType || k == FontFileKind::TrueTypeCollection) &&
            faceHasSample(e.path, e.faceIndex, sample, nullptr))
            return;
    }
    for (const char *const *c = candidates; *c; ++c) {
        const SystemFontEntry *e = systemFonts->find(*c, true);
        if (e && (e->kind == 2 || e->kind == 3) && faceHasSample(e->path, e->faceIndex, sample, nullptr)) {
            systemFonts->setAlias(NormalizeFontName(std::string("__TTF__") + collection, nullptr, nullptr), e->name);
            return;
        }
    }
}

tavro::DynStringPtr EngineConfig::findFontFileByName(const char *fontName, int *faceIndexOut) {
    if (faceIndexOut) *faceIndexOut = 0;
    if (!fontName) return nullptr;
    std::lock_guard<std::recursive_mutex> hold(configLock);
    settleStandardFonts();
    const auto listed = fontFiles.find(fontName);
    if (listed != fontFiles.end()) {
        if (faceIndexOut) *faceIndexOut = listed->second.faceIndex;
        return NewString(listed->second.path);
    }
    const tavro::DynStringPtr utf8(LocalTextToUtf8(fontName));
    tavro::DynStringPtr found;
    for (size_t i = 0; i < fontDirs.size() && !found; ++i) {
        const std::string &dir = fontDirs[i];
        for (const char *ext : kFontExtensions) {
            // The name comes from a document: only a file of the folder itself.
            const std::string file = utf8->toStdString() + ext;
            if (!tavro::IsSafeResourceName(file.c_str(), int(file.size()))) continue;
            const std::string path = Join(dir.c_str(), file);
            if (FileOpens(path)) {
                found = NewString(path);
                break;
            }
        }
    }
    return found;
}

tavro::DynStringPtr EngineConfig::findSystemFont(const char *fontName, int *kindOut, int *faceIndexOut) {
    scanSystemFonts();
    std::lock_guard<std::recursive_mutex> hold(configLock);
    settleTrueTypeAlias(fontName);
    const SystemFontEntry *e = systemFonts->find(fontName, false);
    if (!e) e = systemFonts->find(fontName, true);
    return CopyEntryPath(e, kindOut, faceIndexOut);
}

tavro::DynStringPtr EngineConfig::findSystemFontByPsName(const char *psName, int *kindOut, int *faceIndexOut) {
    if (!psName) return nullptr;
    scanSystemFonts();
    std::lock_guard<std::recursive_mutex> hold(configLock);
    for (const auto &e : systemFonts->entries)
        if (e->hasPsName && e->psName == psName) return CopyEntryPath(e.get(), kindOut, faceIndexOut);
    return nullptr;
}

tavro::DynStringPtr EngineConfig::findSystemFontDetails(const char *fontName, bool *boldOut, bool *italicOut) {
    if (!fontName) return nullptr;
    scanSystemFonts();
    std::lock_guard<std::recursive_mutex> hold(configLock);
    settleTrueTypeAlias(fontName);
    const SystemFontEntry *e = nullptr;
    for (const auto &entry : systemFonts->entries) {
        if (entry->hasPsName && entry->psName == fontName) {
            e = entry.get();
            break;
        }
    }
    if (!e) e = systemFonts->find(fontName, false);
    if (!e) e = systemFonts->find(fontName, true);
    if (!e) return nullptr;
    if (boldOut) *boldOut = e->bold;
    if (italicOut) *italicOut = e->italic;
    return NewString(e->name);
}

tavro::DynStringPtr EngineConfig::findSystemFontPsName(const char *fontName) {
    scanSystemFonts();
    std::lock_guard<std::recursive_mutex> hold(configLock);
    settleTrueTypeAlias(fontName);
    const SystemFontEntry *e = systemFonts->find(fontName, false);
    if (!e) e = systemFonts->find(fontName, true);
    return e && e->hasPsName ? NewString(e->psName) : nullptr;
}

tavro::DynStringPtr EngineConfig::findCollectionFont(const char *key, int *faceIndexOut) {
    if (faceIndexOut) *faceIndexOut = 0;
    if (!key) return nullptr;
    scanSystemFonts();
    std::lock_guard<std::recursive_mutex> hold(configLock);
    settleCollection(key);
    const auto e = collectionFontFiles.find(key);
    if (e == collectionFontFiles.end()) return nullptr;
    if (faceIndexOut) *faceIndexOut = e->second.faceIndex;
    return NewString(e->second.path);
}
