#include "document/DisplayFontManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "content/font/CodeToUnicodeMap.h"
#include "content/font/GfxFont.h"
#include "core/DynString.h"
#include "core/MemStream.h"
#include "core/XRefTable.h"

namespace tavro {
namespace {

constexpr const char *kStandardName = "Helv";
constexpr const char *kStandardFont = "Helvetica";
// Glyph extents the layout assumes, in ems, when a font gives none.
constexpr double kAscent = 0.8, kDescent = -0.2;
// A fitted size shrinks in these steps, at most this many times, and never
// below the smallest size.
constexpr double kShrinkFactor = 0.9;
constexpr int kMaxShrinkSteps = 40;
constexpr double kMinFitSize = 2;
// A single line sized to its box keeps this much of its height as leading.
constexpr double kFitLeading = 1.1;
// Lines a layout writes: field values and contents come from documents.
constexpr size_t kMaxLines = 500;
// Two-byte fonts of the resources are searched for codes up to this one.
constexpr uint32_t kMaxTwoByteCode = 0xFFFF;

struct Line {
    std::u16string text;
    double width = 0;
};

// The font's extents in ems, sane when the descriptor is not.
void Extents(const GfxFont *font, double *ascent, double *descent) {
    *ascent = font && font->ascent > 0.3 && font->ascent < 1.5 ? font->ascent : kAscent;
    *descent = font && font->descent < 0 && font->descent > -0.8 ? font->descent : kDescent;
}

// A simple font the file does not embed is drawn by a substitute face,
// and a form's font often lists widths only for the characters its values
// used, leaving the others out or at 0: those codes take the standard
// face's widths, so typed text does not pile up at zero advance (other
// readers lay such values out in a face of their own). Null when the font
// needs none.
PDFDict *WithFaceWidths(XRefTable *xref, PDFDict *dict, const GfxFont *font) {
    // A MissingWidth the file gives is its answer for the codes left out.
    if (font->IsCIDFont() || font->kind == fontType3 || font->hasEmbeddedFile() || font->missingWidth != 0)
        return nullptr;
    ScopedValue widths, first, last;
    if (!dict->getResolved("Widths", &widths)->isArray()) return nullptr;
    // The font's own reading of FirstChar and LastChar: out of range is 0 and 255.
    int firstChar = 0, lastChar = 255;
    if (dict->getResolved("FirstChar", &first)->isInt() && first->getInt() >= 0 && first->getInt() <= 255)
        firstChar = first->getInt();
    if (dict->getResolved("LastChar", &last)->isInt() && last->getInt() >= 0 && last->getInt() <= 255)
        lastChar = last->getInt();
    lastChar = std::min(lastChar, firstChar + widths->arrayGetLength() - 1);

    // The same font without widths measures by the standard face.
    PDFValue bare;
    bare.initDict(xref);
    for (int i = 0; i < dict->getLength(); ++i) {
        const char *key = dict->getKey(i);
        if (!std::strcmp(key, "Widths") || !std::strcmp(key, "FirstChar") || !std::strcmp(key, "LastChar")) continue;
        PDFValue v;
        dict->getValueAt(i).copyTo(&v);
        bare.getDict()->set(key, v);
    }
    GfxFont *face = GfxFont::Create(xref, "F", -1, -1, bare.getDict());
    const auto *simple = static_cast<const Gfx8BitFont *>(font);
    const auto *faced = face && face->isValid && !face->IsCIDFont() ? static_cast<const Gfx8BitFont *>(face) : nullptr;
    bool taken = false;
    PDFValue merged;
    merged.initArray(xref);
    for (int code = 0; code < 256; ++code) {
        double w = simple->getWidth(code);
        const bool leftOut = code < firstChar || code > lastChar || w == 0;
        if (leftOut && faced && faced->getWidth(code) > 0) {
            w = faced->getWidth(code);
            taken = true;
        }
        merged.getArray()->append(RealValue(w * 1000));
    }
    if (face) face->Release();
    if (!taken) {
        merged.clear();
        bare.clear();
        return nullptr;
    }
    bare.getDict()->set("FirstChar", IntValue(0));
    bare.getDict()->set("LastChar", IntValue(255));
    bare.getDict()->set("Widths", merged);
    PDFDict *out = bare.getDict();
    out->addRef();
    bare.clear();
    return out;
}

}  // namespace

DisplayFontManager::DisplayFontManager(XRefTable *xrefA) : xref(xrefA) { fontValue.initNull(); }

DisplayFontManager::~DisplayFontManager() { dropFont(); }

void DisplayFontManager::dropFont() {
    if (font) font->Release();
    font = nullptr;
    fontValue.clear();
    fontValue.initNull();
    resourceName.clear();
    codeOf.clear();
    codeBytes = 1;
}

int DisplayFontManager::SelectFontByResourceName(const PDFDict *fonts, const char *name, bool reset) {
    dropFont();
    if (reset || !fonts || !name || !*name) return -1;
    ScopedValue raw, resolved;
    const_cast<PDFDict *>(fonts)->getRaw(name, &raw);
    raw->resolve(xref, &resolved);
    PDFDict *dict = resolved->isDict() ? resolved->getDict() : nullptr;
    if (!dict) return -1;
    const ObjRef key = raw->isRef() ? raw->getRef() : ObjRef{-1, -1};
    font = GfxFont::Create(xref, name, key.num, key.gen, dict);
    if (font && !font->isValid) {
        font->Release();
        font = nullptr;
    }
    if (!font) return -1;
    resourceName = name;
    if (PDFDict *faced = WithFaceWidths(xref, dict, font)) {
        GfxFont *refitted = GfxFont::Create(xref, name, -1, -1, faced);
        if (refitted && refitted->isValid) {
            font->Release();
            font = refitted;
            fontValue.initDictTake(faced);
            return 0;
        }
        if (refitted) refitted->Release();
        faced->release();
    }
    raw->copyTo(&fontValue);
    return 0;
}

int DisplayFontManager::SelectFontForEngineFont(GfxFont *) {
    dropFont();
    return -1;
}

bool DisplayFontManager::ready() {
    if (!font) {
        // The standard font, a dictionary of the appearance's own.
        PDFValue dict;
        dict.initDict(xref);
        dict.getDict()->set("Type", NameValue("Font"));
        dict.getDict()->set("Subtype", NameValue("Type1"));
        dict.getDict()->set("BaseFont", NameValue(kStandardFont));
        dict.getDict()->set("Encoding", NameValue("WinAnsiEncoding"));
        font = GfxFont::Create(xref, kStandardName, -1, -1, dict.getDict());
        if (font && !font->isValid) {
            font->Release();
            font = nullptr;
        }
        if (!font) {
            dict.clear();
            return false;
        }
        resourceName = kStandardName;
        fontValue.clear();
        fontValue = dict;
    }
    if (!codeOf.empty()) return true;
    codeBytes = font->IsCIDFont() ? 2 : 1;
    CodeToUnicodeMap *map = nullptr;
    if (font->IsCIDFont())
        map = static_cast<GfxCIDFont *>(font)->getUnicodeMap();
    else
        map = static_cast<Gfx8BitFont *>(font)->getUnicodeMap();
    const uint32_t last = codeBytes == 1 ? 0xFF : kMaxTwoByteCode;
    for (uint32_t code = last + 1; code-- > 0;) {
        uint32_t u[CodeToUnicodeMap::kMaxValues];
        const int n = map ? map->mapCode(code, u, CodeToUnicodeMap::kMaxValues) : 0;
        // Walking down keeps the lowest code of a character.
        if (n == 1 && u[0]) codeOf[u[0]] = code;
    }
    if (map) map->release();
    return true;
}

DisplayFontManager::Encoded DisplayFontManager::encode(const std::u16string &text) const {
    static const char digits[] = "0123456789ABCDEF";
    Encoded e;
    for (char16_t ch : text) {
        auto it = codeOf.find(ch);
        if (it == codeOf.end()) it = codeOf.find(u'?');
        if (it == codeOf.end()) continue;
        char bytes[2];
        const uint32_t code = it->second;
        if (codeBytes == 2) {
            bytes[0] = char(code >> 8);
            bytes[1] = char(code & 0xFF);
        } else {
            bytes[0] = char(code);
        }
        for (int i = 0; i < codeBytes; ++i) {
            e.codes += digits[(uint8_t(bytes[i]) >> 4) & 0xF];
            e.codes += digits[uint8_t(bytes[i]) & 0xF];
        }
        uint32_t c, u[CodeToUnicodeMap::kMaxValues];
        int count;
        double dx = 0, dy = 0, ox, oy;
        font->GetNextChar(bytes, codeBytes, &c, u, CodeToUnicodeMap::kMaxValues, &count, &dx, &dy, &ox, &oy);
        e.width += dx;
    }
    return e;
}

int DisplayFontManager::WriteTextAppearance(TextLayoutCall &call, DynString *out) {
    if (!ready()) return 0;
    std::u16string text = call.length > 0 ? std::u16string(call.text, size_t(call.length))
                          : call.text     ? std::u16string(call.text)
                                          : std::u16string();
    const bool single = call.flags & TextSingleLine;
    const double boxW = call.x2 - call.x1, boxH = call.y2 - call.y1;
    double ascent, descent;
    Extents(font, &ascent, &descent);
    const double spacing = lineSpacing / 100.0;

    // Paragraphs by line breaks, or one line for a single-line layout.
    std::vector<std::u16string> paragraphs(1);
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i];
        if (ch == u'\r' || ch == u'\n') {
            if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            if (single)
                paragraphs.back() += u' ';
            else if (paragraphs.size() < kMaxLines)
                paragraphs.emplace_back();
        } else {
            paragraphs.back() += ch;
        }
    }
    auto layOut = [&](double s) {
        std::vector<Line> lines;
        for (const std::u16string &p : paragraphs) {
            if (single) {
                lines.push_back({p, encode(p).width * s});
                continue;
            }
            // Words fill each line up to the box's width.
            Line line;
            size_t at = 0;
            while (at <= p.size() && lines.size() < kMaxLines) {
                size_t end = p.find(u' ', at);
                if (end == std::u16string::npos) end = p.size();
                const std::u16string word = p.substr(at, end - at);
                std::u16string joined = line.text.empty() ? word : line.text + u' ' + word;
                const double w = encode(joined).width * s;
                if (!line.text.empty() && w > boxW) {
                    lines.push_back(line);
                    line = {word, encode(word).width * s};
                } else {
                    line = {joined, w};
                }
                at = end + 1;
            }
            if (lines.size() < kMaxLines) lines.push_back(line);
        }
        return lines;
    };

    double s = size > 0 ? size : 12;
    if (call.flags & TextFitSize) {
        if (single && !(call.flags & TextFitWidthOnly)) s = std::min(s, boxH / ((ascent - descent) * kFitLeading));
        for (int step = 0; step < kMaxShrinkSteps && s > kMinFitSize; ++step) {
            const std::vector<Line> lines = layOut(s);
            double widest = 0;
            for (const Line &l : lines) widest = std::max(widest, l.width);
            const double height = double(lines.size()) * s * spacing;
            const bool fits = single ? widest <= boxW : height <= boxH || (call.flags & TextFitWidthOnly);
            if (fits) break;
            s *= kShrinkFactor;
        }
    }
    const std::vector<Line> lines = layOut(s);
    double widest = 0;
    for (const Line &l : lines) widest = std::max(widest, l.width);
    const double lineHeight = s * spacing;
    const double blockHeight = (double(lines.size()) - 1) * lineHeight + (ascent - descent) * s;
    double top;  // the first baseline
    // A single line taller than its box is centred in it, so that a short
    // multi-line field still shows its value.
    if ((call.flags & TextVCenter) || (lines.size() == 1 && blockHeight > boxH))
        top = (call.y1 + call.y2) / 2 + blockHeight / 2 - ascent * s;
    else if (call.flags & TextBottom)
        top = call.y1 + blockHeight - ascent * s;
    else  // the first line a full ascent of kAscent below the top, as other readers set it
        top = call.y2 - std::max(ascent, kAscent) * s;
    call.usedWidth = widest;
    call.usedHeight = blockHeight;
    call.sizeUsed = s;
    if (!out) return 1;

    if (call.fontsUsed && call.fontsUsed->isDict()) {
        PDFValue copy;
        fontValue.copyTo(&copy);
        call.fontsUsed->getDict()->set(resourceName.c_str(), copy);
    }
    out->appendCStr("q\n");
    if (!(call.flags & TextNoClip))
        out->appendFormat("{0:.4f} {1:.4f} {2:.4f} {3:.4f} re W n\n", call.x1, call.y1, boxW, boxH);
    out->appendFormat("BT\n/{0:s} {1:.4f} Tf\n{2:.4f} {3:.4f} {4:.4f} rg\n", resourceName.c_str(), s, color[0],
                      color[1], color[2]);
    double y = top;
    for (const Line &l : lines) {
        double x = call.x1;
        if (call.flags & TextCenter)
            x = call.x1 + (boxW - l.width) / 2;
        else if (call.flags & TextRight)
            x = call.x2 - l.width;
        const Encoded e = encode(l.text);
        if (!e.codes.empty()) out->appendFormat("1 0 0 1 {0:.4f} {1:.4f} Tm <{2:s}> Tj\n", x, y, e.codes.c_str());
        y -= lineHeight;
    }
    out->appendCStr("ET\nQ\n");
    return 1;
}

}  // namespace tavro
