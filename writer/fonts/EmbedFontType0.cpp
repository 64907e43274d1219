// Composite (Type 0) fonts: a CID font over a predefined UCS-2 CMap, and a
// TrueType subset embedded under Identity-H with its CIDSet, ToUnicode CMap
// and widths, rewritten from every glyph used so far at each finishing.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cstring>
#include <string>

#include "content/font/CodeToCidMap.h"
#include "content/font/CodeToUnicodeMap.h"
#include "content/font/GfxFont.h"
#include "content/font/PsTokenReader.h"
#include "core/DynString.h"
#include "core/EngineError.h"
#include "core/RefKeyedCache.h"
#include "core/Stream.h"
#include "core/XRefTable.h"
#include "writer/Encoders.h"
#include "writer/TrueTypeSubset.h"
#include "writer/XPDObj.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/fonts/EmbedFont.h"
#include "writer/fonts/FontObjects.h"
#include "writer/update/CDocUpdateEditor.h"
#include "writer/update/StreamEncoders.h"

using tavro::IntValue;
using tavro::NameValue;
using tavro::ScopedValue;
using tavro::StringValue;

namespace {

constexpr int32_t kDefaultWidth = 1000;
constexpr int32_t kNoWidth = 0xFFFF;
// CIDs and glyph indices are 16-bit.
constexpr int32_t kMaxCid = 0xFFFF;
constexpr int kCidSetBytes = (kMaxCid + 1) / 8;
constexpr uint32_t kTagHashFactor = 1153374643u;
constexpr int kTagLetters = 6;
constexpr int kMappingsPerBlock = 100;
constexpr int kToUnicodeCodeBits = 16;
constexpr const char *kBadWidths = "Bad widths array in Type 0 font";

void BadWidths() { EmitEngineError(1, -1, kBadWidths); }

// Serial + 1 when it is an integer of 0 or more, else 0.
void RaiseSerial(PDFDict *font) {
    ScopedValue serial;
    font->getResolved("Serial", &serial);
    font->set(
        "Serial",
        IntValue(serial->isInt() && serial->getInt() >= 0 && serial->getInt() < INT32_MAX ? serial->getInt() + 1 : 0));
}

// Rendering reloads the font with what was rewritten.
void DropCachedFont(CDocUpdateEditor *editor, const PDFValue &fontObject) {
    XRefTable *x = editor->xref();
    if (!x || !fontObject.isReference()) return;
    GfxFont::cacheOf(x)->remove(fontObject.getRef());
}

// A Flate stream of the bytes with dict's entries (taken over); null when
// the chain fails.
Stream *MakeStream(CDocUpdateEditor *editor, PDFValue dict, const std::string &bytes) {
    std::unique_ptr<CEncoder> chain = editor->NewStreamEncoder(dict, true);
    if (!chain) return nullptr;
    const int n = int(bytes.size());
    if (n > 0 && chain->Put(reinterpret_cast<const uint8_t *>(bytes.data()), n) != n) {
        AbortStreamEncoder(std::move(chain));
        return nullptr;
    }
    return editor->CloseStreamEncoder(std::move(chain));
}

// Gives the stream to the placeholder object raw names; false when either
// is missing.
bool FillPlaceholder(CDocUpdateEditor *editor, const PDFValue &raw, Stream *stream) {
    XPDObj *obj = tavro::WriterObjectOf(editor, raw);
    if (!obj || !stream) {
        delete stream;
        return false;
    }
    PDFValue v;
    obj->SetValue(*v.initStream(stream));
    return true;
}

// The single descendant of a Type 0 font dictionary: its raw value, or
// none.
PDFValue RawDescendant(XRefTable *x, PDFDict *font) {
    ScopedValue array;
    font->getResolved("DescendantFonts", &array);
    PDFValue raw;
    if (array->isArray() && array->arrayGetLength() == 1) array->arrayGetRaw(0, &raw);
    (void)x;
    return raw;
}

std::pair<std::string, std::string> RegistryOrdering(const std::string &collection) {
    const size_t dash = collection.find('-');
    if (dash == std::string::npos) return {"Adobe", "Korea1"};
    return {collection.substr(0, dash), collection.substr(dash + 1)};
}

}  // namespace

