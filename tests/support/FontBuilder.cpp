#include "support/FontBuilder.h"

#include <cstdio>

#include "support/Fixtures.h"
#include "support/TempDir.h"
#include "support/TestNeeds.h"

namespace tavro::test {

std::string BE16(int v) {
    std::string s(2, '\0');
    s[0] = static_cast<char>((v >> 8) & 0xFF);
    s[1] = static_cast<char>(v & 0xFF);
    return s;
}

std::string BE32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
    return s;
}

static uint32_t tagValue(const std::string &tag) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<uint8_t>(i < int(tag.size()) ? tag[i] : ' ');
    return v;
}

std::string BuildSfnt(uint32_t version, const SfntTables &tables, uint32_t base) {
    std::string dir = BE32(version) + BE16(int(tables.size())) + BE16(0) + BE16(0) + BE16(0);
    uint32_t offset = base + 12 + 16 * uint32_t(tables.size());
    std::string body;
    for (const auto &[tag, bytes] : tables) {
        dir += BE32(tagValue(tag)) + BE32(0) + BE32(offset) + BE32(uint32_t(bytes.size()));
        std::string padded = bytes;
        while (padded.size() % 4) padded += '\0';
        body += padded;
        offset += uint32_t(padded.size());
    }
    return dir + body;
}

std::string BuildTtc(const std::vector<std::pair<uint32_t, SfntTables>> &faces) {
    uint32_t headerSize = 12 + 4 * uint32_t(faces.size());
    std::string header = "ttcf" + BE32(0x00010000) + BE32(uint32_t(faces.size()));
    std::string body;
    for (const auto &[version, tables] : faces) {
        uint32_t at = headerSize + uint32_t(body.size());
        header += BE32(at);
        body += BuildSfnt(version, tables, at);
    }
    return header + body;
}

std::string HeadTable(int locaFormat, int xMin, int yMin, int xMax, int yMax) {
    std::string t = BE32(0x00010000) + BE32(0x00010000) + BE32(0) + BE32(0x5F0F3CF5) + BE16(0) + BE16(1000);
    t += std::string(16, '\0');  // created, modified
    t += BE16(xMin) + BE16(yMin) + BE16(xMax) + BE16(yMax);
    t += BE16(0) + BE16(8) + BE16(2) + BE16(locaFormat) + BE16(0);
    return t;  // 54 bytes
}

std::string HheaTable(int metricCount) {
    std::string t = BE32(0x00010000) + BE16(800) + BE16(-200) + BE16(0) + BE16(1000);
    t += std::string(22, '\0');
    t += BE16(metricCount);
    return t;  // 36 bytes
}

std::string MaxpTable(int glyphCount) { return BE32(0x00005000) + BE16(glyphCount); }

std::string HmtxTable(int metricCount) {
    std::string t;
    for (int i = 0; i < metricCount; ++i) t += BE16(500) + BE16(0);
    return t;
}

std::string LocaTable(int entries, int locaFormat) {
    std::string t;
    for (int i = 0; i < entries; ++i) t += locaFormat ? BE32(0) : BE16(0);
    return t;
}

std::string CmapTable(const std::vector<CmapSubtable> &subtables) {
    std::string t = BE16(0) + BE16(int(subtables.size()));
    uint32_t offset = 4 + 8 * uint32_t(subtables.size());
    std::string body;
    for (const auto &s : subtables) {
        t += BE16(s.platform) + BE16(s.encoding) + BE32(offset + uint32_t(body.size()));
        body += s.bytes;
    }
    return t + body;
}

std::string CmapFormat0(const std::vector<uint8_t> &glyphs) {
    std::string t = BE16(0) + BE16(6 + int(glyphs.size())) + BE16(0);
    for (uint8_t g : glyphs) t += static_cast<char>(g);
    return t;
}

