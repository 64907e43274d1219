#include "content/font/FontSource.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "content/EngineConfig.h"
#include "content/font/BuiltinFontTables.h"
#include "content/font/CodeToUnicodeMap.h"
#include "content/font/FontIdentify.h"
#include "content/font/FontSubstitute.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/EngineError.h"
#include "core/TextString.h"
#include "core/WideText.h"

using tavro::ScopedValue;

namespace {

// The font's name as UTF-8: marked UTF-16 decoded, other bytes kept when
// they are UTF-8, else read as Latin-1.
tavro::DynStringPtr NameAsUtf8(const DynString *name) {
    if (name->hasUtf16BEMark()) return tavro::DynStringPtr(TextStringToUtf8(name));
    return tavro::DynStringPtr(LocalTextToUtf8(name->getCString()));
}

bool FileExists(const char *path) {
    struct stat st;
    return path && stat(path, &st) == 0;
}

std::unique_ptr<FontSourceInfo> FileSourceByName(EngineConfig *config, const char *name, bool cidFont) {
    int face = 0;
    tavro::DynStringPtr path = config->findFontFileByName(name, &face);
    if (!path) return nullptr;
    std::unique_ptr<FontSourceInfo> source = MakeFileFontSource(std::move(path), cidFont);
    if (source) source->faceIndex = face;
    return source;
}

// A collection's default face as the source of a CID font (path taken
// over, may be null), reported as a substitution.
std::unique_ptr<FontSourceInfo> CollectionFileSource(tavro::DynStringPtr path, int face, const DynString *fontName) {
    if (!path) return nullptr;
    const tavro::DynStringPtr shownPath = tavro::CopyDynString(path.get());
    std::unique_ptr<FontSourceInfo> source = MakeFileFontSource(std::move(path), true);
    if (source) {
        source->faceIndex = face;
        EmitEngineError(errSyntaxWarning, -1, "Substituting font '{0:t}' for '{1:t}'", shownPath.get(), fontName);
    }
    return source;
}

// Unicode values of the characters a composite font can show, for the
// choice of a face that has them.
constexpr size_t kSampleSize = 64;
constexpr uint32_t kFirstPrintable = 0x21;

std::vector<uint32_t> UnicodeSample(const GfxCIDFont *font) {
    std::vector<uint32_t> sample;
    CodeToUnicodeMap *map = font->getUnicodeMap();
    if (!map) return sample;
    if (!map->isIdentity()) {
        for (int code = 0; code < map->getLength() && sample.size() < kSampleSize; ++code) {
            uint32_t u[2];
            if (map->mapCode(uint32_t(code), u, 2) != 1 || u[0] < kFirstPrintable) continue;
            if (std::find(sample.begin(), sample.end(), u[0]) == sample.end()) sample.push_back(u[0]);
        }
    }
    map->release();
    return sample;
}

tavro::SubstituteRequest RequestFor(const GfxCIDFont *font) {
    tavro::SubstituteRequest request;
    if (font->baseName) request.pdfName = font->baseName->toStdString();
    request.fontWeight = font->fontWeight;
    request.forceBold = (font->flags & fontForceBold) != 0;
    request.italic = (font->flags & fontItalic) != 0;
    request.serif = (font->flags & fontSerif) != 0;
    request.fixedPitch = (font->flags & fontFixedPitch) != 0;
    request.sample = UnicodeSample(font);
    return request;
}

// Lower-case letters and digits only: "Times New Roman" is "timesnewroman".
std::string Squeezed(const std::string &name) {
    std::string out;
    for (unsigned char c : name)
        if (std::isalnum(c)) out += char(std::tolower(c));
    return out;
}

// An installed face fontconfig picks for a composite font nothing else
// stands in for (office documents name Arial or Calibri in Identity-H
// fonts); its glyphs are reached through the font's Unicode values, or by
// the codes themselves where the face keeps the named font's glyph order.
std::unique_ptr<FontSourceInfo> FontconfigSource(GfxCIDFont *font, const DynString *shownName) {
    tavro::SubstituteFace face;
    if (!tavro::FindSubstituteFace(RequestFor(font), &face)) return nullptr;
    switch (IdentifyFontFile(face.path.c_str())) {
        case FontFileKind::TrueType:
        case FontFileKind::TrueTypeCollection:
        case FontFileKind::OpenTypeCff:
        case FontFileKind::OpenTypeCffCid: break;
        default: return nullptr;
    }
    auto source = std::make_unique<FontSourceInfo>();
    source->isFile = true;
    // Opened as a TrueType CID font: glyphs through its Unicode map.
    source->kind = fontCIDType2;
    source->path = tavro::MakeDynString(std::string_view(face.path));
    source->faceIndex = face.faceIndex;
    EmitEngineError(errSyntaxWarning, -1, "Substituting font '{0:s}' for '{1:t}'", face.path.c_str(), shownName);
    return source;
}

}  // namespace

