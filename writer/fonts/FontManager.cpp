// The manager's font list: faces opened once per path, face and check,
// fonts found through the engine's font configuration, the default fonts
// of every document and the finishing of the fonts written with.
#include "writer/fonts/FontManager.h"
#include "writer/fonts/RichFreeText.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cstdio>
#include <cstring>

#include "content/EngineConfig.h"
#include "content/font/BuiltinFontTables.h"
#include "content/font/FontIdentify.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "raster/SharedFontEngine.h"
#include "writer/TrueTypeSubset.h"

namespace tavro {
namespace {

constexpr uint16_t kNoOS2Version = 0xFFFF;
// fsType bit 1: restricted-licence embedding.
constexpr uint16_t kFsRestrictedBit = 0x2;
constexpr const char *kDefaultEmbedding = "__DEFAULT_EMBEDDING_TT__";
constexpr const char *kTrueTypePrefix = "__TTF__";
constexpr const char *kCollections[] = {"Adobe-Korea1", "Adobe-Japan1", "Adobe-CNS1", "Adobe-GB1"};
// Kinds of the system font table: single file and collection.
constexpr int kSystemFontFile = 2;
constexpr int kSystemFontCollection = 3;
// Windows language ids.
constexpr int kLangKorean = 18;
constexpr int kLangJapanese = 17;
constexpr int kLangChinese = 4;
constexpr int kSubLangTraditional = 1;
constexpr int kSubLangSimplified = 2;

bool SameString(const std::string &a, const char *b) { return b ? a == b : a.empty(); }

// The configuration's file for a lookup, with its face index.
struct FoundFile {
    std::string path;
    int faceIndex = 0;
    explicit operator bool() const { return !path.empty(); }
};

// Callers look up first, in a statement of its own, so the face index
// passed is the one the lookup set.
FoundFile Take(tavro::DynStringPtr path, int faceIndex) {
    FoundFile f;
    if (path) {
        f.path = path->toStdString();
        f.faceIndex = faceIndex;
    }
    return f;
}

FoundFile FindByName(const char *name) {
    EngineConfig *config = GetEngineConfig();
    if (!config || !name) return {};
    int face = 0;
    tavro::DynStringPtr path(config->findFontFileByName(name, &face));
    return Take(std::move(path), face);
}

FoundFile FindSystem(const char *name, int *kind) {
    EngineConfig *config = GetEngineConfig();
    if (!config || !name) return {};
    int face = 0;
    *kind = 0;
    tavro::DynStringPtr path(config->findSystemFont(name, kind, &face));
    return Take(std::move(path), face);
}

FoundFile FindCollection(const char *key) {
    EngineConfig *config = GetEngineConfig();
    if (!config || !key) return {};
    int face = 0;
    tavro::DynStringPtr path(config->findCollectionFont(key, &face));
    return Take(std::move(path), face);
}

bool IsTrueTypeFile(FontFileKind k) { return k == FontFileKind::TrueType || k == FontFileKind::TrueTypeCollection; }

}  // namespace

const char *CollectionCMapName(const char *collection) {
    static const char *const kCMaps[] = {"UniKS-UCS2-H", "UniJIS-UCS2-H", "UniCNS-UCS2-H", "UniGB-UCS2-H"};
    if (!collection) return nullptr;
    for (size_t i = 0; i < std::size(kCollections); ++i)
        if (strcmp(collection, kCollections[i]) == 0) return kCMaps[i];
    return nullptr;
}

const char *CollectionForLanguage(int langId) {
    const int primary = langId & 0x3FF, sub = langId >> 10;
    if (primary == kLangKorean) return "Adobe-Korea1";
    if (primary == kLangJapanese) return "Adobe-Japan1";
    if (primary == kLangChinese && sub == kSubLangTraditional) return "Adobe-CNS1";
    if (primary == kLangChinese && sub == kSubLangSimplified) return "Adobe-GB1";
    return nullptr;
}

FontManager::FontManager(CDocUpdateEditor *editorA) : editor(editorA) {
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
    InstallRichFreeTextLayout();
}

FontManager::~FontManager() {
    fonts.clear();
    fontEngine.reset();
    for (auto &[key, face] : faces) FT_Done_Face(face);
    faces.clear();
    if (library) FT_Done_FreeType(library);
}

FT_Face FontManager::OpenFontFace(const char *path, int faceIndex, bool check) {
    if (!path) return nullptr;
    const std::string key = std::string(path) + "::" + std::to_string(faceIndex) + "-" + (check ? "1" : "0");
    auto it = faces.find(key);
    if (it != faces.end()) return it->second;
    if (!library) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path, faceIndex, &face) != 0) return nullptr;
    if (check) {
        const auto *os2 = static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        bool refused = !os2 || os2->version == kNoOS2Version || (os2->fsType & kFsRestrictedBit);
        if (!refused) {
            // A subset is what we embed: no-subsetting and bitmap-only
            // licences refuse it too.
            TrueTypeTables tables(path, faceIndex);
            const TrueTypeEmbedding rights = GetTrueTypeEmbedding(&tables);
            refused = !rights.maySubset || rights.bitmapOnly;
        }
        if (refused) {
            FT_Done_Face(face);
            return nullptr;
        }
    }
    faces.emplace(key, face);
    return face;
}

