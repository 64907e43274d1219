#include "content/font/CodeToUnicodeMap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "content/EngineConfig.h"
#include "content/ResourceFiles.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/EngineError.h"
#include "core/EngineFiles.h"
#include "core/HexDigit.h"
#include "core/LockedRefCount.h"
#include "core/Memory.h"

namespace {

// Codes above this are ignored: the table is indexed by code.
constexpr uint64_t kMaxTableCode = 0xFFFFFF;
// ToUnicode codes above this (three- and four-byte codes) are few and
// sparse: they go into the list of entries, not the table.
constexpr uint64_t kMaxDirectCode = 0xFFFF;
constexpr uint64_t kMaxCode = 0xFFFFFFFF;  // four bytes
// Real maps have at most a few thousand multi-value entries, which lookups
// search linearly; the bound keeps a hostile ToUnicode CMap from making
// every lookup slow.
constexpr int kMaxMulti = 16384;
// Codes one parse may fill from bfrange entries: every 24-bit code once,
// so that a few bytes of text cannot keep the parser busy for minutes.
constexpr uint64_t kMaxRangeCodes = uint64_t(1) << 24;
// ToUnicode CMaps that use other ToUnicode CMaps: longer chains are refused.
constexpr int kMaxUseCMapDepth = 16;
// cidToUnicode files hold one line per CID; CIDs are 16-bit in practice.
constexpr size_t kMaxCidLines = size_t(1) << 24;
// Characters of such a line read at once; the rest of a longer line is
// read as lines of its own.
constexpr size_t kCidLineRoom = 63;

thread_local int gUseCMapDepth = 0;

// Hexadecimal digits (empty reads as 0); values past 32 bits saturate
// above 0xFFFFFFFF so that they stay out of range.
bool ParseHexDigits(const char *s, int n, uint64_t *value) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) {
        int d = tavro::HexDigitValue(s[i]);
        if (d < 0) return false;
        v = v > 0xFFFFFFFFull ? v : (v << 4) | static_cast<uint64_t>(d);
    }
    *value = v;
    return true;
}

bool IsHexString(const char *tok, int n) { return n >= 2 && tok[0] == '<' && tok[n - 1] == '>'; }

bool ParseHexToken(const char *tok, int n, uint64_t *value) {
    return IsHexString(tok, n) && ParseHexDigits(tok + 1, n - 2, value);
}

bool IsLineSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The "%x" reading of a line: blanks, an optional sign and 0x, then digits.
bool ScanHexLine(std::string_view line, uint32_t *value) {
    const char *p = line.data(), *end = p + line.size();
    while (p < end && IsLineSpace(*p)) ++p;
    bool neg = false;
    if (p < end && (*p == '+' || *p == '-')) neg = *p++ == '-';
    if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && tavro::HexDigitValue(p[2]) >= 0) p += 2;
    if (p == end || tavro::HexDigitValue(*p) < 0) return false;
    uint32_t v = 0;
    for (int d; p < end && (d = tavro::HexDigitValue(*p)) >= 0; ++p) v = (v << 4) | static_cast<uint32_t>(d);
    *value = neg ? 0u - v : v;
    return true;
}

// A whole token of 1 to 8 hexadecimal digits.
bool ParseHexWord(const char *s, int n, uint32_t *value) {
    uint64_t v;
    if (n < 1 || n > 8 || !ParseHexDigits(s, n, &v)) return false;
    *value = static_cast<uint32_t>(v);
    return true;
}

// Whether insertMapping would take these destination digits: all of them
// up to 4 digits, else the groups of 4 it reads.
bool DestinationIsValid(const char *digits, int n) {
    uint64_t v;
    if (n <= 4) return ParseHexDigits(digits, n, &v);
    return ParseHexDigits(digits, std::min(n / 4, CodeToUnicodeMap::kMaxValues) * 4, &v);
}

CodeToUnicodeMulti *GrowMulti(CodeToUnicodeMulti *list, int count, int *capacity, int growBy) {
    if (count < *capacity) return list;
    // Grows by at least the given step, and geometrically beyond it so
    // that long lists are not copied again and again.
    *capacity += *capacity > growBy ? *capacity : growBy;
    return static_cast<CodeToUnicodeMulti *>(ReallocArray(list, *capacity, sizeof(CodeToUnicodeMulti)));
}

}  // namespace

