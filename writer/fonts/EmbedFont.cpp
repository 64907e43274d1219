// The font itself: metrics, character codes and widths, and the objects of
// the simple kinds (standard Type 1 and referenced TrueType fonts).
#include "writer/fonts/EmbedFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "content/EngineConfig.h"
#include "content/font/BuiltinFontTables.h"
#include "content/font/BuiltinGlyphTables.h"
#include "content/font/CodeToCidMap.h"
#include "content/font/FontNameTables.h"
#include "content/font/GfxFont.h"
#include "content/font/NameCodeHash.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/PDFDocEncoding.h"
#include "core/XRefTable.h"
#include "writer/XPDObj.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/fonts/FontObjects.h"
#include "writer/update/CDocUpdateEditor.h"

using tavro::IntValue;
using tavro::NameValue;
using tavro::ScopedValue;
using tavro::StringValue;

namespace {

// Bounds of the ascent and descent written for layout: taller bounding
// boxes come from a few stray glyphs, not from the lines' height.
constexpr int kAscentCap = 1300;
constexpr int kDescentCap = -200;
constexpr int kEm = 1000;
constexpr int kStandardFontCount = tavro::kBuiltinFontCount;

const char *const kStandardShortNames[kStandardFontCount] = {"Cour", "CoBo", "CoBO", "CoOb", "Helv", "HeBo", "HeBO",
                                                             "HeOb", "Symb", "TiBo", "TiBI", "TiIt", "TiRo", "ZaDb"};

int Scale(FT_Face face, long v) { return face && face->units_per_EM ? int(v * kEm / face->units_per_EM) : 0; }

}  // namespace

namespace tavro {

int StandardFontIndex(const char *name) {
    if (!name) return -1;
    for (int i = 0; i < kStandardFontCount; ++i)
        if (strcmp(kStandardFonts[i].name, name) == 0) return i;
    return -1;
}

std::string StandardResourceName(const char *baseName) {
    const int i = StandardFontIndex(baseName);
    if (i >= 0) return kStandardShortNames[i];
    return std::string(baseName ? baseName : "").substr(0, 4);
}

const char *PDFDocGlyphName(int code) {
    // Names for the PDFDocEncoding codes: the WinAnsi or standard name when
    // it stands for the same character, else the glyph list's first name.
    static const std::vector<const char *> names = [] {
        std::vector<const char *> table(256, nullptr);
        using namespace glyphtables;
        // The glyph list by name, looked up once per encoding name (a scan
        // per lookup made this table take 160 ms).
        std::unordered_map<std::string_view, uint32_t> unicodeByName;
        unicodeByName.reserve(size_t(kGlyphListNameCount));
        for (int k = kGlyphListNameCount - 1; k >= 0; --k)  // the first of a name wins
            unicodeByName[kGlyphListNames[k].name] = kGlyphListNames[k].unicode;
        auto unicodeOf = [&](const char *name) -> uint32_t {
            if (!name) return 0;
            const auto found = unicodeByName.find(name);
            return found == unicodeByName.end() ? 0 : found->second;
        };
        // A name of the standard fonts' metrics: any WinAnsi or standard
        // name of the character.
        auto encodingName = [&](uint32_t u) -> const char * {
            for (const char *const *encoding : {kWinAnsiEncoding, fonttables::kStandardEncoding})
                for (int k = 0; k < 256; ++k)
                    if (encoding[k] && unicodeOf(encoding[k]) == u) return encoding[k];
            return nullptr;
        };
        for (int c = 1; c < 256; ++c) {
            const uint32_t u = kPDFDocToUnicode[c];
            if (!u) continue;
            if (unicodeOf(kWinAnsiEncoding[c]) == u) {
                table[size_t(c)] = kWinAnsiEncoding[c];
            } else if (unicodeOf(fonttables::kStandardEncoding[c]) == u) {
                table[size_t(c)] = fonttables::kStandardEncoding[c];
            } else if (const char *name = encodingName(u)) {
                table[size_t(c)] = name;
            } else {
                for (int k = 0; k < kGlyphListNameCount; ++k)
                    if (kGlyphListNames[k].unicode == u) {
                        table[size_t(c)] = kGlyphListNames[k].name;
                        break;
                    }
            }
        }
        return table;
    }();
    return code > 0 && code < 256 ? names[size_t(code)] : nullptr;
}

}  // namespace tavro

CEmbedFont::CEmbedFont(FT_Face faceA, const char *baseName, const char *collectionA, const char *encodingA,
                       const char *fontFileA, const tavro::StandardFontMetrics *metrics)
    : face(faceA), standard(metrics) {
    if (baseName) base = baseName;
    if (collectionA) collection = collectionA;
    if (encodingA) encoding = encodingA;
    if (fontFileA) fontFile = fontFileA;
    if (!collection.empty() && !encoding.empty() && !isIdentityH()) {
        if (EngineConfig *config = tavro::GetEngineConfig()) {
            const tavro::DynStringPtr c = tavro::MakeDynString(collection.c_str());
            const tavro::DynStringPtr e = tavro::MakeDynString(encoding.c_str());
            cMap = config->getCodeToCidMap(c.get(), e.get()).release();  // released by the destructor
        }
    }
}