void FontManager::SetSharedFontEngine(SharedFontEngine *engine) {
    fontEngine = tavro::RefPtr<SharedFontEngine>::share(engine);
}

int FontManager::IndexOf(const CEmbedFont *font) const {
    for (size_t i = 0; i < fonts.size(); ++i)
        if (fonts[i].get() == font) return int(i);
    return -1;
}

int FontManager::AppendFont(std::unique_ptr<CEmbedFont> font) {
    fonts.push_back(std::move(font));
    return int(fonts.size()) - 1;
}

CEmbedFont *FontManager::AddFont(const char *name, const char *collection, const char *encoding, bool allowSubstitute) {
    const bool identity = encoding && strcmp(encoding, "Identity-H") == 0;
    if (!identity) {
        for (auto &f : fonts)
            if (!f->isDocumentFont() && SameString(f->collectionName(), collection) &&
                SameString(f->encodingName(), encoding) && SameString(f->baseName(), name))
                return f.get();
        FoundFile file;
        int standardIndex = -1;
        if (name) {
            file = FindByName(name);
            if (file) {
                standardIndex = StandardFontIndex(name);
            } else {
                int kind = 0;
                file = FindSystem(name, &kind);
            }
        } else if (collection) {
            file = FindCollection(collection);
        }
        if (!file && allowSubstitute && collection) file = FindCollection(collection);
        if (!file) return nullptr;
        const FontFileKind kind = IdentifyFontFile(file.path.c_str());
        FT_Face face = nullptr;
        const StandardFontMetrics *standard = standardIndex >= 0 ? &kStandardFonts[standardIndex] : nullptr;
        if (standard) {
            if (kind == FontFileKind::Type1 || kind == FontFileKind::Type1Pfb) {
                face = OpenFontFace(file.path.c_str(), file.faceIndex, false);
            } else if (IsTrueTypeFile(kind)) {
                face = OpenFontFace(file.path.c_str(), file.faceIndex, false);
                standard = nullptr;
            }
        } else if (IsTrueTypeFile(kind) || kind == FontFileKind::OpenTypeCffCid) {
            face = OpenFontFace(file.path.c_str(), file.faceIndex, false);
        }
        if (!face && !standard) return nullptr;
        const int i = AppendFont(std::make_unique<CEmbedFont>(face, name, collection, encoding, nullptr, standard));
        return fonts[size_t(i)].get();
    }
    FoundFile file;
    auto keep = [&file](FoundFile f) {
        if (f && IsTrueTypeFile(IdentifyFontFile(f.path.c_str()))) file = f;
    };
    if (name) {
        keep(FindByName(name));
        if (!file) {
            int kind = 0;
            FoundFile f = FindSystem(name, &kind);
            if (kind == kSystemFontFile || kind == kSystemFontCollection) keep(f);
        }
        if (!file && !collection) keep(FindByName((std::string(kTrueTypePrefix) + name).c_str()));
    } else if (collection) {
        keep(FindCollection(collection));
    }
    if (!file && allowSubstitute && collection) keep(FindCollection(collection));
    if (!file) return nullptr;
    FT_Face face = OpenFontFace(file.path.c_str(), file.faceIndex, true);
    if (!face) return nullptr;
    for (auto &f : fonts)
        if (f->isIdentityH() && f->fontFilePath() == file.path && f->getFace() == face) return f.get();
    const int i =
        AppendFont(std::make_unique<CEmbedFont>(face, name, collection, "Identity-H", file.path.c_str(), nullptr));
    return fonts[size_t(i)].get();
}