// --- construction

CodeToUnicodeMap *CodeToUnicodeMap::makeEmpty() {
    CodeToUnicodeMap *m = new CodeToUnicodeMap();
    m->table.assign(256, 0);
    return m;
}

CodeToUnicodeMap *CodeToUnicodeMap::makeIdentity() { return new CodeToUnicodeMap(); }

CodeToUnicodeMap *CodeToUnicodeMap::makeFromArray(const uint32_t *values) {
    CodeToUnicodeMap *m = new CodeToUnicodeMap();
    m->table.assign(values, values + 256);
    return m;
}

CodeToUnicodeMap::CodeToUnicodeMap(tavro::DynStringPtr tagIn, const uint32_t *values, int length,
                                   CodeToUnicodeMulti *multiIn, int multiCountIn, int multiCapacityIn)
    : tag(std::move(tagIn)), multi(multiIn), multiCount(multiCountIn), multiCapacity(multiCapacityIn) {
    if (length > 0 && values) table.assign(values, values + length);
}

CodeToUnicodeMap::~CodeToUnicodeMap() { free(multi); }

void CodeToUnicodeMap::addRef() { tavro::LockedAddRef(lock, refCount); }

void CodeToUnicodeMap::release() {
    if (tavro::LockedRelease(lock, refCount)) delete this;
}

bool CodeToUnicodeMap::hasTag(const DynString *key) const { return tag && key && tag->compare(key) == 0; }

void CodeToUnicodeMap::setTag(tavro::DynStringPtr newTag) { tag = std::move(newTag); }

// --- files

CodeToUnicodeMap *CodeToUnicodeMap::parseCidToUnicodeFile(const DynString *fileName, const DynString *collection) {
    FILE *f = fileName ? tavro::OpenRegularFileForReading(fileName->getCString(), "r") : nullptr;
    if (!f) {
        EmitEngineError(errSyntaxError, -1, "Couldn't open cidToUnicode file '{0:t}'", fileName);
        return nullptr;
    }
    std::vector<uint32_t> values;
    values.reserve(32768);
    int line = 0;
    tavro::FileBlockReader reader(f);
    std::string_view text;
    while (values.size() < kMaxCidLines && reader.nextLine(kCidLineRoom, &text)) {
        ++line;
        uint32_t u = 0;
        if (!ScanHexLine(text, &u)) {
            EmitEngineError(errSyntaxWarning, -1, "Bad line ({0:d}) in cidToUnicode file '{1:t}'", line, fileName);
            u = 0;
        }
        values.push_back(u);
    }
    fclose(f);
    return new CodeToUnicodeMap(collection ? tavro::CopyDynString(collection) : nullptr, values.data(),
                                static_cast<int>(values.size()), nullptr, 0, 0);
}