CEmbedFont::~CEmbedFont() {
    fontObject.clear();
    if (cMap) cMap->release();
    ReleaseDocumentFont();
}

int CEmbedFont::GetAscent() const {
    int a, t;
    if (face) {
        a = Scale(face, face->ascender);
        t = Scale(face, face->bbox.yMax);
    } else if (standard) {
        a = standard->ascent;
        t = standard->bbox[3];
    } else if (engineFont) {
        a = int(engineFont->ascent * kEm);
        t = int(engineFont->fontBBox[3] * kEm);
    } else {
        return 0;
    }
    if (t <= a) return a;
    return t <= kAscentCap ? t : std::max(a, kAscentCap);
}

int CEmbedFont::GetDescent() const {
    int d, b;
    if (face) {
        d = Scale(face, face->descender);
        b = Scale(face, face->bbox.yMin);
    } else if (standard) {
        d = standard->descent;
        b = standard->bbox[1];
    } else if (engineFont) {
        d = int(engineFont->descent * kEm);
        b = int(engineFont->fontBBox[1] * kEm);
    } else {
        return 0;
    }
    if (b >= d) return d;
    return b >= kDescentCap ? b : std::min(d, kDescentCap);
}

std::string CEmbedFont::GetBaseFontName() const {
    if (standard) return standard->name;
    if (!face) return engineFont && engineFont->baseName ? engineFont->baseName->toStdString() : std::string();
    if (const char *ps = FT_Get_Postscript_Name(face)) return ps;
    if (!base.empty()) {
        if (EngineConfig *config = tavro::GetEngineConfig()) {
            std::lock_guard<std::recursive_mutex> hold(config->configLock);
            if (const tavro::DynStringPtr ps{config->findSystemFontPsName(base.c_str())}) {
                std::string name = ps->toStdString();
                if (!name.empty()) return name;
            }
        }
        return base;
    }
    return face->family_name ? face->family_name : "";
}

const std::string &CEmbedFont::GetStyleName() {
    if (haveStyle) return style;
    if (standard) {
        const char *dash = strchr(standard->name, '-');
        if (dash) style = dash + 1;
    } else if (face && face->style_name) {
        style = face->style_name;
    }
    if (style.empty()) style = "Normal";
    haveStyle = true;
    bold = style.find("Bold") != std::string::npos;
    italic = style.find("Italic") != std::string::npos || style.find("Oblique") != std::string::npos;
    return style;
}

uint32_t CEmbedFont::FaceGlyph(uint32_t u) const { return face ? FT_Get_Char_Index(face, u) : 0; }

uint32_t CEmbedFont::CMapCid(uint32_t u) const {
    if (!cMap) return 0;
    const char bytes[2] = {char((u >> 8) & 0xFF), char(u & 0xFF)};
    uint32_t code = 0;
    int usedBytes = 0;
    return cMap->decode(bytes, 2, &code, &usedBytes);
}

int CEmbedFont::GlyphAdvance(uint32_t g) const {
    FT_Fixed advance = 0;
    if (!face || !face->units_per_EM ||
        FT_Get_Advance(face, g, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_IGNORE_TRANSFORM, &advance) != 0)
        return kEm;
    return int(advance * kEm / face->units_per_EM);
}

uint16_t CEmbedFont::GetCIDForChar(uint32_t u) const {
    if (engineFont) return IsDocumentCIDFont() ? uint16_t(std::max(DocumentCode(u), 0)) : 0;
    if (isComposite() && cMap) return uint16_t(CMapCid(u));
    return 0;
}

uint16_t CEmbedFont::MapCharToGlyph(uint32_t u) {
    if (engineFont) return uint16_t(std::max(DocumentCode(u), 0));
    if (!isComposite()) return EncodePDFDocChar(u);
    if (cMap) {
        if (!used.count(int32_t(u))) {
            const uint32_t cid = CMapCid(u);
            if (u == 0 || cid != 0) used[int32_t(u)] = int32_t(cid);
        }
        return uint16_t(u);
    }
    if (isIdentityH()) {
        auto it = used.find(int32_t(u));
        if (it != used.end()) return uint16_t(it->second);
        const uint32_t g = FaceGlyph(u);
        if (u == 0 || g != 0) used[int32_t(u)] = int32_t(g);
        return uint16_t(g);
    }
    return 0;
}

