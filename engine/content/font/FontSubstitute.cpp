#include "content/font/FontSubstitute.h"

#include <fontconfig/fontconfig.h>

#include <cctype>
#include <memory>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

#include "content/font/FontFolderConfig.h"
#include "content/font/SubstituteCache.h"

namespace {

// A subset tag is six capital letters and a plus sign.
constexpr size_t kSubsetTagLength = 7;
// Weights of FontDescriptor FontWeight from which a face is bold.
constexpr int kBoldWeight = 600;
constexpr int kSemiBoldWeight = 550;
// A face that lacks at most this share of the sample still stands in.
constexpr double kMissingShareAllowed = 0.05;

bool EndsWithWord(const std::string &s, const char *word, size_t *at) {
    const std::string w = word;
    if (s.size() < w.size()) return false;
    const size_t pos = s.size() - w.size();
    if (s.compare(pos, w.size(), w) != 0) return false;
    *at = pos;
    return true;
}

// "TimesNewRoman" → "Times New Roman": a capital after a small letter
// starts a word.
std::string SpacedFamily(const std::string &family) {
    std::string out;
    for (size_t i = 0; i < family.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(family[i]);
        if (i > 0 && std::isupper(c) && std::islower(static_cast<unsigned char>(family[i - 1]))) out.push_back(' ');
        out.push_back(family[i]);
    }
    return out;
}

// Substitutes are matched in the full configuration, rules included (the
// font list elsewhere reads only the folders): the metric aliases live in
// the rules.
std::mutex &ConfigLock() {
    static std::mutex lock;
    return lock;
}

struct PatternDeleter {
    void operator()(FcPattern *p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

// The share of the sample the matched face lacks.
double MissingShare(FcPattern *match, const std::vector<uint32_t> &sample) {
    if (sample.empty()) return 0;
    FcCharSet *charset = nullptr;
    if (FcPatternGetCharSet(match, FC_CHARSET, 0, &charset) != FcResultMatch || !charset) return 1;
    size_t missing = 0;
    for (uint32_t u : sample)
        if (!FcCharSetHasChar(charset, u)) ++missing;
    return double(missing) / double(sample.size());
}

PatternPtr MatchFace(FcConfig *config, const tavro::SubstituteRequest &r, const tavro::FontNameStyle &style,
                     bool withSample) {
    PatternPtr pattern(FcPatternCreate());
    if (!pattern) return nullptr;
    FcPattern *p = pattern.get();
    const auto *family = reinterpret_cast<const FcChar8 *>(style.family.c_str());
    if (!style.family.empty()) FcPatternAddString(p, FC_FAMILY, family);
    const std::string spaced = SpacedFamily(style.family);
    if (spaced != style.family) FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8 *>(spaced.c_str()));
    const char *generic = r.fixedPitch ? "monospace" : r.serif ? "serif" : "sans-serif";
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8 *>(generic));
    int weight = FC_WEIGHT_REGULAR;
    if (tavro::RequestedFontStyle(r.pdfName, r.fontWeight).bold || r.forceBold)
        weight = FC_WEIGHT_BOLD;
    else if (r.fontWeight >= kSemiBoldWeight)
        weight = FC_WEIGHT_DEMIBOLD;
    FcPatternAddInteger(p, FC_WEIGHT, weight);
    FcPatternAddInteger(p, FC_SLANT, style.italic || r.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(p, FC_SCALABLE, FcTrue);
    if (withSample) {
        FcCharSet *charset = FcCharSetCreate();
        for (uint32_t u : r.sample) FcCharSetAddChar(charset, u);
        FcPatternAddCharSet(p, FC_CHARSET, charset);
        FcCharSetDestroy(charset);
    }
    if (!FcConfigSubstitute(config, p, FcMatchPattern)) return nullptr;
    FcDefaultSubstitute(p);
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(config, p, &result));
    if (result != FcResultMatch) return nullptr;
    return match;
}

bool IsSfntFace(FcPattern *match) {
    FcChar8 *format = nullptr;
    if (FcPatternGetString(match, FC_FONTFORMAT, 0, &format) != FcResultMatch || !format) return false;
    const std::string f = reinterpret_cast<const char *>(format);
    return f == "TrueType" || f == "CFF";
}

}  // namespace

