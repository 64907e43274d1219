#include "content/font/SystemFontTable.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string_view>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fcfreetype.h>

#include <mutex>
#include <tuple>

#include "content/EngineConfig.h"
#include "content/ResourceFiles.h"
#include "content/font/FontFileOpen.h"
#include "content/font/FontFolderConfig.h"
#include "content/font/SfntFaceFlags.h"
#include "content/font/TrueTypeNameTable.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/EngineFiles.h"
#include "core/WideText.h"

namespace {

constexpr int kFamilyNameId = 1;
constexpr int kStyleNameId = 2;
constexpr int kFullNameId = 4;
constexpr uint32_t kCollectionTag = 0x74746366;  // "ttcf"
constexpr uint32_t kTrueTypeVersion = 0x00010000;
constexpr uint32_t kTrueTypeVersion2 = 0x00020000;
constexpr uint32_t kOpenTypeTag = 0x4F54544F;  // "OTTO"
// Faces of one collection file a header may claim; real ones hold dozens.
constexpr uint32_t kMaxCollectionFaces = 1024;
constexpr int kFontMapLineSize = 511;

constexpr int kLangEnglishUS = 0x0409;
constexpr int kLangKorean = 0x0412;
constexpr int kLangJapanese = 0x0411;
constexpr int kLangChineseTraditional = 0x0404;
constexpr int kLangChineseSimplified = 0x0804;

bool EndsWith(const std::string &s, const char *suffix) {
    const size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

void DropSuffix(std::string *s, const char *suffix) { s->resize(s->size() - std::strlen(suffix)); }

bool EqualNoCase(const std::string &a, const std::string &b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

bool StartsNoCase(const std::string &s, const std::string &prefix) {
    return s.size() >= prefix.size() && strncasecmp(s.c_str(), prefix.c_str(), prefix.size()) == 0;
}

std::string Utf8Name(const TrueTypeNameTable *table, int language, int nameId, bool *found) {
    const tavro::DynStringPtr s(GetFontNameRecordUtf8(table, language, nameId));
    *found = s != nullptr;
    if (!s) return std::string();
    std::string out = s->toStdString();
    return out;
}

// The family and style of a face; the full name replaces a family that
// neither it nor family + style spells. A localized family is compared only
// with a full name of the same language, never with the English fallback.
FaceNames ReadFaceNames(const TrueTypeNameTable *table, int language) {
    FaceNames n;
    n.family = Utf8Name(table, language, kFamilyNameId, &n.hasFamily);
    n.style = Utf8Name(table, language, kStyleNameId, &n.hasStyle);
    const tavro::DynStringPtr localFull(language ? GetTrueTypeNameRecord(table, 3, 1, language, kFullNameId) : nullptr);
    bool hasFull = !language || localFull;
    const std::string full = hasFull ? Utf8Name(table, language, kFullNameId, &hasFull) : std::string();
    if (n.hasFamily && n.hasStyle && hasFull && n.family != full && n.family + " " + n.style != full) n.family = full;
    return n;
}

uint32_t ReadBe32(FILE *f, long pos, bool *ok) {
    uint8_t b[4];
    if (fseek(f, pos, SEEK_SET) != 0 || fread(b, 1, 4, f) != 4) {
        *ok = false;
        return 0;
    }
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

std::u16string ToUtf16(const std::string &s) {
    std::u16string out(size_t(Utf8ToUtf16(s.c_str(), nullptr, 0)), u'\0');
    if (!out.empty()) Utf8ToUtf16(s.c_str(), out.data(), int(out.size()));
    return out;
}

// The file name of a path, without its folders.
std::string_view BaseName(const std::string &path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
}

}  // namespace

std::string NormalizeFontName(const std::string &name, bool *boldOut, bool *italicOut) {
    bool bold = false, italic = false;
    std::string s;
    for (char c : name)
        if (c != ' ' && c != ',' && c != '-' && c != '@') s.push_back(c);
    if (s.size() > 2 && EndsWith(s, "MT")) DropSuffix(&s, "MT");
    if (s.size() > 7 && EndsWith(s, "Regular")) DropSuffix(&s, "Regular");
    if (s.size() > 6 && EndsWith(s, "Italic")) {
        DropSuffix(&s, "Italic");
        italic = true;
    } else if (s.size() > 8 && EndsWith(s, "Oblique")) {
        DropSuffix(&s, "Oblique");
        italic = true;
    }
    if (s.size() > 4 && EndsWith(s, "Bold")) {
        DropSuffix(&s, "Bold");
        bold = true;
    }
    if (s.size() > 2 && EndsWith(s, "MT")) DropSuffix(&s, "MT");
    if (s.size() > 2 && EndsWith(s, "PS")) DropSuffix(&s, "PS");
    if (s.size() > 9 && EndsWith(s, "IdentityH")) DropSuffix(&s, "IdentityH");
    if (boldOut) *boldOut = bold;
    if (italicOut) *italicOut = italic;
    return s;
}

std::string MakeFaceName(const std::string &family, const std::string *style, bool *boldOut, bool *italicOut) {
    *boldOut = *italicOut = false;
    if (!style || (family.size() > style->size() && EndsWith(family, style->c_str()))) return family;
    if (*style == "Italic" || *style == "Bold" || *style == "Bold Italic" || *style == "Regular") {
        *boldOut = *style == "Bold" || *style == "Bold Italic";
        *italicOut = *style == "Italic" || *style == "Bold Italic";
        return family;
    }
    std::string rest = *style;
    if (rest.size() > std::strlen(" Regular") && EndsWith(rest, " Regular")) DropSuffix(&rest, " Regular");
    if (rest.size() > std::strlen(" Italic") && EndsWith(rest, " Italic")) {
        DropSuffix(&rest, " Italic");
        *italicOut = true;
    }
    if (rest.size() > std::strlen(" Bold") && EndsWith(rest, " Bold")) {
        DropSuffix(&rest, " Bold");
        *boldOut = true;
    }
    return rest.empty() ? family : family + " " + rest;
}

namespace {

using CharSetPtr = std::shared_ptr<FcCharSet>;

CharSetPtr HoldCharSet(FcCharSet *charset) {
    return charset ? CharSetPtr(charset, [](FcCharSet *c) { FcCharSetDestroy(c); }) : nullptr;
}

bool CharSetHasSample(const FcCharSet *charset, const char16_t *sample) {
    for (const char16_t *p = sample; p && *p; ++p)
        if (!charset || !FcCharSetHasChar(charset, FcChar32(*p))) return false;
    return true;
}

// What a face that is not among the installed ones (or whose flags are
// asked for) holds, read once per process: the file is opened once
// however many collections and lookups test it.
struct FaceProbe {
    bool opened = false;
    int flags = 0;
    // Made only when asked for: the configuration has those of installed
    // faces.
    bool hasCharset = false;
    CharSetPtr charset;
};

FaceProbe ReadFaceProbe(const std::string &path, int faceIndex, bool withCharset) {
    FaceProbe probe;
    tavro::FreeTypeLibrary library;
    FT_Face face = nullptr;
    if (library.get() && tavro::OpenFontFace(library.get(), path.c_str(), faceIndex, &face) == 0) {
        probe.opened = true;
        probe.flags = tavro::FaceFlagsOf(face);
        if (withCharset) probe.charset = HoldCharSet(FcFreeTypeCharSet(face, nullptr));
        probe.hasCharset = withCharset;
        FT_Done_Face(face);
    }
    return probe;
}

FaceProbe ProbeFace(const std::string &path, int faceIndex, bool withCharset) {
    static std::mutex lock;
    // At most one entry per face of the machine's font files.
    static std::map<std::pair<tavro::FontFileStamp, int>, FaceProbe> probes;
    tavro::FontFileStamp stamp;
    if (!tavro::StableFontFileStamp(path.c_str(), &stamp)) return ReadFaceProbe(path, faceIndex, withCharset);
    const auto key = std::make_pair(stamp, faceIndex);
    std::lock_guard<std::mutex> hold(lock);
    auto it = probes.find(key);
    if (it != probes.end() && (it->second.hasCharset || !withCharset)) return it->second;
    const FaceProbe probe = ReadFaceProbe(path, faceIndex, withCharset);
    probes[key] = probe;
    return probe;
}

// The last name given in a language ("en" also matches "en-us"): the
// configuration lists a face's typographic names before its plain ones.
bool LastNameIn(const std::vector<InstalledFontName> &names, const std::string &lang, std::string *out) {
    bool found = false;
    for (const InstalledFontName &n : names) {
        const bool match = n.lang == lang || (n.lang.size() > lang.size() &&
                                              n.lang.compare(0, lang.size(), lang) == 0 && n.lang[lang.size()] == '-');
        if (!match) continue;
        *out = n.text;
        found = true;
    }
    return found;
}

bool SameIgnoringBlanks(const std::string &a, const std::string &b) {
    auto squeeze = [](const std::string &s) {
        std::string out;
        for (char c : s)
            if (c != ' ') out.push_back(char(std::tolower(static_cast<unsigned char>(c))));
        return out;
    };
    return squeeze(a) == squeeze(b);
}

// The names of an installed face as the name table gives them (see
// ReadFaceNames): the English ones, or those of a language (lang, empty
// for one the configuration does not name), each falling back to English,
// the full name only in that language.
FaceNames InstalledFaceNames(const InstalledFontFace &f, bool localized, const std::string &lang) {
    FaceNames n;
    std::string full;
    bool hasFull = false;
    if (localized && !lang.empty()) {
        n.hasFamily = LastNameIn(f.families, lang, &n.family);
        n.hasStyle = LastNameIn(f.styles, lang, &n.style);
        hasFull = LastNameIn(f.fullNames, lang, &full);
    }
    if (!n.hasFamily) n.hasFamily = LastNameIn(f.families, "en", &n.family);
    if (!n.hasStyle) n.hasStyle = LastNameIn(f.styles, "en", &n.style);
    if (!localized) hasFull = LastNameIn(f.fullNames, "en", &full);
    // The configuration keeps one of names that differ only in blanks or
    // case ("NanumGothicBold" for "NanumGothic Bold"): compared so.
    if (n.hasFamily && n.hasStyle && hasFull && !SameIgnoringBlanks(n.family, full) &&
        !SameIgnoringBlanks(n.family + n.style, full))
        n.family = full;
    return n;
}

// The configuration's language code of a Windows language id; empty for
// one the table does not know.
std::string FontconfigLang(int language) {
    switch (language) {
        case kLangEnglishUS: return "en";
        case kLangKorean: return "ko";
        case kLangJapanese: return "ja";
        case kLangChineseTraditional: return "zh-tw";
        case kLangChineseSimplified: return "zh-cn";
        default: return std::string();
    }
}

std::string LowerExtension(const std::string &path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return std::string();
    std::string ext = path.substr(dot);
    for (char &c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// Whether the file opens for reading, asked without opening it.
bool Readable(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), R_OK) == 0;
}

}  // namespace

bool FontHasGlyphs(FT_LibraryRec_ *library, const char *path, int faceIndex, const char16_t *sample, int *flagsOut) {
    FT_Face face = nullptr;
    if (!library || !path || tavro::OpenFontFace(library, path, faceIndex, &face) != 0) return !sample || !sample[0];
    bool all = true;
    for (const char16_t *p = sample; p && *p && all; ++p) all = FT_Get_Char_Index(face, FT_ULong(*p)) != 0;
    if (flagsOut) *flagsOut = tavro::FaceFlagsOf(face);
    FT_Done_Face(face);
    return all;
}

void SystemFontTable::addEntry(const std::string &family, const std::string &style, bool haveStyle, int language,
                               const char *path, int faceIndex, int kind, const std::string *psName) {
    auto e = std::make_unique<SystemFontEntry>();
    e->name = MakeFaceName(family, haveStyle ? &style : nullptr, &e->bold, &e->italic);
    e->hasName = !e->name.empty();
    e->normalizedName = NormalizeFontName(e->name, nullptr, nullptr);
    e->language = language;
    e->path = path;
    e->kind = kind;
    e->faceIndex = faceIndex;
    if (psName) {
        e->psName = *psName;
        e->hasPsName = true;
        e->normalizedPsName = NormalizeFontName(*psName, nullptr, nullptr);
    }
    entries.push_back(std::move(e));
}

void SystemFontTable::addFaceEntries(const FaceNames &english, const FaceNames *local, int language, const char *path,
                                     int faceIndex, int kind, const std::string *psName) {
    if (local) {
        if (local->hasFamily && english.hasFamily && local->family != english.family) {
            addEntry(local->family, local->style, local->hasStyle, language, path, faceIndex, kind, psName);
            addEntry(english.family, english.style, english.hasStyle, 0, path, faceIndex, kind, psName);
        } else if (local->hasFamily) {
            addEntry(local->family, local->style, local->hasStyle, language, path, faceIndex, kind, psName);
        } else {
            addEntry(english.family, english.style, english.hasStyle, -1, path, faceIndex, kind, psName);
        }
        return;
    }
    addEntry(english.family, english.style, english.hasStyle, 0, path, faceIndex, kind, psName);
}

void SystemFontTable::addFace(const char *path, int faceIndex, int kind, int language) {
    std::unique_ptr<TrueTypeNameTable, void (*)(TrueTypeNameTable *)> table(ReadTrueTypeNameTable(path, faceIndex),
                                                                            FreeTableBuffer);
    if (!table) return;
    std::string ps;
    const tavro::DynStringPtr psName(GetTrueTypeFontName(table.get()));
    if (psName) ps = psName->toStdString();
    const FaceNames english = ReadFaceNames(table.get(), 0);
    const FaceNames local = language ? ReadFaceNames(table.get(), language) : FaceNames();
    addFaceEntries(english, language ? &local : nullptr, language, path, faceIndex, kind, psName ? &ps : nullptr);
}

void SystemFontTable::addFontFileFaces(const char *path, int language) {
    FILE *f = tavro::OpenRegularFileForReading(path, "rb");
    if (!f) return;
    bool ok = true;
    const uint32_t tag = ReadBe32(f, 0, &ok);
    uint32_t count = 1, version = tag;
    int kind = 2;
    if (ok && tag == kCollectionTag) {
        count = ReadBe32(f, 8, &ok);
        const uint32_t first = ReadBe32(f, 12, &ok);
        version = ok ? ReadBe32(f, long(first), &ok) : 0;
        kind = 3;
    }
    fclose(f);
    if (!ok || count > kMaxCollectionFaces) return;
    if (version != kTrueTypeVersion && version != kTrueTypeVersion2 && version != kOpenTypeTag) return;
    for (uint32_t i = 0; i < count; ++i) addFace(path, int(i), kind, language);
}

namespace {

// Language tags compared as fontconfig compares them: letters alike in
// either case, the territory after a '-'; "und" (undetermined) matches
// nothing.
enum class LangMatch { Equal, OtherTerritory, Other };

bool LangTagEnd(char c) { return c == '-' || c == '\0'; }

LangMatch CompareLang(const char *a, const char *b) {
    const auto lower = [](char c) { return char(std::tolower(static_cast<unsigned char>(c))); };
    bool undetermined = lower(a[0]) == 'u' && lower(a[1]) == 'n' && lower(a[2]) == 'd' && LangTagEnd(a[3]);
    LangMatch result = LangMatch::Other;
    for (size_t i = 0;; ++i) {
        const char ca = lower(a[i]), cb = lower(b[i]);
        if (ca != cb) return !undetermined && LangTagEnd(ca) && LangTagEnd(cb) ? LangMatch::OtherTerritory : result;
        if (!ca) return undetermined ? result : LangMatch::Equal;
        if (ca == '-' && !undetermined) result = LangMatch::OtherTerritory;
        // Something after "und-" is a language after all.
        if (undetermined && i == 3) undetermined = false;
    }
}

// The first of the user's languages, as the font configuration reads them
// from the environment.
const std::string &DefaultNameLanguage() {
    static const std::string lang = [] {
        std::string first = "en";
        if (FcStrList *list = FcStrListCreate(FcGetDefaultLangs())) {
            if (const FcChar8 *s = FcStrListNext(list)) first = reinterpret_cast<const char *>(s);
            FcStrListDone(list);
        }
        return first;
    }();
    return lang;
}

std::vector<std::string> StringValues(FcPattern *p, const char *object) {
    std::vector<std::string> out;
    FcChar8 *value = nullptr;
    for (int i = 0; FcPatternGetString(p, object, i, &value) == FcResultMatch; ++i)
        out.emplace_back(reinterpret_cast<const char *>(value));
    return out;
}

// Which of a face's names a listing puts first: the one in the user's
// language, else one of its territories, else English, else the first.
size_t ListedFirstName(const std::vector<std::string> &langs) {
    std::optional<size_t> territory, english;
    for (size_t i = 0; i < langs.size(); ++i) {
        const LangMatch m = CompareLang(langs[i].c_str(), DefaultNameLanguage().c_str());
        if (m == LangMatch::Equal) return i;
        if (m == LangMatch::OtherTerritory && !territory) territory = i;
        if (!english && CompareLang(langs[i].c_str(), "en") == LangMatch::Equal) english = i;
    }
    if (territory && *territory > 0) return *territory;
    if (english && *english > 0) return *english;
    return 0;
}

void MoveToFront(std::vector<std::string> *values, size_t at) {
    if (at < values->size()) std::rotate(values->begin(), values->begin() + long(at), values->begin() + long(at) + 1);
}

// Every value of a string property with its language property beside it,
// in the order a font listing gives them (the user's language first),
// read from the configuration's own pattern without the listing's copies.
std::vector<InstalledFontName> NamesOf(FcPattern *p, const char *object, const char *langObject) {
    std::vector<std::string> names = StringValues(p, object), langs = StringValues(p, langObject);
    const size_t first = ListedFirstName(langs);
    MoveToFront(&names, first);
    MoveToFront(&langs, first);
    std::vector<InstalledFontName> out;
    for (size_t i = 0; i < names.size(); ++i) out.push_back({names[i], i < langs.size() ? langs[i] : std::string()});
    return out;
}

// Calls each(file, index, pattern) for a face of the font list; named
// instances of variable fonts (the instance above bit 16) are left out.
template <class Each>
void VisitFace(FcPattern *p, Each &each) {
    FcChar8 *file = nullptr;
    int index = 0;
    if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch) return;
    FcPatternGetInteger(p, FC_INDEX, 0, &index);
    if (index >> 16) return;
    each(reinterpret_cast<const char *>(file), index, p);
}

// The faces the configuration holds, as a listing gives them without the
// listing's copies.
template <class Each>
void ForEachCachedFace(Each each) {
    FcConfig *config = tavro::FontFolderConfig();
    if (!config) return;
    for (const FcSetName which : {FcSetSystem, FcSetApplication})
        if (const FcFontSet *fonts = FcConfigGetFonts(config, which))
            for (int i = 0; i < fonts->nfont; ++i) VisitFace(fonts->fonts[i], each);
}

}  // namespace

const std::vector<InstalledFontFace> &SystemFontTable::getInstalledFaces() {
    if (installedRead) return installed;
    installedRead = true;
    ForEachCachedFace([this](const char *file, int index, FcPattern *p) {
        FcChar8 *format = nullptr, *ps = nullptr;
        FcPatternGetString(p, FC_FONTFORMAT, 0, &format);
        FcPatternGetString(p, FC_POSTSCRIPT_NAME, 0, &ps);
        InstalledFontFace face;
        face.path = file;
        face.faceIndex = index;
        face.format = format ? reinterpret_cast<const char *>(format) : "";
        face.psName = ps ? reinterpret_cast<const char *>(ps) : "";
        installed.push_back(std::move(face));
    });
    // The configuration lists files in no fixed order.
    std::sort(installed.begin(), installed.end(), [](const InstalledFontFace &a, const InstalledFontFace &b) {
        return a.path != b.path ? a.path < b.path : a.faceIndex < b.faceIndex;
    });
    // A face in two sets is one face, as a listing gives it.
    installed.erase(std::unique(installed.begin(), installed.end(),
                                [](const InstalledFontFace &a, const InstalledFontFace &b) {
                                    return a.path == b.path && a.faceIndex == b.faceIndex;
                                }),
                    installed.end());
    for (size_t i = 0; i < installed.size(); ++i)
        installedByFace.emplace(std::make_pair(installed[i].path, installed[i].faceIndex), i);
    return installed;
}

InstalledFontFace *SystemFontTable::installedFace(const char *path, int faceIndex) {
    auto it = installedByFace.find(std::make_pair(std::string(path), faceIndex));
    return it == installedByFace.end() ? nullptr : &installed[it->second];
}

void SystemFontTable::readInstalledNames() {
    getInstalledFaces();
    if (installedNamesRead) return;
    installedNamesRead = true;
    std::vector<bool> named(installed.size());
    ForEachCachedFace([this, &named](const char *file, int index, FcPattern *p) {
        InstalledFontFace *face = installedFace(file, index);
        // A face in both sets takes its names from the first.
        if (!face || named[size_t(face - installed.data())]) return;
        named[size_t(face - installed.data())] = true;
        face->families = NamesOf(p, FC_FAMILY, FC_FAMILYLANG);
        face->styles = NamesOf(p, FC_STYLE, FC_STYLELANG);
        face->fullNames = NamesOf(p, FC_FULLNAME, FC_FULLNAMELANG);
    });
}

SystemFontTable::~SystemFontTable() = default;

void SystemFontTable::forgetCharsets() { charsets.clear(); }

std::shared_ptr<FcCharSet> SystemFontTable::installedCharset(const std::string &path, int faceIndex) {
    const auto key = std::make_pair(path, faceIndex);
    auto known = charsets.find(key);
    if (known != charsets.end()) return known->second;
    // Asked face by face of the configuration's cache, which holds the sets
    // of every face: only those tested are read into memory.
    FcConfig *charsetConfig = tavro::FontFolderConfig();
    CharSetPtr charset;
    FcPattern *pattern = FcPatternCreate();
    FcObjectSet *objects = FcObjectSetBuild(FC_CHARSET, nullptr);
    if (charsetConfig && pattern && objects) {
        FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8 *>(path.c_str()));
        FcPatternAddInteger(pattern, FC_INDEX, faceIndex);
        if (FcFontSet *set = FcFontList(charsetConfig, pattern, objects)) {
            FcCharSet *c = nullptr;
            if (set->nfont > 0 && FcPatternGetCharSet(set->fonts[0], FC_CHARSET, 0, &c) == FcResultMatch && c)
                charset = HoldCharSet(FcCharSetCopy(c));
            FcFontSetDestroy(set);
        }
    }
    if (objects) FcObjectSetDestroy(objects);
    if (pattern) FcPatternDestroy(pattern);
    charsets.emplace(key, charset);
    return charset;
}

const InstalledFontFace *SystemFontTable::findInstalledFile(const std::string &fileName) {
    const std::vector<InstalledFontFace> &faces = getInstalledFaces();
    if (installedByFileName.empty())
        for (size_t i = 0; i < faces.size(); ++i) installedByFileName.emplace(BaseName(faces[i].path), i);
    const auto it = installedByFileName.find(fileName);
    return it == installedByFileName.end() ? nullptr : &faces[it->second];
}

const InstalledFontFace *SystemFontTable::findInstalledType1(const std::string &psName) {
    for (const InstalledFontFace &f : getInstalledFaces())
        if (f.format == "Type 1" && f.psName == psName) return &f;
    return nullptr;
}

bool SystemFontTable::faceHasSample(const std::string &path, int faceIndex, const char16_t *sample) {
    if (!sample || !*sample) return true;
    getInstalledFaces();
    if (installedFace(path.c_str(), faceIndex))
        if (const CharSetPtr charset = installedCharset(path, faceIndex))
            return CharSetHasSample(charset.get(), sample);
    const FaceProbe probe = ProbeFace(path, faceIndex, true);
    return probe.opened && CharSetHasSample(probe.charset.get(), sample);
}

bool SystemFontTable::faceFlags(const std::string &path, int faceIndex, int *flagsOut) {
    getInstalledFaces();
    // An installed face's tables tell its class without FreeType reading
    // the whole font (a CJK collection is then opened once, to be drawn).
    if (installedFace(path.c_str(), faceIndex)) {
        if (const std::optional<int> flags = tavro::SfntTableFaceFlags(path, faceIndex)) {
            if (flagsOut) *flagsOut = *flags;
            return true;
        }
    }
    const FaceProbe probe = ProbeFace(path, faceIndex, !installedFace(path.c_str(), faceIndex));
    if (probe.opened && flagsOut) *flagsOut = probe.flags;
    return probe.opened;
}

void SystemFontTable::scanInstalledFonts(int language) {
    if (scannedFolders.count(kInstalledFontsKey)) return;
    readInstalledNames();
    const std::vector<InstalledFontFace> &faces = installed;
    const std::string lang = language ? FontconfigLang(language) : std::string();
    for (size_t i = 0; i < faces.size(); ++i) {
        const InstalledFontFace &f = faces[i];
        if (f.format != "TrueType" && f.format != "CFF") continue;
        // Only sfnt files (not bare CFF, WOFF or resource forks), told by
        // their names as the configuration's cache has no header.
        const std::string ext = LowerExtension(f.path);
        const bool collectionName = ext == ".ttc" || ext == ".otc";
        if (!collectionName && ext != ".ttf" && ext != ".otf") continue;
        const bool sharesFile =
            (i > 0 && faces[i - 1].path == f.path) || (i + 1 < faces.size() && faces[i + 1].path == f.path);
        const int kind = collectionName || sharesFile || f.faceIndex > 0 ? 3 : 2;
        const FaceNames english = InstalledFaceNames(f, false, std::string());
        const FaceNames local = language ? InstalledFaceNames(f, true, lang) : FaceNames();
        addFaceEntries(english, language ? &local : nullptr, language, f.path.c_str(), f.faceIndex, kind,
                       f.psName.empty() ? nullptr : &f.psName);
    }
    scannedFolders[kInstalledFontsKey] = 1;
}

void SystemFontTable::scanFolder(const std::string &folder, int marker) {
    if (scannedFolders.count(folder)) return;
    std::vector<std::string> files;
    if (DIR *d = opendir(folder.c_str())) {
        while (const dirent *e = readdir(d)) {
            const std::string path = folder + "/" + e->d_name;
            struct stat st;
            if (e->d_name[0] != '.' && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) files.push_back(path);
        }
        closedir(d);
    }
    std::sort(files.begin(), files.end());
    for (const std::string &path : files) addFontFileFaces(path.c_str(), 0);
    scannedFolders[folder] = marker;
}

int SystemFontTable::readFontMap(const char *path) {
    FILE *f = tavro::OpenRegularFileForReading(path, "r");
    if (!f) return 0;
    int added = 0;
    char line[kFontMapLineSize];
    while (ReadFileLine(line, sizeof line, f)) {
        const std::vector<std::string> tokens = tavro::TokenizeConfigLine(line);
        if (tokens.size() != 2 || tokens[0].empty() || tokens[0][0] == '#' || aliases.count(tokens[0])) continue;
        aliases[tokens[0]] = tokens[1];
        ++added;
    }
    fclose(f);
    return added;
}

const SystemFontEntry *SystemFontTable::find(const char *name, bool relaxed) const {
    if (!name || !*name) return nullptr;
    std::string query = name;
    bool bold = false, italic = false;
    if (relaxed) {
        query = NormalizeFontName(query, &bold, &italic);
    } else {
        static const struct {
            const char *suffix;
            size_t minLength;
            bool bold, italic;
        } kSuffixes[] = {
            {"-Bold", 5, true, false},       {",Bold", 5, true, false},        {"-Italic", 7, false, true},
            {",Italic", 7, false, true},     {"-Oblique", 8, false, true},     {"-BoldItalic", 11, true, true},
            {",BoldItalic", 11, true, true}, {"-BoldOblique", 12, true, true},
        };
        for (const auto &s : kSuffixes) {
            if (query.size() > s.minLength && EndsWith(query, s.suffix)) {
                DropSuffix(&query, s.suffix);
                bold = s.bold;
                italic = s.italic;
                break;
            }
        }
    }
    if (query.empty()) return nullptr;

    auto exact = [&](const std::string &q) -> const SystemFontEntry * {
        for (const auto &e : entries)
            if (e->bold == bold && e->italic == italic &&
                (EqualNoCase(e->name, q) || (e->hasPsName && EqualNoCase(e->psName, q))))
                return e.get();
        return nullptr;
    };
    if (const SystemFontEntry *e = exact(query)) return e;
    auto alias = aliases.find(query);
    if (alias != aliases.end()) {
        query = alias->second;
        if (const SystemFontEntry *e = exact(query)) return e;
    }
    if (!relaxed) return nullptr;

    auto anyEqual = [&](const SystemFontEntry &e) {
        return EqualNoCase(e.name, query) || EqualNoCase(e.normalizedName, query) ||
               (e.hasPsName && (EqualNoCase(e.psName, query) || EqualNoCase(e.normalizedPsName, query)));
    };
    auto anyPrefix = [&](const SystemFontEntry &e) {
        return StartsNoCase(e.name, query) || StartsNoCase(e.normalizedName, query) ||
               (e.hasPsName && (StartsNoCase(e.psName, query) || StartsNoCase(e.normalizedPsName, query)));
    };
    auto search = [&](bool wantBold, bool wantItalic, bool prefix) -> const SystemFontEntry * {
        for (const auto &e : entries)
            if (e->bold == wantBold && e->italic == wantItalic && (prefix ? anyPrefix(*e) : anyEqual(*e)))
                return e.get();
        return nullptr;
    };
    const SystemFontEntry *found = search(bold, italic, false);
    if (!found) found = search(bold, italic, true);
    if (!found && bold) found = search(false, italic, true);
    if (!found && (bold || italic)) found = search(false, false, true);
    return found;
}

int SystemFontTable::forEachFont(SystemFontCallback callback, void *userData) {
    int calls = 0;
    for (size_t i = 0; i < entries.size();) {
        const SystemFontEntry &e = *entries[i];
        if (!Readable(e.path)) {
            entries.erase(entries.begin() + long(i));
            continue;
        }
        ++i;
        if (!e.hasName || !e.hasPsName) continue;
        ++calls;
        if (!callback(e.kind, e.name.c_str(), e.language, e.psName.c_str(), e.bold, e.italic, userData)) break;
    }
    return calls;
}

void SystemFontTable::sortEntries() {
    struct Keyed {
        std::u16string name;
        std::unique_ptr<SystemFontEntry> entry;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(entries.size());
    for (auto &e : entries) {
        std::u16string key = e->hasName ? ToUtf16(e->name) : std::u16string();
        keyed.push_back({std::move(key), std::move(e)});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        if (a.entry->hasName != b.entry->hasName) return !a.entry->hasName;
        if (a.name != b.name) return a.name < b.name;
        return 2 * a.entry->italic + a.entry->bold < 2 * b.entry->italic + b.entry->bold;
    });
    entries.clear();
    for (Keyed &k : keyed) entries.push_back(std::move(k.entry));
}

DynString *ReadTrueTypeFontNames(const char *path, int faceIndex, int language, bool *boldOut, bool *italicOut) {
    std::unique_ptr<TrueTypeNameTable, void (*)(TrueTypeNameTable *)> table(ReadTrueTypeNameTable(path, faceIndex),
                                                                            FreeTableBuffer);
    if (!table) return nullptr;
    FaceNames names = ReadFaceNames(table.get(), 0);
    if (language) {
        FaceNames local = ReadFaceNames(table.get(), language);
        if (local.hasFamily) names = local;
    }
    if (!names.hasFamily) return nullptr;
    bool bold, italic;
    const std::string name = MakeFaceName(names.family, names.hasStyle ? &names.style : nullptr, &bold, &italic);
    if (boldOut) *boldOut = bold;
    if (italicOut) *italicOut = italic;
    return DynString::fromCStr(name.c_str());
}

namespace tavro {

int SystemDefaultLanguage() {
    const char *locale = nullptr;
    for (const char *var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = getenv(var);
        if (locale && *locale) break;
    }
    const std::string l = locale ? locale : "";
    if (l.rfind("ko", 0) == 0) return kLangKorean;
    if (l.rfind("ja", 0) == 0) return kLangJapanese;
    if (l.rfind("zh_TW", 0) == 0 || l.rfind("zh_HK", 0) == 0) return kLangChineseTraditional;
    if (l.rfind("zh", 0) == 0) return kLangChineseSimplified;
    return kLangEnglishUS;
}

FreeTypeLibrary::FreeTypeLibrary() {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) == 0) library = lib;
}

FreeTypeLibrary::~FreeTypeLibrary() {
    if (library) FT_Done_FreeType(library);
}

}  // namespace tavro
