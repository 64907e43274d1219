// Fonts of the open document written with as they stand: codes come from
// the font's own Unicode map, widths from its dictionary, and whether a
// character can be shown from the program the renderer draws.
#include <cstdlib>
#include <mutex>

#include "content/font/CodeToUnicodeMap.h"
#include "content/font/GfxFont.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/XRefTable.h"
#include "raster/GlyphBitmap.h"
#include "raster/RasterFont.h"
#include "raster/RasterFontFile.h"
#include "raster/SharedFontEngine.h"
#include "writer/fonts/EmbedFont.h"

namespace {

constexpr int kEm = 1000;
constexpr int kSimpleFontCodes = 256;
constexpr uint32_t kLargestTwoByteCode = 0xFFFF;
// The raster font is made at size 10 in a 1000-unit cell with y upwards,
// as the layout measures.
constexpr double kTextMatrix[4] = {10, 0, 0, 10};
constexpr double kCellTransform[6] = {1, 0, 0, -1, 0, 1000};

CodeToUnicodeMap *UnicodeMapOf(const GfxFont *font) {
    if (font->IsCIDFont()) return static_cast<const GfxCIDFont *>(font)->getUnicodeMap();
    return static_cast<const Gfx8BitFont *>(font)->getUnicodeMap();
}

}  // namespace

CEmbedFont::CEmbedFont(XRefTable *xref, SharedFontEngine *engine, GfxFont *font) : engineFont(font) {
    engineFont->AddRef();
    fontEngine = engine;
    if (!fontEngine) return;
    std::lock_guard<std::recursive_mutex> hold(fontEngine->getLock());
    RasterFontFile *file = fontEngine->loadFontFile(xref, engineFont);
    if (!file) return;
    double t[4] = {kTextMatrix[0], kTextMatrix[1], kTextMatrix[2], kTextMatrix[3]};
    rasterFont = fontEngine->getFont(file, t, kCellTransform);
    const ObjRef id = engineFont->objectId;
    if (xref) xref->makeRef(id.num, id.gen, &fontObject);
    resName = tavro::FormatDynString("embfnt_{0:d}_{1:d}", id.num, id.gen)->toStdString();
    if (auto *ft = dynamic_cast<RasterFTFontFile *>(file)) {
        std::lock_guard<std::mutex> faceHold(*ft->lock);
        if (ft->face && ft->face->style_name) style = ft->face->style_name;
    }
    if (style.empty()) style = "Normal";
    haveStyle = true;
    bold = style.find("Bold") != std::string::npos;
    italic = style.find("Italic") != std::string::npos || style.find("Oblique") != std::string::npos;
    file->release();
}

void CEmbedFont::ReleaseDocumentFont() {
    if (rasterFont && fontEngine) {
        std::lock_guard<std::recursive_mutex> hold(fontEngine->getLock());
        fontEngine->releaseFont(rasterFont);
    }
    rasterFont = nullptr;
    if (engineFont) engineFont->Release();
    engineFont = nullptr;
}

bool CEmbedFont::IsDocumentCIDFont() const { return engineFont && engineFont->IsCIDFont(); }

int32_t CEmbedFont::DocumentCode(uint32_t u) const {
    CodeToUnicodeMap *map = UnicodeMapOf(engineFont);
    if (!map) return -1;
    int32_t code = map->isIdentity() ? (u <= kLargestTwoByteCode ? int32_t(u) : -1) : map->mapFromUnicode(u);
    map->release();
    if (!engineFont->IsCIDFont() && code >= kSimpleFontCodes) code = -1;
    return code;
}

int CEmbedFont::GetEngineCodeWidth(uint32_t code) const {
    if (!engineFont) return 0;
    if (engineFont->IsCIDFont()) {
        // Widths are kept by CID: the code goes through the font's CMap.
        const auto *cid = static_cast<const GfxCIDFont *>(engineFont);
        double w = 0, advance = 0, originX = 0, originY = 0;
        cid->getMetrics(uint32_t(tavro::GlyphKeyOf(cid, code, 2)), &w, &advance, &originX, &originY);
        return int(w * kEm);
    }
    return int(static_cast<const Gfx8BitFont *>(engineFont)->getWidth(int(code & 0xFF)) * kEm);
}

bool CEmbedFont::DocumentHasChar(uint32_t u) const {
    if (!fontEngine || !rasterFont) return false;
    const int32_t code = DocumentCode(u);
    if (code < 0) return false;
    std::lock_guard<std::recursive_mutex> hold(fontEngine->getLock());
    const int key = tavro::GlyphKeyOf(engineFont, uint32_t(code), engineFont->IsCIDFont() ? 2 : 1);
    if (!rasterFont->file || rasterFont->file->mapCodeToGid(key) <= 0) return false;
    GlyphBitmap glyph;
    const bool made = rasterFont->fetchGlyph(key, 0, 0, &glyph);
    if (glyph.freeData) free(glyph.data);
    return made;
}
