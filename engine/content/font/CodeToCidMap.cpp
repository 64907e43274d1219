#include "content/font/CodeToCidMap.h"

#include <algorithm>
#include <cstring>

#include "content/EngineConfig.h"
#include "content/ResourceFiles.h"
#include "content/font/PsTokenReader.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/EngineError.h"
#include "core/HexDigit.h"
#include "core/LockedRefCount.h"
#include "core/PDFValue.h"
#include "core/Stream.h"

namespace {

// A CMap naming a base CMap (usecmap, UseCMap) that names another, and so
// on: longer chains than this are refused, so a CMap that uses itself ends.
constexpr int kMaxUseCMapDepth = 16;
// 1 KB per vector: enough for every predefined CMap, and a hostile CMap
// cannot make the tree grow past 32 MB.
constexpr int64_t kMaxVectors = 32768;

thread_local int gUseCMapDepth = 0;

struct DepthGuard {
    bool ok;
    DepthGuard() : ok(gUseCMapDepth < kMaxUseCMapDepth) { ++gUseCMapDepth; }
    ~DepthGuard() { --gUseCMapDepth; }
};

// A "<...>" token of at most 4 code bytes: its value and byte count.
bool ParseHexCode(const char *tok, int len, uint32_t *value, int *bytes) {
    if (len < 4 || len > 10 || (len & 1) || tok[0] != '<' || tok[len - 1] != '>') return false;
    uint32_t v = 0;
    for (int i = 1; i < len - 1; ++i) {
        int d = tavro::HexDigitValue(tok[i]);
        if (d < 0) return false;
        v = (v << 4) | static_cast<uint32_t>(d);
    }
    *value = v;
    *bytes = (len - 2) / 2;
    return true;
}

// Decimal with an optional sign, leading digits only, saturating.
int64_t ParseDecimal(const char *s) {
    bool neg = false;
    if (*s == '-' || *s == '+') neg = *s++ == '-';
    int64_t v = 0;
    for (; *s >= '0' && *s <= '9'; ++s)
        if (v < (int64_t(1) << 40)) v = v * 10 + (*s - '0');
    return neg ? -v : v;
}

// A CID written as a decimal number or, in the ToUnicode syntax, as a hex
// string; -1 when it is neither.
int64_t CidValue(const char *tok, int len) {
    if (tok[0] != '<')
        return tok[0] == '-' || tok[0] == '+' || (tok[0] >= '0' && tok[0] <= '9') ? ParseDecimal(tok) : -1;
    uint32_t v;
    int bytes;
    return ParseHexCode(tok, len, &v, &bytes) ? int64_t(v) : -1;
}

int ClampInt(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int>(v); }

bool IsName(const DynString *s, const char *text) { return s && s->compareCStr(text) == 0; }

}  // namespace

CodeToCidMap::CodeToCidMap(tavro::DynStringPtr collectionA, tavro::DynStringPtr nameA)
    : collection(std::move(collectionA)), name(std::move(nameA)), isIdentity(false), writingMode(0) {
    vectors.assign(256, 0);
}

CodeToCidMap::CodeToCidMap(tavro::DynStringPtr collectionA, tavro::DynStringPtr nameA, int writingModeA)
    : collection(std::move(collectionA)), name(std::move(nameA)), isIdentity(true), writingMode(writingModeA) {}

CodeToCidMap::~CodeToCidMap() = default;

void CodeToCidMap::addRef() { tavro::LockedAddRef(lock, refCount); }

void CodeToCidMap::release() {
    if (tavro::LockedRelease(lock, refCount)) delete this;
}

bool CodeToCidMap::matches(const DynString *coll, const DynString *nm) const {
    if (!coll || !nm || !collection || !name) return false;
    return collection->compare(coll) == 0 && name->compare(nm) == 0;
}

int64_t CodeToCidMap::newVector() {
    int64_t count = static_cast<int64_t>(vectors.size() / 256);
    if (count >= kMaxVectors) {
        if (!reportedFull) EmitEngineError(errSyntaxError, -1, "CMap too large: entries dropped");
        reportedFull = true;
        return -1;
    }
    vectors.resize(vectors.size() + 256, 0);
    return count;
}