PDFValue BuildCIDWidths(XRefTable *xref, std::vector<std::pair<int32_t, int32_t>> list) {
    std::sort(list.begin(), list.end(), [](const auto &a, const auto &b) {
        const uint32_t ka = (uint32_t(a.first) << 16) | (uint32_t(a.second) & 0xFFFF);
        const uint32_t kb = (uint32_t(b.first) << 16) | (uint32_t(b.second) & 0xFFFF);
        return ka < kb;
    });
    auto skipped = [](int32_t w) { return w == 0 || w == kDefaultWidth || w == kNoWidth; };
    PDFValue out;
    out.initArray(xref);
    for (size_t i = 0; i < list.size();) {
        if (skipped(list[i].second)) {
            ++i;
            continue;
        }
        const int32_t first = list[i].first;
        PDFValue run;
        run.initArray(xref);
        size_t k = i;
        while (k < list.size() && list[k].first == first + int32_t(k - i) && !skipped(list[k].second))
            run.arrayAppend(IntValue(list[k++].second));
        out.arrayAppend(IntValue(first));
        out.arrayAppend(run);
        i = k;
    }
    return out;
}

void ReadCIDWidths(const PDFValue &w, XRefTable *xref, std::map<int32_t, int32_t> *widths) {
    if (!w.isArray()) return;
    const int n = w.arrayGetLength();
    auto add = [&](int64_t cid, double width) {
        // CIDs of a document beyond 16 bits name no glyph we write.
        if (cid >= 0 && cid <= kMaxCid) (*widths)[int32_t(cid)] = int32_t(width);
    };
    for (int i = 0; i < n;) {
        ScopedValue a, b, c;
        w.arrayGetResolved(i, &a);
        if (!a->isInt()) {
            BadWidths();
            ++i;
            continue;
        }
        if (i + 1 >= n) {
            BadWidths();
            ++i;
            continue;
        }
        w.arrayGetResolved(i + 1, &b);
        if (b->isArray()) {
            const int count = b->arrayGetLength();
            for (int k = 0; k < count; ++k) {
                ScopedValue e;
                b->arrayGetResolved(k, &e);
                if (e->isNumber())
                    add(int64_t(a->getInt()) + k, e->getNum());
                else
                    BadWidths();
            }
            i += 2;
            continue;
        }
        if (!b->isInt() || i + 2 >= n) {
            BadWidths();
            ++i;
            continue;
        }
        w.arrayGetResolved(i + 2, &c);
        if (!c->isNumber()) {
            BadWidths();
            i += 3;
            continue;
        }
        // A range is bounded to the CIDs a width table can hold, so a
        // range of 2^31 from a document ends at once.
        const int64_t first = std::max<int64_t>(a->getInt(), 0);
        const int64_t last = std::min<int64_t>(b->getInt(), kMaxCid);
        for (int64_t cid = first; cid <= last; ++cid) add(cid, c->getNum());
        i += 3;
    }
    (void)xref;
}

void HashCIDSet(const std::string &bytes, char tag[7]) {
    uint32_t h = 0;
    const size_t whole = bytes.size() / 4 * 4;
    auto mix = [&h](const unsigned char *p) {
        const uint32_t word = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        h = word - h * kTagHashFactor;
    };
    for (size_t i = 0; i < whole; i += 4) mix(reinterpret_cast<const unsigned char *>(bytes.data()) + i);
    if (whole < bytes.size()) {
        unsigned char rest[4] = {0, 0, 0, 0};
        memcpy(rest, bytes.data() + whole, bytes.size() - whole);
        mix(rest);
    }
    uint32_t v = h;
    for (int k = 0; k < kTagLetters; ++k) {
        tag[k] = char('A' + v % 26);
        v /= 26;
    }
    tag[kTagLetters] = '+';
}

