#pragma once
// Where a font's glyph outlines come from: the program embedded in the
// document, a configured or installed font file, or a standard font that
// stands in for it; and the standard font names.
#include <cstdint>
#include <memory>
#include <string>

#include "content/font/GfxFont.h"
#include "core/DynStringPtr.h"
#include "core/PDFValue.h"

struct FontSourceInfo {
    FontSourceInfo() = default;
    FontSourceInfo(const FontSourceInfo &) = delete;
    FontSourceInfo &operator=(const FontSourceInfo &) = delete;

    bool isFile = false;
    GfxFontKind kind = fontUnknown;
    ObjRef embeddedRef{-1, 0};
    tavro::DynStringPtr path;  // UTF-8
    int faceIndex = 0;
    // For a simple font replaced by a standard font: its substitute index.
    int substituteIndex = -1;
};

// A file source for the font program at path (taken over), or null when the
// file is unreadable, of no known kind, or of the wrong family for the font
// (a CID font needs a CID kind, a simple font a simple one).
std::unique_ptr<FontSourceInfo> MakeFileFontSource(tavro::DynStringPtr path, bool cidFont);

// "Times" or one of the 14 standard font names (case-sensitive).
bool IsBase14FontName(const char *name);
// The standard name for a family and style ("Courier" bold gives
// "Courier-Bold"); other families come back unchanged.
tavro::DynStringPtr NormalizeBase14FontName(const char *family, bool bold, bool italic);

namespace tavro {

struct SubstituteFace;

// Whether the installed face of that family keeps the glyph order of the
// font the document names (Liberation Sans and Arial).
bool SharesGlyphOrder(const std::string &pdfName, const std::string &faceFamily);
// The installed face that stands in for a TrueType CID font the document
// does not embed, when the font's codes are glyph indices of it: the face
// shares the named font's glyph order and the font maps CIDs to glyphs as
// they are.
bool FindGlyphOrderTwin(const GfxCIDFont *font, SubstituteFace *face);

}  // namespace tavro