namespace tavro {

FontNameStyle ParseFontNameStyle(const std::string &pdfName) {
    std::string s = pdfName;
    if (s.size() > kSubsetTagLength && s[kSubsetTagLength - 1] == '+') {
        bool tag = true;
        for (size_t i = 0; i + 1 < kSubsetTagLength; ++i) tag = tag && std::isupper(static_cast<unsigned char>(s[i]));
        if (tag) s.erase(0, kSubsetTagLength);
    }
    FontNameStyle out;
    // The style follows a comma or hyphen ("Arial,Bold", "Arial-BoldMT");
    // without one it may end the name ("ArialBold").
    size_t cut = s.find_first_of(",-");
    std::string style = cut == std::string::npos ? std::string() : s.substr(cut + 1);
    std::string family = cut == std::string::npos ? s : s.substr(0, cut);
    for (const char *suffix : {"PSMT", "MT", "PS"}) {
        size_t at = 0;
        if (EndsWithWord(family, suffix, &at) && at > 0) family.erase(at);
        if (EndsWithWord(style, suffix, &at)) style.erase(at);
    }
    if (style.empty()) {
        for (const char *word : {"BoldItalic", "BoldOblique", "Bold", "Italic", "Oblique"}) {
            size_t at = 0;
            if (EndsWithWord(family, word, &at) && at > 0) {
                style = family.substr(at);
                family.erase(at);
                break;
            }
        }
    }
    out.family = family;
    out.bold = style.find("Bold") != std::string::npos || style.find("Demi") != std::string::npos ||
               style.find("Black") != std::string::npos || style.find("Heavy") != std::string::npos ||
               style.find("Semibold") != std::string::npos || style.find("SemiBold") != std::string::npos;
    out.italic = style.find("Italic") != std::string::npos || style.find("Oblique") != std::string::npos;
    return out;
}

FontNameStyle RequestedFontStyle(const std::string &pdfName, int fontWeight) {
    FontNameStyle style = ParseFontNameStyle(pdfName);
    style.bold = style.bold || fontWeight >= kBoldWeight;
    return style;
}

bool FindSubstituteFace(const SubstituteRequest &request, SubstituteFace *out) {
    std::lock_guard<std::mutex> hold(ConfigLock());
    // An answer of an earlier run, while the face it names is still there:
    // the whole configuration is not loaded for it.
    const std::string key = SubstituteKey(request);
    CachedSubstitute cached;
    if (FindCachedSubstitute(key, &cached)) {
        struct stat st;
        if (!cached.found) return false;
        if (stat(cached.face.path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            access(cached.face.path.c_str(), R_OK) == 0) {
            *out = cached.face;
            return true;
        }
    }
    SubstituteFace found;
    const bool ok = MatchSubstituteFace(request, &found);
    StoreCachedSubstitute(key, CachedSubstitute{ok, ok ? found : SubstituteFace()});
    if (ok) *out = found;
    return ok;
}

bool MatchSubstituteFace(const SubstituteRequest &request, SubstituteFace *out) {
    FcConfig *config = tavro::FullFontConfig();
    if (!config) return false;
    const FontNameStyle style = ParseFontNameStyle(request.pdfName);
    PatternPtr match = MatchFace(config, request, style, false);
    // The family's stand-in first; a face that lacks the text gives way to
    // one that has it (a CJK font under a Latin name).
    if (!match || !IsSfntFace(match.get()) || MissingShare(match.get(), request.sample) > kMissingShareAllowed) {
        PatternPtr covering = MatchFace(config, request, style, true);
        if (covering && IsSfntFace(covering.get())) match = std::move(covering);
    }
    if (!match || !IsSfntFace(match.get())) return false;
    FcChar8 *file = nullptr;
    int index = 0;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file) return false;
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
    out->path = reinterpret_cast<const char *>(file);
    FcChar8 *family = nullptr;
    if (FcPatternGetString(match.get(), FC_FAMILY, 0, &family) == FcResultMatch && family)
        out->family = reinterpret_cast<const char *>(family);
    // Named instances of variable fonts carry the instance above bit 16.
    out->faceIndex = index & 0xFFFF;
    return true;
}

}  // namespace tavro