CodeToUnicodeMap *CodeToUnicodeMap::parseUnicodeToUnicodeFile(const DynString *fileName) {
    FILE *f = fileName ? tavro::OpenRegularFileForReading(fileName->getCString(), "r") : nullptr;
    if (!f) {
        EmitEngineError(errSyntaxError, -1, "Couldn't open unicodeToUnicode file '{0:t}'", fileName);
        return nullptr;
    }
    std::vector<uint32_t> values(4096, 0);
    uint32_t length = 0;
    CodeToUnicodeMulti *list = nullptr;
    int count = 0, capacity = 0;
    char buf[256];
    int line = 0;
    tavro::FileBlockReader reader(f);
    while (reader.readLine(buf, sizeof buf)) {
        ++line;
        // Split into at most 9 tokens.
        const char *tok[9];
        int len[9], n = 0;
        for (char *p = buf; *p && n < 9;) {
            while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
            if (!*p) break;
            tok[n] = p;
            while (*p && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') ++p;
            len[n] = static_cast<int>(p - tok[n]);
            ++n;
        }
        uint32_t code;
        // Input codes index the table: the same bound as ToUnicode codes.
        if (n < 1 || !ParseHexWord(tok[0], len[0], &code) || code > kMaxTableCode) {
            EmitEngineError(errSyntaxWarning, -1, "Bad line ({0:d}) in unicodeToUnicode file '{1:t}'", line, fileName);
            continue;
        }
        uint32_t out[8];
        int outCount = 0;
        bool bad = false;
        for (int i = 1; i < n; ++i) {
            if (!ParseHexWord(tok[i], len[i], &out[outCount])) {
                bad = true;
                break;
            }
            ++outCount;
        }
        if (bad || outCount == 0)
            EmitEngineError(errSyntaxWarning, -1, "Bad line ({0:d}) in unicodeToUnicode file '{1:t}'", line, fileName);
        if (outCount == 0) continue;
        while (code >= values.size()) values.resize(values.size() * 2, 0);
        length = std::max(length, code + 1);
        if (outCount == 1) {
            values[code] = out[0];
        } else {
            values[code] = 0;
            list = GrowMulti(list, count, &capacity, 16);
            CodeToUnicodeMulti &m = list[count++];
            m.code = code;
            m.count = outCount;
            std::memcpy(m.values, out, sizeof(uint32_t) * static_cast<size_t>(outCount));
        }
    }
    fclose(f);
    return new CodeToUnicodeMap(tavro::CopyDynString(fileName), values.data(), static_cast<int>(length), list, count,
                                capacity);
}

CodeToUnicodeMap *CodeToUnicodeMap::parseToUnicodeFile(FILE *file) {
    CodeToUnicodeMap *map = makeEmpty();
    if (file) {
        tavro::FileBlockReader reader(file);
        map->parseCMapText(tavro::ReadFileSource, &reader, 16);
    }
    return map;
}

// --- ToUnicode CMap text

void CodeToUnicodeMap::parseCMapText(PsTokenReader::SourceFn source, void *arg, int codeBits) {
    const uint64_t maxCode = codeBits == 8 ? 0xFF : codeBits == 16 ? 0xFFFF : 0xFFFFFFFFull;
    uint64_t rangeBudget = kMaxRangeCodes;
    PsTokenReader reader(source, arg);
    char tok1[256], tok2[256], tok3[256];
    int n1, n2, n3;
    if (!reader.nextToken(tok1, &n1)) return;
    while (reader.nextToken(tok2, &n2)) {
        bool fresh = true;
        if (!std::strcmp(tok2, "usecmap") && tok1[0] == '/' && gUseCMapDepth >= kMaxUseCMapDepth) {
            EmitEngineError(errSyntaxError, -1, "Too many nested ToUnicode CMaps at '{0:s}'", tok1 + 1);
        } else if (!std::strcmp(tok2, "usecmap") && tok1[0] == '/') {
            // Both ways below may parse further text that uses other maps.
            ++gUseCMapDepth;
            EngineConfig *config = tavro::GetEngineConfig();
            const tavro::DynStringPtr nm = tavro::MakeDynString(tok1 + 1);
            bool done = false;
            if (config && nm->view().find("-UCS2") != std::string_view::npos && nm->getLength() >= 5) {
                const tavro::DynStringPtr coll(DynString::fromSubstring(nm.get(), 0, nm->getLength() - 5));
                if (CodeToUnicodeMap *base = config->getCidToUnicode(coll.get())) {
                    merge(base);
                    base->release();
                    done = true;
                }
            }
            if (!done) {
                FILE *f = config && tavro::IsSafeResourceName(nm.get()) ? config->findToUnicodeFile(nm.get()) : nullptr;
                if (!f) {
                    EmitEngineError(errSyntaxError, -1, "Couldn't find ToUnicode CMap file for '{0:t}'", nm.get());
                } else {
                    {
                        tavro::FileBlockReader fileReader(f);
                        parseCMapText(tavro::ReadFileSource, &fileReader, codeBits);
                    }
                    fclose(f);
                }
            }
            --gUseCMapDepth;
        } else if (!std::strcmp(tok2, "beginbfchar")) {
            while (reader.nextToken(tok1, &n1) && std::strcmp(tok1, "endbfchar") != 0) {
                if (!reader.nextToken(tok2, &n2) || !std::strcmp(tok2, "endbfchar")) {
                    EmitEngineError(errSyntaxWarning, -1, "Illegal entry in bfchar block in ToUnicode CMap");
                    break;
                }
                uint64_t code;
                if (!ParseHexToken(tok1, n1, &code) || !IsHexString(tok2, n2)) {
                    EmitEngineError(errSyntaxWarning, -1, "Illegal entry in bfchar block in ToUnicode CMap");
                    continue;
                }
                if (code > maxCode) {
                    EmitEngineError(errSyntaxWarning, -1, "Invalid entry in bfchar block in ToUnicode CMap");
                    // Still added, but a font with 8- or 16-bit codes never
                    // looks up more than 16 bits: one such entry must not
                    // size a 64 MB table.
                    if (maxCode <= 0xFFFF && code > 0xFFFF) continue;
                }
                insertMapping(code, tok2 + 1, n2 - 2, 0);
            }
        } else if (!std::strcmp(tok2, "beginbfrange")) {
            while (reader.nextToken(tok1, &n1) && std::strcmp(tok1, "endbfrange") != 0) {
                if (!reader.nextToken(tok2, &n2) || !std::strcmp(tok2, "endbfrange") || !reader.nextToken(tok3, &n3) ||
                    !std::strcmp(tok3, "endbfrange")) {
                    EmitEngineError(errSyntaxWarning, -1, "Illegal entry in bfrange block in ToUnicode CMap");
                    break;
                }
                uint64_t low, high;
                if (!ParseHexToken(tok1, n1, &low) || !ParseHexToken(tok2, n2, &high)) {
                    EmitEngineError(errSyntaxWarning, -1, "Illegal entry in bfrange block in ToUnicode CMap");
                    continue;
                }
                if (low > maxCode || high > maxCode) {
                    EmitEngineError(errSyntaxWarning, -1, "Invalid entry in bfrange block in ToUnicode CMap");
                    low = std::min(low, maxCode);
                    high = std::min(high, maxCode);
                }
                if (!std::strcmp(tok3, "[")) {
                    for (uint64_t code = low;; ++code) {
                        if (!reader.nextToken(tok3, &n3) || !std::strcmp(tok3, "]")) break;
                        if (IsHexString(tok3, n3))
                            insertMapping(code, tok3 + 1, n3 - 2, 0);
                        else
                            EmitEngineError(errSyntaxWarning, -1, "Illegal entry in bfrange block in ToUnicode CMap");
                        if (code == high) {
                            reader.nextToken(tok3, &n3);  // the closing "]"
                            break;
                        }
                    }
                } else if (IsHexString(tok3, n3) && !DestinationIsValid(tok3 + 1, n3 - 2)) {
                    // Reported once, not once for every code of the range.
                    EmitEngineError(errSyntaxWarning, -1, "Illegal entry in ToUnicode CMap");
                } else if (IsHexString(tok3, n3)) {
                    uint64_t last = std::min(high, kMaxCode);
                    if (low <= last && last - low >= rangeBudget) {
                        EmitEngineError(errSyntaxWarning, -1, "Too many codes in bfrange blocks of ToUnicode CMap");
                        last = rangeBudget ? low + rangeBudget - 1 : 0;
                        if (!rangeBudget) continue;
                    }
                    if (low > last) continue;
                    rangeBudget -= last - low + 1;
                    if (n3 - 2 <= 4 && last <= kMaxDirectCode) {
                        // One value counting up: filled in one pass, the table
                        // grown as code by code insertion would grow it.
                        uint64_t v = 0;
                        ParseHexDigits(tok3 + 1, n3 - 2, &v);
                        for (uint64_t c = low; c <= last; c = table.size()) growTable(c);
                        for (uint64_t code = low; code <= last; ++code)
                            table[code] = static_cast<uint32_t>(v) + static_cast<uint32_t>(code - low);
                    } else {
                        for (uint64_t code = low; code <= last; ++code) {
                            if (code > kMaxDirectCode && multiCount >= kMaxMulti) {
                                appendMulti(16);  // reports the limit once
                                break;
                            }
                            insertMapping(code, tok3 + 1, n3 - 2, static_cast<uint32_t>(code - low));
                        }
                    }
                } else {
                    EmitEngineError(errSyntaxWarning, -1, "Illegal entry in bfrange block in ToUnicode CMap");
                }
            }
        } else {
            std::memcpy(tok1, tok2, static_cast<size_t>(n2) + 1);
            n1 = n2;
            fresh = false;
        }
        if (fresh && !reader.nextToken(tok1, &n1)) break;
    }
}

bool CodeToUnicodeMap::growTable(uint64_t code) {
    if (code > kMaxTableCode) return false;
    if (code < table.size()) return true;
    uint64_t len = table.empty() ? 256 : uint64_t(table.size()) * 2;
    if (len <= code) len = (code + 256) & ~uint64_t(255);
    table.resize(static_cast<size_t>(len), 0);
    return true;
}

CodeToUnicodeMulti *CodeToUnicodeMap::appendMulti(int growBy) {
    if (multiCount >= kMaxMulti) {
        if (!reportedFull) EmitEngineError(errSyntaxWarning, -1, "Too many multi-character entries in ToUnicode CMap");
        reportedFull = true;
        return nullptr;
    }
    multi = GrowMulti(multi, multiCount, &multiCapacity, growBy);
    return &multi[multiCount++];
}

void CodeToUnicodeMap::insertMapping(uint64_t code, const char *digits, int digitCount, uint32_t offset) {
    if (code > kMaxCode) return;
    const bool listed = code > kMaxDirectCode;
    if (!listed && !growTable(code)) return;
    if (digitCount <= 4 && !listed) {
        uint64_t v;
        if (!ParseHexDigits(digits, digitCount, &v)) {
            EmitEngineError(errSyntaxWarning, -1, "Illegal entry in ToUnicode CMap");
            return;
        }
        table[code] = static_cast<uint32_t>(v) + offset;
        return;
    }
    if (!listed) table[code] = 0;
    if (multiCount >= kMaxMulti) {
        appendMulti(16);  // reports the limit once
        return;
    }
    uint32_t values[kMaxValues];
    const int count = digitCount <= 4 ? 1 : std::min(digitCount / 4, kMaxValues);
    for (int i = 0; i < count; ++i) {
        uint64_t v;
        if (!ParseHexDigits(digits + 4 * i, digitCount <= 4 ? digitCount : 4, &v)) {
            EmitEngineError(errSyntaxWarning, -1, "Illegal entry in ToUnicode CMap");
            return;
        }
        values[i] = static_cast<uint32_t>(v);
    }
    values[count - 1] += offset;
    if (count == 1 && !listed) {
        table[code] = values[0];
        return;
    }
    if (CodeToUnicodeMulti *m = appendMulti(16)) {
        m->code = static_cast<uint32_t>(code);
        m->count = count;
        std::memcpy(m->values, values, sizeof(uint32_t) * static_cast<size_t>(count));
    }
}

// --- queries and changes

int CodeToUnicodeMap::mapCode(uint32_t code, uint32_t *out, int capacity) const {
    if (capacity < 1) return 0;
    if (table.empty()) {
        out[0] = code;
        return 1;
    }
    if (code < table.size() && table[code]) {
        out[0] = table[code];
        return 1;
    }
    for (int i = 0; i < multiCount; ++i) {
        if (multi[i].code == code) {
            int n = std::min(multi[i].count, capacity);
            std::memcpy(out, multi[i].values, sizeof(uint32_t) * static_cast<size_t>(std::max(n, 0)));
            return std::max(n, 0);
        }
    }
    return 0;
}

int32_t CodeToUnicodeMap::mapFromUnicode(uint32_t value) const {
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i] == value) return static_cast<int32_t>(i);
    return -1;
}