std::string CEmbedFont::BuildCIDSetBytes(char tag[7]) const {
    std::string bits(size_t(kCidSetBytes), '\0');
    int32_t largest = 0;
    for (const auto &[u, g] : used) {
        if (g < 0 || g > kMaxCid) continue;
        bits[size_t(g / 8)] = char(uint8_t(bits[size_t(g / 8)]) | (0x80 >> (g % 8)));
        largest = std::max(largest, g);
    }
    bits.resize(size_t(largest / 8 + 1));
    HashCIDSet(bits, tag);
    return bits;
}

std::string CEmbedFont::BuildToUnicodeText() const {
    struct Record {
        int32_t glyph, unicode;
    };
    std::vector<Record> records;
    for (const auto &[u, g] : used) records.push_back({g, u});
    std::stable_sort(records.begin(), records.end(),
                     [](const Record &a, const Record &b) { return a.glyph < b.glyph; });
    std::vector<Record> singles;
    std::vector<std::pair<Record, int32_t>> ranges;  // first, last glyph
    for (size_t i = 0; i < records.size();) {
        size_t k = i + 1;
        // A run also ends where the Unicode value's high byte changes (only
        // the last byte may vary in one range) and at a gap in the glyph
        // indices (a range maps every code inside it, used or not).
        while (k < records.size() && records[k].glyph - records[i].glyph == records[k].unicode - records[i].unicode &&
               records[k].glyph == records[k - 1].glyph + 1 && (records[k].unicode >> 8) == (records[i].unicode >> 8))
            ++k;
        if (k - i == 1)
            singles.push_back(records[i]);
        else
            ranges.push_back({records[i], records[k - 1].glyph});
        i = k;
    }
    std::string t = "/CIDInit /Procset findresource begin\n12 dict begin\nbegincmap\n/CMapType 2 def\n"
                    "1 begincodespacerange\n<0000><ffff>\nendcodespacerange\n";
    char line[64];
    for (size_t i = 0; i < singles.size(); i += kMappingsPerBlock) {
        const size_t count = std::min(singles.size() - i, size_t(kMappingsPerBlock));
        snprintf(line, sizeof line, "%d beginbfchar\n", int(count));
        t += line;
        for (size_t k = i; k < i + count; ++k) {
            snprintf(line, sizeof line, "<%04X><%04X>\n", unsigned(singles[k].glyph), unsigned(singles[k].unicode));
            t += line;
        }
        t += "endbfchar\n";
    }
    for (size_t i = 0; i < ranges.size(); i += kMappingsPerBlock) {
        const size_t count = std::min(ranges.size() - i, size_t(kMappingsPerBlock));
        snprintf(line, sizeof line, "%d beginbfrange\n", int(count));
        t += line;
        for (size_t k = i; k < i + count; ++k) {
            snprintf(line, sizeof line, "<%04x><%04x><%04x>\n", unsigned(ranges[k].first.glyph),
                     unsigned(ranges[k].second), unsigned(ranges[k].first.unicode));
            t += line;
        }
        t += "endbfrange\n";
    }
    t += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return t;
}

