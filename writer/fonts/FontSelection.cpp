// Turning what a caller knows of a font (a standard name, a default
// appearance's font tag or base name, a collection, a document font) into
// a font of the list, and naming installed fonts that stand for document
// fonts.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <string>

#include "content/EngineConfig.h"
#include "content/font/FontSource.h"
#include "content/font/FontSubstitute.h"
#include "content/font/GfxFont.h"
#include "content/font/SystemFontTable.h"
#include "content/font/TrueTypeNameTable.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/PDFDocEncoding.h"
#include "core/TextString.h"
#include "core/XRefTable.h"
#include "raster/SharedFontEngine.h"
#include "writer/fonts/FontManager.h"
#include "writer/update/CDocUpdateEditor.h"

using tavro::ScopedValue;

namespace {

constexpr size_t kSubsetTagLength = 7;
constexpr int kLangKorean = 18;

const char *const kKoreanNames[] = {"Gulim",        "GulimChe",    "Dotum",         "DotumChe",
                                    "Batang",       "BatangChe",   "Gungsuh",       "GungsuhChe",
                                    "MalgunGothic", "NanumGothic", "NanumMyeongjo", "SamsungKorean"};
const char *const kJapaneseNames[] = {"DroidSansJapanese", "MSGothic", "MSPGothic", "MSMincho", "MSPMincho"};

bool InList(const char *name, const char *const *list, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (strcmp(name, list[i]) == 0) return true;
    return false;
}

// "-Bold", "-Italic", "-BoldItalic" or nothing.
std::string StyleSuffix(bool bold, bool italic) {
    if (!bold && !italic) return {};
    return std::string("-") + (bold ? "Bold" : "") + (italic ? "Italic" : "");
}

// The face name of a font file as the system font table would give it,
// with its style; empty when the file has no name.
std::string FileFontName(const char *path, int faceIndex) {
    bool bold = false, italic = false;
    const tavro::DynStringPtr name(
        ReadTrueTypeFontNames(path, faceIndex, tavro::SystemDefaultLanguage(), &bold, &italic));
    if (!name) return {};
    return name->toStdString() + StyleSuffix(bold, italic);
}

}  // namespace

const char *CollectionFromFontName(const char *name) {
    if (!name) return nullptr;
    if (InList(name, kKoreanNames, std::size(kKoreanNames)) || strstr(name, "Korean")) return "Adobe-Korea1";
    if (InList(name, kJapaneseNames, std::size(kJapaneseNames)) || strstr(name, "Japanese")) return "Adobe-Japan1";
    if (strcmp(name, "MingLiU") == 0 || strcmp(name, "PMingLiU") == 0) return "Adobe-CNS1";
    if (strcmp(name, "SimHei") == 0 || strcmp(name, "SimSun") == 0) return "Adobe-GB1";
    return nullptr;
}

std::string MakeStyledFontName(const char *name) {
    if (!name) return {};
    if (IsBase14FontName(name)) return name;
    EngineConfig *config = tavro::GetEngineConfig();
    if (!config) return {};
    std::lock_guard<std::recursive_mutex> hold(config->configLock);
    bool bold = false, italic = false;
    const tavro::DynStringPtr found(config->findSystemFontDetails(name, &bold, &italic));
    if (!found) return {};
    return found->toStdString() + StyleSuffix(bold, italic);
}

std::string StripSubsetTag(const std::string &name) {
    if (name.size() > kSubsetTagLength && name[kSubsetTagLength - 1] == '+') return name.substr(kSubsetTagLength);
    return name;
}