std::string CmapFormat4(const std::vector<Format4Segment> &segments, const std::vector<int> &glyphArray) {
    int segCount = int(segments.size());
    std::string ends, starts, deltas, ranges;
    for (const auto &s : segments) {
        ends += BE16(s.end);
        starts += BE16(s.start);
        deltas += BE16(s.delta);
        ranges += BE16(s.rangeOffset);
    }
    std::string glyphs;
    for (int g : glyphArray) glyphs += BE16(g);
    int length = 16 + 8 * segCount + 2 * int(glyphArray.size());
    return BE16(4) + BE16(length) + BE16(0) + BE16(2 * segCount) + BE16(0) + BE16(0) + BE16(0) + ends + BE16(0) +
           starts + deltas + ranges + glyphs;
}

std::string CmapFormat6(int first, const std::vector<int> &glyphs) {
    std::string t = BE16(6) + BE16(10 + 2 * int(glyphs.size())) + BE16(0) + BE16(first) + BE16(int(glyphs.size()));
    for (int g : glyphs) t += BE16(g);
    return t;
}

std::string CmapFormat12(const std::vector<std::vector<uint32_t>> &groups) {
    std::string t =
        BE16(12) + BE16(0) + BE32(16 + 12 * uint32_t(groups.size())) + BE32(0) + BE32(uint32_t(groups.size()));
    for (const auto &g : groups) t += BE32(g[0]) + BE32(g[1]) + BE32(g[2]);
    return t;
}

std::string PostTableHeader(uint32_t version) { return BE32(version) + std::string(28, '\0'); }

std::string PostTable2(const std::vector<int> &indices, const std::vector<std::string> &extraNames) {
    std::string t = PostTableHeader(0x00020000) + BE16(int(indices.size()));
    for (int i : indices) t += BE16(i);
    for (const auto &n : extraNames) t += static_cast<char>(n.size()) + n;
    return t;
}

std::string NameTable(const std::vector<NameRecord> &records) {
    std::string head = BE16(0) + BE16(int(records.size())) + BE16(6 + 12 * int(records.size()));
    std::string strings;
    for (const NameRecord &r : records) {
        head += BE16(r.platform) + BE16(r.encoding) + BE16(r.language) + BE16(r.nameId) + BE16(int(r.text.size())) +
                BE16(int(strings.size()));
        strings += r.text;
    }
    return head + strings;
}

std::string Utf16BE(const std::u16string &text) {
    std::string out;
    for (char16_t u : text) {
        out.push_back(static_cast<char>(u >> 8));
        out.push_back(static_cast<char>(u & 0xFF));
    }
    return out;
}

std::vector<NameRecord> EnglishNames(const std::string &family, const std::string &style, const std::string &ps) {
    auto wide = [](const std::string &s) { return Utf16BE(std::u16string(s.begin(), s.end())); };
    std::vector<NameRecord> r = {{3, 1, 1033, 1, wide(family)},
                                 {3, 1, 1033, 2, wide(style)},
                                 {3, 1, 1033, 4, wide(style == "Regular" ? family : family + " " + style)}};
    if (!ps.empty()) r.push_back({3, 1, 1033, 6, wide(ps)});
    return r;
}

SfntTables TrueTypeFace(int glyphCount, const SfntTables &extra) {
    SfntTables t = {{"head", HeadTable(0)},
                    {"hhea", HheaTable(1)},
                    {"maxp", MaxpTable(glyphCount)},
                    {"hmtx", HmtxTable(1)},
                    {"loca", LocaTable(glyphCount + 1, 0)},
                    {"glyf", std::string(4, '\0')}};
    for (const auto &e : extra) t.push_back(e);
    return t;
}