namespace tavro {

bool SharesGlyphOrder(const std::string &pdfName, const std::string &faceFamily) {
    // Metric-compatible faces drawn with the glyph order of the fonts they
    // stand for: a code that is a glyph index of one is the same glyph in
    // the other.
    static const struct {
        const char *named, *face;
    } kTwins[] = {{"arial", "liberationsans"},          {"arial", "arimo"},
                  {"timesnewroman", "liberationserif"}, {"timesnewroman", "tinos"},
                  {"couriernew", "liberationmono"},     {"couriernew", "cousine"}};
    const std::string named = Squeezed(ParseFontNameStyle(pdfName).family), family = Squeezed(faceFamily);
    for (const auto &t : kTwins)
        if (named == t.named && family == t.face) return true;
    return false;
}

bool FindGlyphOrderTwin(const GfxCIDFont *font, SubstituteFace *face) {
    if (!font->baseName || font->kind != fontCIDType2 || font->hasEmbeddedFile() || font->cidToGlyph) return false;
    return FindSubstituteFace(RequestFor(font), face) && SharesGlyphOrder(font->baseName->toStdString(), face->family);
}

}  // namespace tavro

std::unique_ptr<FontSourceInfo> MakeFileFontSource(tavro::DynStringPtr path, bool cidFont) {
    GfxFontKind kind = fontUnknown;
    switch (IdentifyFontFile(path->getCString())) {
        case FontFileKind::Type1:
        case FontFileKind::Type1Pfb: kind = fontType1; break;
        case FontFileKind::Cff: kind = fontType1C; break;
        case FontFileKind::CffCid: kind = fontCIDType0C; break;
        case FontFileKind::TrueType:
        case FontFileKind::TrueTypeCollection: kind = cidFont ? fontCIDType2 : fontTrueType; break;
        case FontFileKind::OpenTypeCff: kind = fontType1COT; break;
        case FontFileKind::OpenTypeCffCid: kind = fontCIDType0COT; break;
        default: break;
    }
    if (kind == fontUnknown || IsCIDFontKind(kind) != cidFont) return nullptr;
    auto source = std::make_unique<FontSourceInfo>();
    source->isFile = true;
    source->kind = kind;
    source->path = std::move(path);
    return source;
}

int32_t GfxFont::substituteFlags() const {
    const tavro::FontNameStyle style =
        tavro::RequestedFontStyle(baseName ? baseName->toStdString() : std::string(), fontWeight);
    return flags | (style.bold ? int32_t(fontForceBold) : 0) | (style.italic ? int32_t(fontItalic) : 0);
}