tavro::RefPtr<CodeToCidMap> CodeToCidMap::fromEncoding(const DynString *coll, const PDFValue *encoding) {
    if (encoding && encoding->isName()) {
        const tavro::DynStringPtr cMapName = tavro::MakeDynString(encoding->getName());
        EngineConfig *config = tavro::GetEngineConfig();
        tavro::RefPtr<CodeToCidMap> map =
            config ? config->getCodeToCidMap(coll, cMapName.get()) : parseFile(nullptr, coll, cMapName.get());
        if (!map)
            EmitEngineError(errSyntaxError, -1, "Unknown CMap '{0:t}' for character collection '{1:t}'", cMapName.get(),
                            coll);
        return map;
    }
    if (encoding && encoding->isStream()) {
        tavro::RefPtr<CodeToCidMap> map = parseEmbedded(coll, encoding->getStream());
        if (!map) EmitEngineError(errSyntaxError, -1, "Invalid CMap in Type 0 font");
        return map;
    }
    EmitEngineError(errSyntaxError, -1, "Invalid Encoding in Type 0 font");
    return nullptr;
}

tavro::RefPtr<CodeToCidMap> CodeToCidMap::parseFile(CodeToCidMapCache *cache, const DynString *coll,
                                                    const DynString *nm) {
    if (!coll || !nm) return nullptr;
    DepthGuard depth;
    if (!depth.ok) {
        EmitEngineError(errSyntaxError, -1, "Too many nested CMaps at '{0:t}'", nm);
        return nullptr;
    }
    EngineConfig *config = cache ? cache->getConfig() : tavro::GetEngineConfig();
    // Names come from documents: only a plain file name is looked up.
    FILE *file = config && tavro::IsSafeResourceName(nm) ? config->findCMapFile(coll, nm) : nullptr;
    if (!file) {
        if (IsName(nm, "Identity") || IsName(nm, "Identity-H"))
            return tavro::MakeRef<CodeToCidMap>(tavro::CopyDynString(coll), tavro::CopyDynString(nm), 0);
        if (IsName(nm, "Identity-V"))
            return tavro::MakeRef<CodeToCidMap>(tavro::CopyDynString(coll), tavro::CopyDynString(nm), 1);
        EmitEngineError(errSyntaxError, -1, "Couldn't find '{0:t}' CMap file for '{1:t}' collection", nm, coll);
        return nullptr;
    }

    auto map = tavro::MakeRef<CodeToCidMap>(tavro::CopyDynString(coll), tavro::CopyDynString(nm));
    {
        tavro::FileBlockReader reader(file);
        map->parseCMapText(cache, tavro::ReadFileSource, &reader);
    }

    // The Unicode CMaps lack the middle dot that Korean text uses.
    uint32_t code;
    int used;
    if (IsName(nm, "UniKS-UCS2-H") || IsName(nm, "UniKS-UCS2-V") || IsName(nm, "UniKS-UTF16-H") ||
        IsName(nm, "UniKS-UTF16-V")) {
        if (map->decode("\x00\xB7", 2, &code, &used) == 0) map->addCidRange(0x00B7, 0x00B7, 2, 104);
    } else if (IsName(nm, "UniKS-UTF8-H") || IsName(nm, "UniKS-UTF8-V")) {
        if (map->decode("\xC2\xB7", 2, &code, &used) == 0) map->addCidRange(0xC2B7, 0xC2B7, 2, 104);
    }
    fclose(file);
    return map;
}

tavro::RefPtr<CodeToCidMap> CodeToCidMap::parseEmbedded(const DynString *coll, Stream *stream) {
    if (!stream) return nullptr;
    DepthGuard depth;
    if (!depth.ok) {
        EmitEngineError(errSyntaxError, -1, "Too many nested CMaps in Type 0 font");
        return nullptr;
    }
    tavro::DynStringPtr nm;
    PDFDict *dict = stream->getDict();
    PDFValue v;
    if (dict) {
        dict->getResolved("CMapName", &v);
        if (v.isName()) nm = tavro::MakeDynString(v.getName());
        v.clear();
    }
    auto map =
        tavro::MakeRef<CodeToCidMap>(coll ? tavro::CopyDynString(coll) : tavro::MakeDynString(""), std::move(nm));
    if (dict) {
        dict->getResolved("UseCMap", &v);
        if (!v.isNull() && !v.isNone()) {
            if (const tavro::RefPtr<CodeToCidMap> base = fromEncoding(coll, &v)) {
                map->mergeFrom(base.get());
            }
        }
        v.clear();
    }
    stream->rewind();
    map->parseCMapText(nullptr, tavro::ReadStreamSource, stream);
    stream->close();
    return map;
}