int CEmbedFont::CreateType0Object(CDocUpdateEditor *editor, const char *resourceName) {
    if (hasFontObject()) return 1;
    XRefTable *x = editor->xref();
    const std::string b = GetBaseFontName();
    SetResourceName(resourceName, 2);
    used.clear();
    widths.clear();
    haveUsed = true;
    PDFValue found = FindFormResourceFont(editor, resName.c_str(), b.c_str(), "Type0", encoding.c_str());
    if (found.isReference()) {
        fontObject = found;
        ScopedValue font, descendant, w;
        found.resolve(x, &font);
        ScopedValue raw;
        raw.get() = RawDescendant(x, font->getDict());
        raw->resolve(x, &descendant);
        if (descendant->isDict()) {
            descendant->dictGetResolved("W", &w);
            ReadCIDWidths(w.get(), x, &widths);
        }
        return 1;
    }
    found.clear();
    PDFValue descriptor = tavro::CompositeFontDescriptor(editor, this, false);
    std::vector<std::pair<int32_t, int32_t>> list;
    for (uint32_t code = 0; code < 255; ++code) {
        const uint32_t g = FaceGlyph(code);
        const uint32_t cid = (code == 0 || g != 0) ? CMapCid(code) : 0;
        if (code != 0 && (g == 0 || cid == 0)) continue;
        if (!used.count(int32_t(code))) used[int32_t(code)] = int32_t(cid);
        const int width = GlyphAdvance(g);
        widths[int32_t(cid)] = width;
        list.push_back({int32_t(cid), width});
    }
    PDFValue wObject = tavro::NewWriterObject(editor, BuildCIDWidths(x, list));
    const auto [registry, ordering] = RegistryOrdering(collection);
    tavro::FontDict info(editor);
    info.string("Registry", registry.c_str()).string("Ordering", ordering.c_str());
    info.integer("Supplement", cMap ? std::max(cMap->getSupplement(), 0) : 0);
    tavro::FontDict descendant(editor);
    descendant.name("Type", "Font").name("Subtype", "CIDFontType0").name("BaseFont", b.c_str());
    descendant.set("FontDescriptor", descriptor).set("CIDSystemInfo", info.take()).integer("DW", kDefaultWidth);
    descendant.set("W", wObject);
    PDFValue descendants;
    descendants.initArray(x);
    descendants.arrayAppend(tavro::NewWriterObject(editor, descendant.take()));
    tavro::FontDict font(editor);
    font.name("Type", "Font").name("Subtype", "Type0").name("BaseFont", b.c_str()).name("Encoding", encoding.c_str());
    font.integer("Serial", 0).set("DescendantFonts", descendants);
    fontObject = tavro::NewWriterObject(editor, font.take());
    AddFontToFormResources(editor, this);
    return 1;
}

int CEmbedFont::UpdateCIDWidths(CDocUpdateEditor *editor) {
    if (!hasFontObject() || used.empty() || !editor) return 0;
    bool changed = false;
    for (const auto &[code, cid] : used) {
        if (widths.count(cid)) continue;
        const int width = GlyphAdvance(FaceGlyph(uint32_t(code)));
        if (width == kDefaultWidth) continue;
        widths[cid] = width;
        changed = true;
    }
    if (!changed) return 0;
    XRefTable *x = editor->xref();
    XPDObj *fontObj = tavro::WriterObjectOf(editor, fontObject);
    if (!fontObj || !fontObj->value.isDict()) return 0;
    PDFDict *font = fontObj->value.getDict();
    ScopedValue rawDescendant, descendant, rawW;
    rawDescendant.get() = RawDescendant(x, font);
    rawDescendant->resolve(x, &descendant);
    if (!descendant->isDict()) return 0;
    descendant->dictGetRaw("W", &rawW);
    XPDObj *wObj = rawW->isReference() ? tavro::WriterObjectOf(editor, rawW.get()) : nullptr;
    if (!wObj) {
        PDFValue null;
        null.initNull();
        PDFValue newW = tavro::NewWriterObject(editor, null);
        wObj = static_cast<XPDObj *>(newW.getXPDObj());
        if (rawDescendant->isReference()) {
            XPDObj *d = tavro::WriterObjectOf(editor, rawDescendant.get());
            if (!d || !d->value.isDict()) return 0;
            d->value.getDict()->set("W", newW);
        } else {
            PDFValue moved;
            descendant->copyTo(&moved);
            moved.getDict()->set("W", newW);
            PDFValue array;
            array.initArray(x);
            array.arrayAppend(tavro::NewWriterObject(editor, moved));
            font->set("DescendantFonts", array);
        }
    }
    std::vector<std::pair<int32_t, int32_t>> list;
    for (const auto &[cid, width] : widths)
        if (width != kDefaultWidth) list.push_back({cid, width});
    wObj->SetValue(BuildCIDWidths(x, list));
    if (fontObject.isXPDObj()) RaiseSerial(font);
    DropCachedFont(editor, fontObject);
    return 1;
}