CEmbedFont *FontManager::AddStandardFont(const char *name, const char *encoding) {
    const int index = StandardFontIndex(name);
    if (index < 0) return nullptr;
    const StandardFontMetrics *entry = &kStandardFonts[index];
    const bool ownEncoding = strcmp(name, "Symbol") == 0 || strcmp(name, "ZapfDingbats") == 0;
    if (!encoding && !ownEncoding) encoding = "PDFDocEncoding";
    for (auto &f : fonts)
        if (f->getStandardMetrics() == entry) return f.get();
    const int i = AppendFont(std::make_unique<CEmbedFont>(nullptr, name, nullptr, encoding, nullptr, entry));
    return fonts[size_t(i)].get();
}

int FontManager::AddDefaultFonts() {
    if (!fonts.empty()) return int(fonts.size());
    AddFont(kDefaultEmbedding, nullptr, "PDFDocEncoding", false);
    for (const char *c : kCollections) AddFont(kDefaultEmbedding, c, CollectionCMapName(c), false);
    AddStandardFont("Helvetica", "PDFDocEncoding");
    AddFont("Helvetica", nullptr, "PDFDocEncoding", false);
    if (!defaultCollection.empty())
        AddFont(nullptr, defaultCollection.c_str(), CollectionCMapName(defaultCollection.c_str()), false);
    AddFont(kDefaultEmbedding, nullptr, "Identity-H", false);
    for (const char *c : kCollections) AddFont(kDefaultEmbedding, c, "Identity-H", false);
    AddFont("Helvetica", nullptr, "Identity-H", false);
    for (const char *c : kCollections) AddFont(nullptr, c, "Identity-H", false);
    for (const char *c : kCollections)
        AddFont((std::string(kTrueTypePrefix) + c).c_str(), nullptr, "Identity-H", false);
    AddFont("NanumGothic", nullptr, "Identity-H", false);
    AddFont("DroidSansFallback", nullptr, "Identity-H", false);
    if (fonts.empty()) AddStandardFont("Helvetica", "PDFDocEncoding");
    defaultEmbeddingPresent = false;
    for (auto &f : fonts)
        if (f->baseName() == kDefaultEmbedding) defaultEmbeddingPresent = true;
    return int(fonts.size());
}

void FontManager::CompleteFont(CEmbedFont *font) {
    if (font->isCMapFont())
        font->UpdateCIDWidths(editor);
    else if (font->isIdentityH() && !font->fontFilePath().empty())
        font->FinishEmbedding(editor);
    font->modified = false;
}

void FontManager::FinishFonts() {
    for (auto &f : fonts)
        if (f->isComposite() && f->modified) CompleteFont(f.get());
}

bool FontManager::PassesModeRule(const CEmbedFont *font) const {
    switch (fontMode) {
        case 0: return !font->isIdentityH();
        case 2: return font->isIdentityH() || (font->getStandardMetrics() && standardInMode2);
        default: return true;
    }
}

bool FontManager::HasGlyph(int index, uint32_t u) const {
    const CEmbedFont *f = GetFont(index);
    return f && f->HasChar(u);
}

int FontManager::GetEngineCodeWidth(int index, uint32_t code) const {
    const CEmbedFont *f = GetFont(index);
    return f ? f->GetEngineCodeWidth(code) : 0;
}

}  // namespace tavro