int CEmbedFont::GetCharWidth(uint32_t u) const {
    if (standard) {
        const unsigned char b = EncodePDFDocChar(u);
        const char *name = tavro::PDFDocGlyphName(b);
        const NameCodeHash *table = tavro::GetBuiltinFontWidths(int(standard - tavro::kStandardFonts));
        uint16_t w = 0;
        if (!b || !name || !table || !table->lookup(name, &w)) return 0;
        return w;
    }
    if (face) {
        const uint32_t g = FaceGlyph(u);
        if (u == 0 || g != 0) return GlyphAdvance(g);
        const TT_OS2 *os2 = static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        return os2 ? Scale(face, os2->xAvgCharWidth) : 0;
    }
    if (engineFont) return GetEngineCodeWidth(IsDocumentCIDFont() ? GetCIDForChar(u) : std::max(DocumentCode(u), 0));
    return 0;
}

bool CEmbedFont::HasChar(uint32_t u) const {
    if (engineFont) return DocumentHasChar(u);
    if (isComposite()) {
        if (u == 0) return true;
        if (FaceGlyph(u) == 0) return false;
        return !cMap || CMapCid(u) != 0;
    }
    if (!EncodePDFDocChar(u)) return false;
    if (standard) return true;
    return face && (u == 0 || FaceGlyph(u) != 0);
}

void CEmbedFont::SetResourceName(const char *given, int kind) {
    if (given && *given) {
        resName = given;
        return;
    }
    if (kind == 0) {
        resName = tavro::StandardResourceName(standard ? standard->name : base.c_str());
        return;
    }
    std::string name;
    for (char c : GetBaseFontName())
        if (c != ' ') name += c;
    if (kind == 2) name += "-" + encoding;
    resName = name;
}

const PDFValue *CEmbedFont::GetFontObject(CDocUpdateEditor *editor, const char *resourceName) {
    if (!hasFontObject() && editor && editor->GetWriter()) {
        if (standard)
            CreateType1Object(editor, resourceName);
        else if (collection.empty() && encoding == "PDFDocEncoding")
            CreateTrueTypeObject(editor, resourceName);
        else if (!collection.empty() && !encoding.empty() && !isIdentityH())
            CreateType0Object(editor, resourceName);
        else if (isIdentityH() && !fontFile.empty())
            CreateType0TrueTypeObject(editor, resourceName);
    }
    return hasFontObject() ? &fontObject : nullptr;
}

int CEmbedFont::CreateType1Object(CDocUpdateEditor *editor, const char *resourceName) {
    if (hasFontObject()) return 1;
    if (!standard) return 0;
    SetResourceName(resourceName, 0);
    PDFValue found = FindFormResourceFont(editor, resName.c_str(), standard->name, "Type1",
                                          hasEncoding() ? encoding.c_str() : nullptr);
    if (found.isReference()) {
        fontObject = found;
        return 1;
    }
    found.clear();
    tavro::FontDict dict(editor);
    dict.name("Type", "Font").name("Subtype", "Type1").name("Name", resName.c_str()).name("BaseFont", standard->name);
    if (hasEncoding()) {
        PDFValue enc = FindFormResourceEncoding(editor, encoding.c_str());
        if (!enc.isReference()) {
            enc.clear();
            enc = WriteEncodingDifferences(editor);
        }
        dict.set("Encoding", enc);
    }
    dict.integer("Serial", 0);
    fontObject = tavro::NewWriterObject(editor, dict.take());
    AddFontToFormResources(editor, this);
    return 1;
}

int CEmbedFont::CreateTrueTypeObject(CDocUpdateEditor *editor, const char *resourceName) {
    if (hasFontObject()) return 1;
    const std::string b = GetBaseFontName();
    SetResourceName(resourceName, 1);
    PDFValue found = FindFormResourceFont(editor, resName.c_str(), b.c_str(), "TrueType", encoding.c_str());
    if (found.isReference()) {
        fontObject = found;
        return 1;
    }
    found.clear();
    int missingWidth = 0;
    PDFValue descriptor = tavro::SimpleFontDescriptor(editor, this, &missingWidth);
    PDFValue enc = FindFormResourceEncoding(editor, "PDFDocEncoding");
    if (!enc.isReference()) {
        enc.clear();
        enc = WriteEncodingDifferences(editor);
    }
    tavro::FontDict dict(editor);
    dict.name("Type", "Font").name("Subtype", "TrueType").name("BaseFont", b.c_str());
    dict.set("Encoding", enc);
    dict.integer("Serial", 0).set("FontDescriptor", descriptor).integer("FirstChar", 0).integer("LastChar", 255);
    PDFValue w;
    w.initArray(editor->xref());
    for (int c = 0; c < 256; ++c) {
        const char16_t u = tavro::kPDFDocToUnicode[c];
        w.arrayAppend(IntValue(c != 0 && u == 0 ? missingWidth : GetCharWidth(u)));
    }
    dict.set("Widths", w);
    fontObject = tavro::NewWriterObject(editor, dict.take());
    AddFontToFormResources(editor, this);
    return 1;
}