void CodeToUnicodeMap::assignMapping(uint32_t code, const uint32_t *values, int count) {
    if (table.empty() || code >= table.size()) return;
    if (count == 1) {
        table[code] = values[0];
        return;
    }
    table[code] = 0;
    count = std::clamp(count, 0, kMaxValues);
    CodeToUnicodeMulti *m = nullptr;
    for (int i = 0; i < multiCount && !m; ++i)
        if (multi[i].code == code) m = &multi[i];
    if (!m && !(m = appendMulti(8))) return;
    m->code = code;
    m->count = count;
    std::memcpy(m->values, values, sizeof(uint32_t) * static_cast<size_t>(count));
}

void CodeToUnicodeMap::merge(const CodeToUnicodeMap *other) {
    if (!other || other == this) return;
    if (table.size() < other->table.size()) table.resize(other->table.size(), 0);
    std::copy(other->table.begin(), other->table.end(), table.begin());

    if (other->multiCount == 0) return;
    if (multiCount == 0) {
        free(multi);
        multiCapacity = other->multiCount;
        multi = static_cast<CodeToUnicodeMulti *>(AllocArray(multiCapacity, sizeof(CodeToUnicodeMulti)));
        std::memcpy(multi, other->multi, sizeof(CodeToUnicodeMulti) * static_cast<size_t>(other->multiCount));
        multiCount = other->multiCount;
        return;
    }
    // The first entry of each code is the one lookups find, so that one is
    // replaced; an index keeps long lists linear.
    std::unordered_map<uint32_t, int> first;
    for (int i = multiCount - 1; i >= 0; --i) first[multi[i].code] = i;
    for (int j = 0; j < other->multiCount; ++j) {
        const CodeToUnicodeMulti &src = other->multi[j];
        auto it = first.find(src.code);
        if (it != first.end()) {
            multi[it->second] = src;
        } else if (CodeToUnicodeMulti *m = appendMulti(8)) {
            *m = src;
            first[src.code] = multiCount - 1;
        }
    }
}