namespace tavro {

namespace {

// Characters a text asks the fallback search for, and faces it adds: the
// search and the list stay small whatever the text holds.
constexpr size_t kMaxFallbackChars = 4096;
constexpr int kMaxFallbackFonts = 32;

}  // namespace

int FontManager::AddFallbackFontFor(uint32_t u) {
    auto it = fallbackFaces.find(u);
    if (it == fallbackFaces.end()) {
        if (fallbackFaces.size() >= kMaxFallbackChars) return -1;
        SubstituteRequest request;
        request.sample = {u};
        SubstituteFace found;
        if (!FindSubstituteFace(request, &found)) found.path.clear();
        it = fallbackFaces.emplace(u, std::make_pair(found.path, found.faceIndex)).first;
    }
    const auto &[path, faceIndex] = it->second;
    if (path.empty()) return -1;
    // Licences that refuse a subset keep the face out.
    FT_Face face = OpenFontFace(path.c_str(), faceIndex, true);
    if (!face || FT_Get_Char_Index(face, u) == 0) return -1;
    int added = 0;
    for (size_t i = 0; i < fonts.size(); ++i) {
        const CEmbedFont *f = fonts[i].get();
        if (!f->isIdentityH() || f->fontFilePath() != path) continue;
        if (f->getFace() == face) return PassesModeRule(f) && f->HasChar(u) ? int(i) : -1;
        ++added;
    }
    if (added >= kMaxFallbackFonts) return -1;
    const char *psName = FT_Get_Postscript_Name(face);
    auto font =
        std::make_unique<CEmbedFont>(face, psName ? psName : "Fallback", nullptr, "Identity-H", path.c_str(), nullptr);
    if (!PassesModeRule(font.get()) || !font->HasChar(u)) return -1;
    return AppendFont(std::move(font));
}

void FontManager::ResetTemporaryFonts() {
    preferred.clear();
    if (documentFontsHeld) return;
    for (size_t i = fonts.size(); i-- > 0;)
        if (fonts[i]->isDocumentFont()) fonts.erase(fonts.begin() + std::ptrdiff_t(i));
}

int FontManager::SelectFont(const char *name, const char *encoding, const char *resourceName) {
    AddDefaultFonts();
    CEmbedFont *font = AddStandardFont(name, encoding);
    if (!font) return -1;
    font->GetFontObject(editor, resourceName);
    if (font->hasEncoding()) return IndexOf(font);
    fonts.erase(fonts.begin() + IndexOf(font));
    return -1;
}

int FontManager::SelectFontForCollection(const char *collection, const char *name, bool allowSubstitute) {
    const char *encoding = "PDFDocEncoding";
    if (fontMode == 2)
        encoding = "Identity-H";
    else if (const char *cmap = CollectionCMapName(collection))
        encoding = cmap;
    CEmbedFont *font = AddFont(name, collection, encoding, allowSubstitute);
    if (!font) return -1;
    font->GetFontObject(editor, nullptr);
    return IndexOf(font);
}

std::string FontManager::GetFontResourceName(const char *name, const char *resourceName) {
    const int i = SelectFont(name, "PDFDocEncoding", resourceName);
    return i >= 0 ? fonts[size_t(i)]->resourceName() : std::string();
}

std::string FontManager::GetDefaultFontResourceName(const char *name) {
    AddDefaultFonts();
    const char *collection = name ? CollectionFromFontName(name) : nullptr;
    if (!collection && !defaultCollection.empty()) collection = defaultCollection.c_str();
    const int i = SelectFontForCollection(collection, name, false);
    return i >= 0 ? fonts[size_t(i)]->resourceName() : std::string();
}

int FontManager::SelectFontByResourceName(const PDFDict *table, const char *name, bool reset) {
    if (!name || !*name || reset) ResetTemporaryFonts();
    if (!name || !*name) return -1;
    AddDefaultFonts();
    const bool standardAllowed = !(fontMode == 2 && !standardInMode2);
    if (defaultEmbeddingPresent) {
        for (size_t i = 0; i < fonts.size(); ++i) {
            const CEmbedFont *f = fonts[i].get();
            if (!f->hasEncoding() || !PassesModeRule(f)) continue;
            if (!defaultCollection.empty() && !f->isIdentityH() && f->collectionName() != defaultCollection) continue;
            if (f->baseName() == "__DEFAULT_EMBEDDING_TT__") return int(i);
        }
        return -1;
    }
    int found = -1;
    std::string collection;
    if (table) {
        ScopedValue entry, subtype, base;
        table->getResolved(name, &entry);
        if (entry->isDict() && entry->isDictOfType("Font")) {
            entry->dictGetResolved("Subtype", &subtype);
            entry->dictGetResolved("BaseFont", &base);
            std::string baseName = base->isName() ? base->getName() : "";
            const bool cid = subtype->isName("Type0");
            if (!cid && standardAllowed && !baseName.empty()) found = SelectFont(baseName.c_str(), nullptr, name);
            if (found < 0 && cid) {
                ScopedValue descendants, descendant, info, registry, ordering, descSubtype;
                entry->dictGetResolved("DescendantFonts", &descendants);
                if (descendants->isArray() && descendants->arrayGetLength() > 0)
                    descendants->arrayGetResolved(0, &descendant);
                if (descendant->isDict()) {
                    descendant->dictGetResolved("CIDSystemInfo", &info);
                    descendant->dictGetResolved("Subtype", &descSubtype);
                    if (info->isDict()) {
                        info->dictGetResolved("Registry", &registry);
                        info->dictGetResolved("Ordering", &ordering);
                        if (registry->isString() && ordering->isString())
                            collection =
                                registry->getString()->toStdString() + "-" + ordering->getString()->toStdString();
                    }
                    if (descSubtype->isName("CIDFontType2")) baseName = StripSubsetTag(baseName);
                }
            }
            if (found < 0 && !baseName.empty())
                found =
                    SelectFontForCollection(collection.empty() ? nullptr : collection.c_str(), baseName.c_str(), false);
        }
    }
    if (found < 0 && IsBase14FontName(name) && StandardFontIndex(name) >= 0) {
        if (standardAllowed) found = SelectFont(name, nullptr, nullptr);
        if (found < 0) found = SelectFontForCollection(nullptr, name, false);
    }
    for (size_t i = 0; found < 0 && i < fonts.size(); ++i) {
        const CEmbedFont *f = fonts[i].get();
        if (f->hasEncoding() && PassesModeRule(f) && f->baseName() == name) found = int(i);
    }
    if (found < 0) {
        const char *c = !collection.empty() ? collection.c_str() : CollectionFromFontName(name);
        if (!c && !defaultCollection.empty()) c = defaultCollection.c_str();
        found = SelectFontForCollection(c, name, true);
    }
    if (found < 0) return -1;
    const CEmbedFont *f = fonts[size_t(found)].get();
    if (fontMode == 0 && f->isIdentityH()) return -1;
    if (fontMode == 2 && f->hasEncoding() && !f->isIdentityH() && !(f->getStandardMetrics() && standardInMode2))
        return -1;
    preferred.push_back(found);
    return found;
}

int FontManager::SelectFontForEngineFont(GfxFont *font) {
    if (!font) {
        ResetTemporaryFonts();
        return -1;
    }
    if (font->kind == fontType3) return -1;
    AddDefaultFonts();
    int found = -1;
    const char *base = font->baseName ? font->baseName->getCString() : nullptr;
    if (!font->IsCIDFont() && !(fontMode == 2 && !standardInMode2) && base) found = SelectFont(base, nullptr, nullptr);
    if (found < 0 && !font->hasEmbeddedFile()) {
        const std::unique_ptr<FontSourceInfo> source = editor ? font->FindFontSource(editor->xref()) : nullptr;
        if (!source || !source->path) return -1;
        const std::string path = source->path->toStdString();
        const int faceIndex = source->faceIndex;
        FT_Face face = OpenFontFace(path.c_str(), faceIndex, fontMode == 2);
        if (!face) return -1;
        for (size_t i = 0; found < 0 && i < fonts.size(); ++i)
            if (fonts[i]->fontFilePath() == path && fonts[i]->getFace() == face) found = int(i);
        if (found < 0) {
            std::string name = FileFontName(path.c_str(), faceIndex);
            if (name.empty()) {
                name = face->family_name ? face->family_name : "";
                if (face->style_name && *face->style_name) name += std::string("-") + face->style_name;
            }
            const DynString *coll = font->IsCIDFont() ? static_cast<GfxCIDFont *>(font)->getCollection() : nullptr;
            const std::string collection = coll ? coll->toStdString() : "";
            found = SelectFontForCollection(collection.empty() ? nullptr : collection.c_str(), name.c_str(), false);
        }
    }
    if (found < 0 && font->hasEmbeddedFile()) {
        for (size_t i = 0; found < 0 && i < fonts.size(); ++i)
            if (fonts[i]->getEngineFont() == font) found = int(i);
        if (found < 0) {
            if (!fontEngine) {
                // No renderer handed its engine over (tools, tests): one of
                // our own draws the document's programs.
                EngineConfig *config = GetEngineConfig();
                fontEngine = tavro::MakeRef<SharedFontEngine>(!config || config->getEnableFreeType(), true);
            }
            auto made = std::make_unique<CEmbedFont>(editor ? editor->xref() : nullptr, fontEngine.get(), font);
            if (!made->hasRasterFont() || !made->hasFontObject()) return -1;
            found = AppendFont(std::move(made));
        }
    }
    if (found < 0) return -1;
    preferred.push_back(found);
    return found;
}

std::string FontManager::MapToSubstituteFont(GfxFont *font, const char16_t *text, int length, bool *exact,
                                             bool nameTried) {
    if (exact) *exact = false;
    const char *named = font && font->embeddedName ? font->embeddedName->getCString()
                        : font && font->baseName   ? font->baseName->getCString()
                                                   : nullptr;
    if (named && !nameTried) {
        const std::string styled = MakeStyledFontName(StripSubsetTag(named).c_str());
        if (!styled.empty()) {
            if (exact) *exact = true;
            return styled;
        }
    }
    const int32_t flags = font ? font->flags : 0;
    bool fixed = flags & fontFixedPitch, serif = flags & fontSerif;
    const bool cid = font && font->IsCIDFont();
    bool wide = cid || (font && font->kind == fontType3) || (text && length > 0 && !IsPDFDocEncodable(text, length));
    std::string collection;
    if (cid) {
        auto *c = static_cast<GfxCIDFont *>(font);
        if (c->getCollection()) collection = c->getCollection()->toStdString();
        if (!fixed && c->hasUniformWidths()) fixed = true;
    }
    if (serif && named) {
        std::string lower = named;
        for (char &ch : lower) ch = char(tolower(static_cast<unsigned char>(ch)));
        if (lower.find("gothic") != std::string::npos || lower.find("sans") != std::string::npos) serif = false;
    }
    if (wide && collection.empty()) collection = defaultCollection;
    if (!collection.empty()) {
        EngineConfig *config = GetEngineConfig();
        std::string path;
        int faceIndex = 0;
        if (config) {
            auto find = [&](const std::string &key) {
                int face = 0;
                const tavro::DynStringPtr p(config->findCollectionFont(key.c_str(), &face));
                if (!p) return false;
                path = p->toStdString();
                faceIndex = face;
                return true;
            };
            const std::string styled = collection + (serif ? "-SERIF" : "-SANS");
            bool hit = find(styled);
            if (fixed) hit = find(styled + "-FIXED") || hit;
            if (!hit) find(collection);
        }
        if (!path.empty()) {
            const std::string name = FileFontName(path.c_str(), faceIndex);
            if (!name.empty()) return name;
        }
    }
    if ((SystemDefaultLanguage() & 0x3FF) == kLangKorean && wide)
        return std::string(serif ? "Batang" : "Gulim") + (fixed ? "Che" : "");
    return fixed ? "Courier" : serif ? "Times-Roman" : "Helvetica";
}

std::string FontManager::GetSubstituteFontName(int index, const char16_t *text, int length, bool *exact) {
    if (exact) *exact = false;
    const CEmbedFont *f = GetFont(index);
    GfxFont *engine = f ? f->getEngineFont() : nullptr;
    if (!engine) return MapToSubstituteFont(nullptr, text, length, exact);
    // The installed font of the document font's name, when the list has
    // none of that name or the one it has shows the whole text.
    const char *named = engine->embeddedName ? engine->embeddedName->getCString()
                        : engine->baseName   ? engine->baseName->getCString()
                                             : nullptr;
    const std::string styled = named ? MakeStyledFontName(StripSubsetTag(named).c_str()) : std::string();
    if (!styled.empty()) {
        const int chosen = SelectFontByResourceName(nullptr, styled.c_str(), false);
        bool showsAll = true;
        for (int i = 0; chosen >= 0 && text && i < length && showsAll; ++i) showsAll = HasGlyph(chosen, text[i]);
        if (showsAll) {
            if (exact) *exact = true;
            return styled;
        }
    }
    return MapToSubstituteFont(engine, text, length, exact, true);
}

}  // namespace tavro