void CodeToCidMap::mergeFrom(const CodeToCidMap *base) {
    isIdentity = base->isIdentity;
    if (base != this && !base->vectors.empty() && !vectors.empty()) cloneVector(0, base, 0);
}

void CodeToCidMap::mergeBaseMap(CodeToCidMapCache *cache, const char *baseName) {
    const tavro::DynStringPtr nm = tavro::MakeDynString(baseName);
    tavro::RefPtr<CodeToCidMap> base;
    if (cache) {
        base = cache->get(collection.get(), nm.get());
    } else if (EngineConfig *config = tavro::GetEngineConfig()) {
        base = config->getCodeToCidMap(collection.get(), nm.get());
    } else {
        base = parseFile(nullptr, collection.get(), nm.get());
    }
    if (base) mergeFrom(base.get());
}

void CodeToCidMap::cloneVector(uint32_t destination, const CodeToCidMap *base, uint32_t source) {
    for (int i = 0; i < 256; ++i) {
        uint32_t s = base->vec(source)[i];
        if (s & kVectorFlag) {
            if (!(vec(destination)[i] & kVectorFlag)) {
                int64_t nv = newVector();
                if (nv < 0) continue;
                vec(destination)[i] = kVectorFlag | static_cast<uint32_t>(nv);
            }
            cloneVector(vec(destination)[i] & ~kVectorFlag, base, s & ~kVectorFlag);
        } else if (vec(destination)[i] & kVectorFlag) {
            EmitEngineError(errSyntaxError, -1, "Collision in usecmap");
        } else {
            vec(destination)[i] = s;
        }
    }
}

void CodeToCidMap::addCidRange(uint32_t start, uint32_t end, int byteCount, uint32_t firstCid) {
    if (vectors.empty() || byteCount < 1 || byteCount > 4) return;
    uint32_t v = 0;
    for (int i = byteCount - 1; i >= 1; --i) {
        int b = static_cast<int>((start >> (8 * i)) & 0xff);
        if (!(vec(v)[b] & kVectorFlag)) {
            int64_t nv = newVector();
            if (nv < 0) return;
            vec(v)[b] = kVectorFlag | static_cast<uint32_t>(nv);
        }
        v = vec(v)[b] & ~kVectorFlag;
    }
    const uint32_t first = start & 0xff, last = end & 0xff;
    bool bad = false;
    for (uint32_t b = first; b <= last; ++b) {
        uint32_t &e = vec(v)[b];
        uint64_t cid = uint64_t(firstCid) + (b - first);
        if ((e & kVectorFlag) || cid >= kVectorFlag)
            bad = true;
        else
            e = static_cast<uint32_t>(cid);
    }
    if (bad)
        EmitEngineError(errSyntaxError, -1, "Invalid CID ({0:x} - {1:x} [{2:d} bytes]) in CMap", start, end, byteCount);
}

uint32_t CodeToCidMap::decode(const char *bytes, int length, uint32_t *code, int *used) const {
    const unsigned char *p = reinterpret_cast<const unsigned char *>(bytes);
    if (length <= 0) {
        *code = 0;
        *used = 0;
        return 0;
    }
    if (!vectors.empty()) {
        uint32_t v = 0, c = 0;
        for (int i = 0; i < length; ++i) {
            c = (c << 8) | p[i];
            uint32_t e = vec(v)[p[i]];
            if (!(e & kVectorFlag)) {
                *code = c;
                *used = i + 1;
                return e;
            }
            v = e & ~kVectorFlag;
        }
    }
    if (isIdentity && length >= 2) {
        *code = (uint32_t(p[0]) << 8) | p[1];
        *used = 2;
        return *code;
    }
    *code = p[0];
    *used = 1;
    return 0;
}

uint32_t CodeToCidMap::lookup(uint32_t code, int byteCount) const {
    // Codes of a CMap are at most four bytes.
    constexpr int kMaxCodeBytes = 4;
    if (byteCount < 1 || byteCount > kMaxCodeBytes) return 0;
    char bytes[kMaxCodeBytes];
    for (int i = 0; i < byteCount; ++i) bytes[i] = char((code >> (8 * (byteCount - 1 - i))) & 0xFF);
    uint32_t decoded = 0;
    int used = 0;
    const uint32_t cid = decode(bytes, byteCount, &decoded, &used);
    return used == byteCount ? cid : 0;
}