bool CEmbedFont::TakeOverIdentityFont(CDocUpdateEditor *editor, const PDFValue &found) {
    XRefTable *x = editor->xref();
    ScopedValue font;
    found.resolve(x, &font);
    if (!font->isDict() || !face) return false;
    // The engine checks that the font loads as a CID font; the codes come
    // from the font's own ToUnicode (the engine's map adds codes of the
    // program's cmap that no text uses).
    GfxFont *engine = GfxFont::Create(x, resName.c_str(), found.isRef() ? found.getRefNum() : -1,
                                      found.isRef() ? found.getRefGen() : 0, font->getDict());
    if (!engine) return false;
    bool ok = engine->isValid && engine->IsCIDFont();
    engine->Release();
    ScopedValue toUnicode;
    font->dictGetResolved("ToUnicode", &toUnicode);
    CodeToUnicodeMap *map = ok && toUnicode->isStream() ? CodeToUnicodeMap::makeEmpty() : nullptr;
    ok = ok && map;
    if (map) {
        Stream *s = toUnicode->getStream();
        s->rewind();
        map->parseCMapText(tavro::ReadStreamSource, s, kToUnicodeCodeBits);
        s->close();
    }
    std::map<int32_t, int32_t> codes;
    // Each code must be the glyph index of its character in this face: the
    // text written before stays as it is drawn when the subset grows.
    for (int code = 0; ok && code < map->getLength() && code <= kMaxCid; ++code) {
        uint32_t values[4];
        const int n = map->mapCode(uint32_t(code), values, 4);
        if (n == 0 || (n == 1 && values[0] == 0)) continue;
        if (n != 1 || FaceGlyph(values[0]) != uint32_t(code)) ok = false;
        codes[int32_t(values[0])] = code;
    }
    if (map) map->release();
    // The embedded program must come from a face of the same glyph count.
    if (ok) {
        ScopedValue raw, descendant, descriptor, file;
        raw.get() = RawDescendant(x, font->getDict());
        raw->resolve(x, &descendant);
        if (descendant->isDict()) descendant->dictGetResolved("FontDescriptor", &descriptor);
        if (descriptor->isDict()) descriptor->dictGetResolved("FontFile2", &file);
        ok = false;
        if (file->isStream()) {
            std::string bytes;
            Stream *s = file->getStream();
            s->rewind();
            char buffer[4096];
            int got;
            while ((got = s->readBlock(buffer, int(sizeof buffer))) > 0) bytes.append(buffer, size_t(got));
            s->close();
            FT_Face program = nullptr;
            if (FT_New_Memory_Face(face->glyph->library, reinterpret_cast<const FT_Byte *>(bytes.data()),
                                   FT_Long(bytes.size()), 0, &program) == 0) {
                ok = program->num_glyphs == face->num_glyphs;
                FT_Done_Face(program);
            }
        }
    }
    if (!ok) return false;
    for (const auto &[u, g] : codes) used[u] = g;
    fontObject = found;
    return true;
}

int CEmbedFont::CreateType0TrueTypeObject(CDocUpdateEditor *editor, const char *resourceName) {
    if (hasFontObject()) return 1;
    XRefTable *x = editor->xref();
    const std::string b = GetBaseFontName();
    SetResourceName(resourceName, 2);
    haveUsed = true;
    PDFValue found = FindFormResourceFont(editor, resName.c_str(), b.c_str(), "Type0", "Identity-H");
    if (found.isReference()) {
        if (TakeOverIdentityFont(editor, found)) return 1;
        // Another face's font keeps its name and its text; ours gets a
        // name of its own.
        const std::string taken = resName;
        for (int k = 1; FormResourceHasFont(editor, resName.c_str()); ++k) resName = taken + "_" + std::to_string(k);
    }
    found.clear();
    PDFValue descriptor = tavro::CompositeFontDescriptor(editor, this, true);
    tavro::FontDict info(editor);
    info.string("Registry", "Adobe").string("Ordering", "Identity").integer("Supplement", 0);
    tavro::FontDict descendant(editor);
    descendant.name("Type", "Font").name("Subtype", "CIDFontType2").name("CIDToGIDMap", "Identity");
    descendant.name("BaseFont", b.c_str()).set("FontDescriptor", descriptor).set("CIDSystemInfo", info.take());
    descendant.integer("DW", kDefaultWidth);
    PDFValue descendants;
    descendants.initArray(x);
    descendants.arrayAppend(tavro::NewWriterObject(editor, descendant.take()));
    PDFValue null;
    null.initNull();
    PDFValue toUnicode = tavro::NewWriterObject(editor, null);
    tavro::FontDict font(editor);
    font.name("Type", "Font").name("Subtype", "Type0").name("BaseFont", b.c_str()).name("Encoding", "Identity-H");
    font.integer("Serial", 0).set("DescendantFonts", descendants).set("ToUnicode", toUnicode);
    fontObject = tavro::NewWriterObject(editor, font.take());
    AddFontToFormResources(editor, this);
    return 1;
}