std::unique_ptr<FontSourceInfo> GfxFont::FindFontSource(XRefTable *xref) {
    // 1. Type 3 glyphs are content streams.
    if (kind == fontType3) return nullptr;

    // 2. The embedded program.
    const ObjRef embedded = getEmbeddedFileRef();
    if (embedded.num >= 0) {
        PDFValue ref;
        ScopedValue program;
        ref.initRef(embedded.num, embedded.gen);
        if (ref.resolve(xref, &program)->isStream()) {
            auto source = std::make_unique<FontSourceInfo>();
            source->kind = kind;
            source->embeddedRef = embedded;
            return source;
        }
        EmitEngineError(errSyntaxError, -1, "Embedded font object is wrong type");
    }

    EngineConfig *config = tavro::GetEngineConfig();
    if (!config) return nullptr;
    const bool cid = IsCIDFont();
    // Codes that are glyph indices of one installed face are drawn with it.
    if (cid) {
        const std::string &twin = static_cast<GfxCIDFont *>(this)->glyphOrderFace;
        if (!twin.empty()) {
            auto source = std::make_unique<FontSourceInfo>();
            source->isFile = true;
            source->kind = fontCIDType2;
            source->path = tavro::MakeDynString(std::string_view(twin));
            source->faceIndex = static_cast<GfxCIDFont *>(this)->glyphOrderFaceIndex;
            return source;
        }
    }
    // 3-5. Only a named font can be found by name.
    if (baseName) {
        if (std::unique_ptr<FontSourceInfo> source = FileSourceByName(config, baseName->getCString(), cid))
            return source;
        if (!cid) {
            const int alias = static_cast<Gfx8BitFont *>(this)->base14Alias;
            if (alias >= 0)
                if (std::unique_ptr<FontSourceInfo> source =
                        FileSourceByName(config, tavro::kStandardFonts[alias].name, false))
                    return source;
        }
        const tavro::DynStringPtr utf8 = NameAsUtf8(baseName.get());
        int faceKind = 0, face = 0;
        tavro::DynStringPtr path = config->findSystemFontByPsName(utf8->getCString(), &faceKind, &face);
        if (!path) path = config->findSystemFont(utf8->getCString(), &faceKind, &face);
        if (path) {
            // A face that was installed and is gone gets no stand-in.
            if (!FileExists(path->getCString())) return nullptr;
            auto source = std::make_unique<FontSourceInfo>();
            source->isFile = true;
            source->kind = cid ? fontCIDType2 : fontTrueType;
            source->path = std::move(path);
            source->faceIndex = face;
            return source;
        }
    }
    const tavro::DynStringPtr shownName =
        baseName ? tavro::CopyDynString(baseName.get()) : tavro::MakeDynString("(unnamed)");

    // 6. A standard font by class for a simple font.
    if (!cid) {
        const int index = tavro::SubstituteFontIndex(substituteFlags());
        const char *standard = tavro::kSubstituteFontNames[index];
        std::unique_ptr<FontSourceInfo> source = FileSourceByName(config, standard, false);
        if (source) {
            source->substituteIndex = index;
            EmitEngineError(errSyntaxWarning, -1, "Substituting font '{0:s}' for '{1:t}'", standard, shownName.get());
        }
        return source;
    }

    // 7. A CID font: the collection's default face of its class.
    GfxCIDFont *cidFont = static_cast<GfxCIDFont *>(this);
    const DynString *coll = cidFont->getCollection();
    std::unique_ptr<FontSourceInfo> source;
    if (coll) {
        std::string lower = baseName ? baseName->toStdString() : std::string();
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        // Serif by its flags or by a name of the serif (Ming, Song)
        // styles, unless its name says gothic or sans.
        auto named = [&lower](std::initializer_list<const char *> words) {
            return std::any_of(words.begin(), words.end(),
                               [&lower](const char *w) { return lower.find(w) != std::string::npos; });
        };
        const bool serif =
            !named({"gothic", "sans"}) &&
            ((flags & fontSerif) || named({"mincho", "ming", "song", "simsun", "msung", "heiseimin", "ryumin", "kozmin",
                                           "myeongjo", "batang", "gungsuh", "kaiti", "serif"}));
        const bool fixed = (flags & fontFixedPitch) || cidFont->hasUniformWidths();
        const std::string classKey = coll->toStdString() + (serif ? "-SERIF" : "-SANS");
        int face = 0;
        tavro::DynStringPtr path = config->findCollectionFont(classKey.c_str(), &face);
        if (fixed) {
            int fixedFace = 0;
            if (tavro::DynStringPtr fixedPath = config->findCollectionFont((classKey + "-FIXED").c_str(), &fixedFace)) {
                path = std::move(fixedPath);
                face = fixedFace;
            }
        }
        source = CollectionFileSource(std::move(path), face, shownName.get());
        if (!source)
            source = CollectionFileSource(config->findCollectionFont(coll->getCString(), &face), face, shownName.get());
    }
    // 8. A face of the system by the font's family and style.
    if (!source) source = FontconfigSource(cidFont, shownName.get());
    return source;
}

bool IsBase14FontName(const char *name) {
    if (!name) return false;
    if (std::strcmp(name, "Times") == 0) return true;
    for (const tavro::StandardFontMetrics &m : tavro::kStandardFonts)
        if (std::strcmp(m.name, name) == 0) return true;
    return false;
}

tavro::DynStringPtr NormalizeBase14FontName(const char *family, bool bold, bool italic) {
    const std::string f = family ? family : "";
    std::string out = f;
    if (f == "Courier" || f == "Helvetica") {
        if (bold || italic) out += std::string("-") + (bold ? "Bold" : "") + (italic ? "Oblique" : "");
    } else if (f == "Times-Roman") {
        if (bold || italic) out = std::string("Times-") + (bold ? "Bold" : "") + (italic ? "Italic" : "");
    } else if (f == "Times") {
        out += bold && italic ? "-BoldItalic" : bold ? "-Bold" : italic ? "-Italic" : "-Roman";
    }
    return tavro::MakeDynString(out.c_str());
}