void CodeToCidMap::parseCMapText(CodeToCidMapCache *cache, PsTokenReader::SourceFn source, void *arg) {
    PsTokenReader reader(source, arg);
    char tok1[256], tok2[256];
    int n1, n2;
    if (!reader.nextToken(tok1, &n1)) return;
    while (reader.nextToken(tok2, &n2)) {
        bool fresh = true;
        if (!std::strcmp(tok2, "usecmap")) {
            if (tok1[0] == '/') mergeBaseMap(cache, tok1 + 1);
        } else if (!std::strcmp(tok1, "/WMode")) {
            writingMode = ClampInt(ParseDecimal(tok2));
        } else if (!std::strcmp(tok1, "/Supplement")) {
            supplement = ClampInt(ParseDecimal(tok2));
        } else if (!std::strcmp(tok2, "begincidchar") || !std::strcmp(tok2, "beginbfchar")) {
            // Some writers use the ToUnicode syntax, the CID as a hex string.
            const char *close = tok2[5] == 'c' ? "endcidchar" : "endbfchar";
            while (reader.nextToken(tok1, &n1) && std::strcmp(tok1, close) != 0) {
                if (!reader.nextToken(tok2, &n2) || !std::strcmp(tok2, close)) {
                    EmitEngineError(errSyntaxError, -1, "Illegal entry in cidchar block in CMap");
                    break;
                }
                uint32_t code;
                int bytes;
                int64_t cid = CidValue(tok2, n2);
                if (!ParseHexCode(tok1, n1, &code, &bytes) || cid < 0) {
                    EmitEngineError(errSyntaxError, -1, "Illegal entry in cidchar block in CMap");
                    continue;
                }
                addCidRange(code, code, bytes, static_cast<uint32_t>(cid > INT32_MAX ? INT32_MAX : cid));
            }
        } else if (!std::strcmp(tok2, "begincidrange") || !std::strcmp(tok2, "beginbfrange")) {
            const char *close = tok2[5] == 'c' ? "endcidrange" : "endbfrange";
            char tok3[256];
            int n3;
            while (reader.nextToken(tok1, &n1) && std::strcmp(tok1, close) != 0) {
                if (!reader.nextToken(tok2, &n2) || !std::strcmp(tok2, close) || !reader.nextToken(tok3, &n3) ||
                    !std::strcmp(tok3, close)) {
                    EmitEngineError(errSyntaxError, -1, "Illegal entry in cidrange block in CMap");
                    break;
                }
                uint32_t start, end;
                int bytes, bytes2;
                const bool codesOk =
                    n1 == n2 && ParseHexCode(tok1, n1, &start, &bytes) && ParseHexCode(tok2, n2, &end, &bytes2);
                if (!std::strcmp(tok3, "[")) {
                    // One CID a code, at most the range's last byte's worth.
                    for (uint32_t code = start;; ++code) {
                        if (!reader.nextToken(tok3, &n3) || !std::strcmp(tok3, "]")) break;
                        const int64_t cid = CidValue(tok3, n3);
                        if (codesOk && cid >= 0 && code <= end)
                            addCidRange(code, code, bytes, static_cast<uint32_t>(std::min<int64_t>(cid, INT32_MAX)));
                    }
                    continue;
                }
                int64_t cid = CidValue(tok3, n3);
                if (!codesOk || cid < 0) continue;
                addCidRange(start, end, bytes, static_cast<uint32_t>(cid > INT32_MAX ? INT32_MAX : cid));
            }
        } else {
            std::memcpy(tok1, tok2, static_cast<size_t>(n2) + 1);
            n1 = n2;
            fresh = false;
        }
        if (fresh && !reader.nextToken(tok1, &n1)) break;
    }
}

CodeToCidMapCache::CodeToCidMapCache(EngineConfig *configA) : config(configA) {}

CodeToCidMapCache::~CodeToCidMapCache() = default;

EngineConfig *CodeToCidMapCache::getConfig() const { return config ? config : tavro::GetEngineConfig(); }

tavro::RefPtr<CodeToCidMap> CodeToCidMapCache::get(const DynString *coll, const DynString *nm) {
    for (int i = 0; i < kSize && maps[i]; ++i) {
        if (maps[i]->matches(coll, nm)) {
            // The hit moves to the front, the entries before it one down.
            std::rotate(maps, maps + i, maps + i + 1);
            return maps[0];
        }
    }
    tavro::RefPtr<CodeToCidMap> map = CodeToCidMap::parseFile(this, coll, nm);
    if (!map) return nullptr;
    // The oldest entry goes; the new one comes first.
    std::rotate(maps, maps + kSize - 1, maps + kSize);
    maps[0] = map;
    return map;
}