void CodeToUnicodeMap::overlayNonZero(const CodeToUnicodeMap *other) {
    if (!other || other == this) return;
    if (table.size() < other->table.size()) table.resize(other->table.size(), 0);
    for (size_t i = 0; i < other->table.size(); ++i)
        if (other->table[i]) table[i] = other->table[i];
}

bool CodeToUnicodeMap::isKoreanCompatible() const {
    int cached = koreanCheck.load(std::memory_order_relaxed);
    if (cached == 0 || cached == 1) return cached == 1;
    bool answer = true;
    for (uint32_t v : table) {
        if (v <= 32) continue;
        uint32_t u = v & 0xFFFF;
        if ((u >= 0xAC00 && u <= 0xD7AF) || (u >= 0x1100 && u <= 0x11FF) || (u >= 0x3130 && u <= 0x318F)) return true;
        if ((u >= 0x3040 && u <= 0x30FF) || (u >= 0x31F0 && u <= 0x31FF) || (u >= 0xFF66 && u <= 0xFFEF) ||
            (u >= 0x3100 && u <= 0x312F) || (u >= 0x31A0 && u <= 0x31BF))
            answer = false;
    }
    koreanCheck.store(answer ? 1 : 0, std::memory_order_relaxed);
    return answer;
}

// --- cache

CodeToUnicodeMapCache::~CodeToUnicodeMapCache() {
    for (CodeToUnicodeMap *&m : maps) {
        if (m) m->release();
        m = nullptr;
    }
}

CodeToUnicodeMap *CodeToUnicodeMapCache::get(const DynString *tag) {
    for (int i = 0; i < kSize && maps[i]; ++i) {
        if (maps[i]->hasTag(tag)) {
            CodeToUnicodeMap *hit = maps[i];
            for (int j = i; j > 0; --j) maps[j] = maps[j - 1];
            maps[0] = hit;
            hit->addRef();
            return hit;
        }
    }
    return nullptr;
}

void CodeToUnicodeMapCache::add(CodeToUnicodeMap *map) {
    if (!map) return;
    if (maps[kSize - 1]) maps[kSize - 1]->release();
    for (int j = kSize - 1; j > 0; --j) maps[j] = maps[j - 1];
    maps[0] = map;
    map->addRef();
}