int CEmbedFont::FinishEmbedding(CDocUpdateEditor *editor) {
    if (used.empty() || !editor || !editor->GetWriter()) return 0;
    if (!GetFontObject(editor, nullptr)) return 0;
    XRefTable *x = editor->xref();
    XPDObj *fontObj = tavro::WriterObjectOf(editor, fontObject);
    if (!fontObj || !fontObj->value.isDict()) return 0;
    PDFDict *font = fontObj->value.getDict();
    int error = 0;
    ScopedValue rawDescendant, rawDescriptor, cidSet, fileEntry, toUnicode;
    rawDescendant.get() = RawDescendant(x, font);
    XPDObj *descendant = tavro::WriterObjectOf(editor, rawDescendant.get());
    if (descendant && !descendant->value.isDict()) descendant = nullptr;
    XPDObj *descriptor = nullptr;
    if (descendant) {
        descendant->value.dictGetRaw("FontDescriptor", &rawDescriptor);
        descriptor = tavro::WriterObjectOf(editor, rawDescriptor.get());
        if (descriptor && !descriptor->value.isDict()) descriptor = nullptr;
    }
    char tag[8] = "XXXXXX+";
    if (descriptor) {
        descriptor->value.dictGetRaw("CIDSet", &cidSet);
        if (cidSet->isReference()) {
            PDFValue dict;
            dict.initDict(x);
            const std::string bits = BuildCIDSetBytes(tag);
            if (!FillPlaceholder(editor, cidSet.get(), MakeStream(editor, dict, bits))) error = 1;
        }
    }
    const std::string subsetName = std::string(tag, 7) + GetBaseFontName();
    if (descriptor) descriptor->value.getDict()->set("FontName", NameValue(subsetName.c_str()));
    if (descendant) descendant->value.getDict()->set("BaseFont", NameValue(subsetName.c_str()));
    font->set("BaseFont", NameValue(subsetName.c_str()));
    if (descriptor) {
        descriptor->value.dictGetRaw("FontFile2", &fileEntry);
        if (fileEntry->isReference()) {
            Stream *program = nullptr;
            TrueTypeTables tables(fontFile.c_str(), face ? int(face->face_index & 0xFFFF) : 0);
            TrueTypeFontSubSet subset(&tables);
            for (const auto &[u, g] : used) subset.AddGlyph(g, u);
            subset.ReadHeadAndLoca();
            subset.CollectComposites();
            subset.BuildGlyf();
            subset.BuildName(subsetName.c_str());
            const std::string bytes = subset.WriteFont();
            if (!bytes.empty()) {
                PDFValue dict;
                dict.initDict(x);
                dict.getDict()->set("Length1", IntValue(int32_t(bytes.size())));
                program = MakeStream(editor, dict, bytes);
            }
            if (!FillPlaceholder(editor, fileEntry.get(), program)) error = 2;
        }
    }
    if (descendant) {
        std::vector<std::pair<int32_t, int32_t>> list;
        for (const auto &[u, g] : used) list.push_back({g, GlyphAdvance(uint32_t(g))});
        descendant->value.getDict()->set("W", BuildCIDWidths(x, list));
    }
    font->getRaw("ToUnicode", &toUnicode);
    if (toUnicode->isReference()) {
        PDFValue dict;
        dict.initDict(x);
        if (!FillPlaceholder(editor, toUnicode.get(), MakeStream(editor, dict, BuildToUnicodeText()))) error = 3;
    }
    RaiseSerial(font);
    DropCachedFont(editor, fontObject);
    return error == 0 ? 1 : 0;
}