std::string CffIndexBytes(const std::vector<std::string> &entries, int offSize) {
    if (entries.empty()) return BE16(0);
    uint32_t total = 1;
    for (const auto &e : entries) total += uint32_t(e.size());
    if (offSize == 0) offSize = total < 0x100 ? 1 : total < 0x10000 ? 2 : total < 0x1000000 ? 3 : 4;
    std::string t = BE16(int(entries.size())) + static_cast<char>(offSize);
    auto put = [&](uint32_t v) {
        for (int i = offSize - 1; i >= 0; --i) t += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    uint32_t off = 1;
    put(off);
    for (const auto &e : entries) {
        off += uint32_t(e.size());
        put(off);
    }
    for (const auto &e : entries) t += e;
    return t;
}

std::string CffInt(int v) {
    std::string s;
    if (v >= -107 && v <= 107) {
        s += static_cast<char>(v + 139);
    } else if (v >= 108 && v <= 1131) {
        v -= 108;
        s += static_cast<char>((v >> 8) + 247);
        s += static_cast<char>(v & 0xFF);
    } else if (v >= -1131 && v <= -108) {
        v = -v - 108;
        s += static_cast<char>((v >> 8) + 251);
        s += static_cast<char>(v & 0xFF);
    } else if (v >= -32768 && v <= 32767) {
        s += '\x1c';
        s += BE16(v);
    } else {
        s = CffInt32(v);
    }
    return s;
}

std::string CffInt32(int v) { return '\x1d' + BE32(static_cast<uint32_t>(v)); }

std::string CffOp(int op) { return std::string(1, static_cast<char>(op)); }

std::string CffEsc(int op) { return std::string("\x0c", 1) + static_cast<char>(op); }

std::string CffReal(const std::string &text) {
    std::vector<int> nibbles;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9')
            nibbles.push_back(c - '0');
        else if (c == '.')
            nibbles.push_back(0xA);
        else if ((c == 'e' || c == 'E') && i + 1 < text.size() && text[i + 1] == '-') {
            nibbles.push_back(0xC);
            ++i;
        } else if (c == 'e' || c == 'E')
            nibbles.push_back(0xB);
        else if (c == '-')
            nibbles.push_back(0xE);
    }
    nibbles.push_back(0xF);
    if (nibbles.size() % 2) nibbles.push_back(0xF);
    std::string s = "\x1e";
    for (size_t i = 0; i < nibbles.size(); i += 2) s += static_cast<char>((nibbles[i] << 4) | nibbles[i + 1]);
    return s;
}

}  // namespace tavro::test

namespace tavro::test {

std::string BuildCff(const CffSpec &spec) {
    std::string nameIndex = CffIndexBytes({spec.name});
    std::string stringIndex = CffIndexBytes(spec.strings);
    std::string gsubrIndex = CffIndexBytes(spec.globalSubrs);
    std::vector<std::string> glyphs(static_cast<size_t>(spec.glyphCount), std::string("\x0e", 1));
    std::string charStrings = CffIndexBytes(glyphs);

    // The Top DICT has a fixed size whatever the offsets, so lay out first.
    auto topDict = [&](int charsetAt, int encodingAt, int charStringsAt, int privateSize, int privateAt, int fdArrayAt,
                       int fdSelectAt) {
        std::string d = spec.topDictPrefix + spec.topDictExtra;
        d += CffInt32(charsetAt) + CffOp(15);
        d += CffInt32(encodingAt) + CffOp(16);
        d += CffInt32(charStringsAt) + CffOp(17);
        if (!spec.privateDict.empty()) d += CffInt32(privateSize) + CffInt32(privateAt) + CffOp(18);
        if (!spec.fontDicts.empty()) d += CffInt32(fdArrayAt) + CffEsc(36);
        if (!spec.fdSelect.empty()) d += CffInt32(fdSelectAt) + CffEsc(37);
        return d;
    };
    size_t topSize = CffIndexBytes({topDict(0, 0, 0, 0, 0, 0, 0)}).size();
    int pos = int(spec.header.size() + nameIndex.size() + topSize + stringIndex.size() + gsubrIndex.size());

    std::string tail;
    auto place = [&](const std::string &bytes) {
        int at = pos + int(tail.size());
        tail += bytes;
        return at;
    };
    int charStringsAt = place(charStrings);
    int privateAt = spec.privateDict.empty() ? 0 : place(spec.privateDict);
    int charsetAt = spec.charset.empty() ? spec.charsetOffset : place(spec.charset);
    int encodingAt = spec.encoding.empty() ? spec.encodingOffset : place(spec.encoding);
    int fdSelectAt = spec.fdSelect.empty() ? 0 : place(spec.fdSelect);
    std::vector<std::string> fds;
    for (size_t i = 0; i < spec.fontDicts.size(); ++i) {
        std::string fd = spec.fontDicts[i];
        if (i < spec.fdPrivates.size() && !spec.fdPrivates[i].empty()) {
            int at = place(spec.fdPrivates[i]);
            fd += CffInt32(int(spec.fdPrivates[i].size())) + CffInt32(at) + CffOp(18);
        }
        fds.push_back(fd);
    }
    int fdArrayAt = fds.empty() ? 0 : place(CffIndexBytes(fds));

    std::string top = CffIndexBytes({topDict(charsetAt, encodingAt, charStringsAt, int(spec.privateDict.size()),
                                             privateAt, fdArrayAt, fdSelectAt)});
    return spec.header + nameIndex + top + stringIndex + gsubrIndex + tail;
}

}  // namespace tavro::test

namespace tavro::test {

std::string FontToolsPython() {
    static const std::string found = [] {
        // Debian's fonttools lives in the system interpreter, which another
        // python3 earlier on PATH may not see.
        for (const char *candidate : {"/usr/bin/python3", "python3"}) {
            if (!HaveTool(candidate)) continue;
            std::string out;
            if (RunTool(CommandLine({candidate, "-c", "import fontTools"}) + " 2>/dev/null", &out) == 0)
                return std::string(candidate);
        }
        return std::string();
    }();
    NoteToolRun("fonttools");
    return found;
}

const char kToCidKeyedScript[] = R"(
import sys
from fontTools.ttLib import TTFont
from fontTools.cffLib import FDArrayIndex, FontDict, FDSelect
f = TTFont(sys.argv[1])
cff = f['CFF '].cff
td = cff.topDictIndex[0]
order = f.getGlyphOrder()
cids = ['.notdef'] + ['cid%05d' % (2 * i) for i in range(1, len(order))]
cs = td.CharStrings
cs.charStrings = {c: cs.charStrings[n] for n, c in zip(order, cids)}
td.charset = cids
f.setGlyphOrder(cids)
td.ROS = ('Adobe', 'Identity', 0)
fda = FDArrayIndex()
fda.strings = cff.strings
fda.GlobalSubrs = cff.GlobalSubrs
for k in range(2):
    fd = FontDict()
    fd.Private = td.Private
    fda.append(fd)
td.FDArray = fda
sel = FDSelect()
sel.format = 3
sel.gidArray = [0 if i < len(order) // 2 else 1 for i in range(len(order))]
td.FDSelect = sel
del td.rawDict['Private']
del td.Private
if hasattr(td, 'Encoding'):
    del td.Encoding
cs.fdSelect = sel
cs.fdArray = fda
open(sys.argv[2], 'wb').write(f['CFF '].compile(f))
if len(sys.argv) > 4 and sys.argv[4] == 'nocmap':
    del f['cmap']
f.save(sys.argv[3])
print(len(order))
)";

std::string CidKeyedOpenType(const std::string &path, bool withCmap) {
    const std::string python = FontToolsPython();
    if (python.empty()) return {};
    TempDir dir;
    const std::string cffPath = dir.file("cid.cff"), otfPath = dir.file("cid.otf");
    std::string out, bytes;
    if (RunTool(CommandLine({python, "-c", kToCidKeyedScript, path, cffPath, otfPath, withCmap ? "" : "nocmap"}) +
                    " 2>&1",
                &out) != 0)
        return {};
    ReadFileBytes(otfPath, &bytes);
    return bytes;
}

}  // namespace tavro::test
