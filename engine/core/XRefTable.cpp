#include "core/XRefTable.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/CachedBlockStream.h"
#include "core/DocumentCaches.h"
#include "core/DynStringPtr.h"
#include "core/EngineError.h"
#include "core/EngineFiles.h"
#include "core/LockedRefCount.h"
#include "core/MemStream.h"
#include "core/Memory.h"
#include "core/ObjParser.h"
#include "core/PendingEdits.h"
#include "core/RefKeyedCache.h"
#include "core/Stream.h"
#include "core/TokenLexer.h"

namespace {

const int kStartXrefWindow = 4096;
const int kSectionPeek = 100;
const int kEntrySize = 20;
const int kEntryChunk = 1024;
const int kRebuildLine = 256;
// How far past "trailer" a damaged file may hold other bytes before its
// dictionary.
const int kTrailerJunkWindow = 1024;
const int kObjStmCopyPiece = 10240;
const int32_t kMaxObjStmMembers = 1000000;
// Object-stream readers kept per document.
const int kKeptObjectStreams = 4096;
const int32_t kMaxInt = 0x7fffffff;
// Object numbers below this always go into the array; above it the array
// grows only while it stays about half full.
const int64_t kDenseFloor = 65536;
// Memory of an entry in the map, with the map's own overhead.
const int64_t kSparseEntryBytes = 64;
const int64_t kMaxEntries = tavro::kMaxInputAllocation / kSparseEntryBytes;

bool IsDigit(int c) { return c >= '0' && c <= '9'; }

XRefEntry UnsetEntry() { return XRefEntry{-1, 0, xrefFree, 0, 0, 0}; }

int32_t Saturate(uint64_t v) { return v > uint64_t(kMaxInt) ? kMaxInt : int32_t(v); }

// A parser over str from the absolute position pos on; the parser owns its
// lexer, which owns the sub-stream.
std::unique_ptr<ObjParser> ParserAt(BaseStream *str, int64_t pos, XRefTable *xref, bool allowStreams) {
    if (pos < 0 || pos > tavro::kMaxFileOffset) return nullptr;
    PDFValue none;
    std::unique_ptr<Stream> sub = str->makeSubStream(pos, false, 0, none);
    if (!sub) return nullptr;
    return std::make_unique<ObjParser>(xref, std::make_unique<TokenLexer>(xref, std::move(sub)), allowStreams);
}

// Reads "num gen obj" through the parser; false unless it is such a header.
bool ParseObjectHeader(ObjParser *parser, int32_t *num, int32_t *gen) {
    tavro::ScopedValue n, g, kw;
    parser->getObject(&n, true);
    parser->getObject(&g, true);
    parser->getObject(&kw, true);
    if (!n->isInt() || !g->isInt() || !kw->isCmd("obj")) return false;
    *num = n->getInt();
    *gen = g->getInt();
    return true;
}

// Reads what remains of the stream the parser's lexer is on, so that the
// next read of the underlying data starts after this view.
void DrainParser(ObjParser *parser) {
    if (Stream *s = parser->getLexer()->getStream()) {
        char buf[256];
        while (s->readBlock(buf, int(sizeof buf)) > 0) {}
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// XRefPosSet

XRefPosSet::XRefPosSet() : capacity(16), count(0) {
    buf = static_cast<int64_t *>(AllocArray(capacity, sizeof(int64_t)));
}

XRefPosSet::~XRefPosSet() { free(buf); }

int XRefPosSet::find(int64_t pos) const { return int(std::lower_bound(buf, buf + count, pos) - buf); }

bool XRefPosSet::check(int64_t pos) const {
    int i = find(pos);
    return i < count && buf[i] == pos;
}

void XRefPosSet::add(int64_t pos) {
    int i = find(pos);
    if (i < count && buf[i] == pos) return;
    if (count == capacity) {
        if (capacity > 0x3fffffff / 2) FatalMemError("Integer overflow in XRefPosSet::add()");
        capacity *= 2;
        buf = static_cast<int64_t *>(ReallocArray(buf, capacity, sizeof(int64_t)));
    }
    std::memmove(buf + i + 1, buf + i, size_t(count - i) * sizeof(int64_t));
    buf[i] = pos;
    ++count;
}

// ---------------------------------------------------------------------------
// Construction

XRefTable::XRefTable() : str(nullptr), start(0) {}

XRefTable::XRefTable(BaseStream *baseStream, bool rebuildAtOnce, const char *folder) : str(baseStream) {
    if (folder) tempFolder = tavro::MakeDynString(folder);

    objStmStore = CStreamCache::create(this);
    objStmCache = std::make_unique<RefKeyedCache<ObjStmReader>>();
    // The readers' data lives in the block store (most of it on disk), so
    // keeping every reader a document uses is cheap; with the store's 40 a
    // file of more object streams rebuilds them over and over.
    objStmCache->setCountLimit(std::max(objStmStore->getCountLimit(), kKeptObjectStreams));
    objStmCache->setByteLimit(0);
    // Each cache is made on its first use, beside its type.
    documentCaches = std::make_unique<tavro::DocumentCacheSlots>();

    start = str->getStart();
    str->setPos(0, -1);
    const int64_t dataLength = std::max<int64_t>(0, int64_t(str->getPos()) - start);
    maxUnbackedEntries = std::max<int64_t>(dataLength + 1, kEntryChunk);

    if (rebuildAtOnce) {
        if (!rebuild()) {
            ok = false;
            errorCode = docErrXRef;
            return;
        }
        rebuilt = true;
    } else {
        int64_t offset = findStartXref();
        if (offset == 0) {
            ok = false;
            errorCode = docErrXRef;
            return;
        }
        XRefPosSet visited;
        while (readXRefAt(&offset, &visited)) {}
        if (!ok) {
            errorCode = docErrXRef;
            return;
        }
        tavro::ScopedValue rootRef;
        if (trailer.isDict()) trailer.dictGetRaw("Root", &rootRef);
        if (rootRef->isRef()) {
            root = rootRef->getRef();
        } else {
            if (!rebuild()) {
                ok = false;
                errorCode = docErrXRef;
                return;
            }
            rebuilt = true;
        }
    }

    // The trailer was parsed before the table could resolve references.
    if (trailer.isDict()) trailer.getDict()->setXRef(this);
    markObjectStreams();
}

void XRefTable::markObjectStreams() {
    std::vector<int32_t> holders;
    forEachEntry([&](int32_t num, const XRefEntry &e) {
        if (num >= 1 && e.type == xrefCompressed && e.offset >= 1 && e.offset <= lastObjNum)
            holders.push_back(e.offset);
    });
    for (int32_t h : holders) {
        if (XRefEntry *e = entrySlot(h)) e->flags |= xrefHoldsObjStm;
    }
}

XRefTable::~XRefTable() {
    // Parsed resources go first, while what they hold can still be
    // released, in the order of their slots (see DocCacheSlot): recorded
    // lists first, each slot emptied before its cache is destroyed.
    if (documentCaches) documentCaches->releaseBefore(tavro::DocCacheSlot::Functions);
    free(entries);
    trailer.clear();
    for (auto &[num, value] : repairedObjects) value.clear();
    // The readers' data lives in the store: the cache goes first.
    objStmCache.reset();
    objStmStore.reset();
    // Functions and renditions.
    documentCaches.reset();
}

// ---------------------------------------------------------------------------
// Reading the sections

int64_t XRefTable::findStartXref() {
    char buf[kStartXrefWindow + 1];
    str->setPos(kStartXrefWindow, -1);
    int n = str->readBlock(buf, kStartXrefWindow);
    if (n < 0) n = 0;
    buf[n] = '\0';
    int64_t offset = 0;
    for (int i = n - 9; i >= 0; --i) {
        if (std::memcmp(buf + i, "startxref", 9) != 0) continue;
        int p = i + 9;
        while (p < n && IsPDFWhitespace(static_cast<unsigned char>(buf[p]))) ++p;
        while (p < n && IsDigit(buf[p])) {
            const int d = buf[p] - '0';
            if (offset > (tavro::kMaxFileOffset - d) / 10) break;
            offset = offset * 10 + d;
            ++p;
        }
        break;
    }
    lastSectionOffset = offset;
    return offset;
}

bool XRefTable::readXRefAt(int64_t *offset, XRefPosSet *visited) {
    const int64_t pos = start + *offset;
    if (*offset < 0 || pos > tavro::kMaxFileOffset) {
        ok = false;
        return false;
    }
    // Every section is read once, whatever its form: a Prev chain that comes
    // back to a section ends there.
    if (visited->check(*offset)) {
        EmitEngineError(errSyntaxWarning, -1, "Infinite loop in xref table");
        return false;
    }
    visited->add(*offset);

    char buf[kSectionPeek];
    str->setPos(pos);
    const int n = str->readBlock(buf, kSectionPeek);
    int i = 0;
    while (i < n && IsPDFWhitespace(static_cast<unsigned char>(buf[i]))) ++i;

    if (n - i >= 5 && std::memcmp(buf + i, "xref", 4) == 0 && IsPDFWhitespace(static_cast<unsigned char>(buf[i + 4]))) {
        int64_t prev = 0;
        const bool more = readXRefTable(*offset, pos - start + i + 4, visited, &prev);
        if (more) *offset = prev;
        return more;
    }
    if (i < n && IsDigit(buf[i])) {
        std::unique_ptr<ObjParser> parser = ParserAt(str, pos + i, nullptr, true);
        if (!parser) {
            ok = false;
            return false;
        }
        int32_t num = 0, gen = 0;
        tavro::ScopedValue obj;
        if (ParseObjectHeader(parser.get(), &num, &gen)) parser->getObject(&obj);
        parser.reset();
        if (obj->isStream()) {
            int64_t prev = 0;
            const bool more = readXRefStream(obj->getStream(), &prev);
            // The flag goes with the entry only when that entry is this
            // stream: a later revision may give the number to another object.
            XRefEntry *e = ok ? getEntry(num) : nullptr;
            if (e && e->type == xrefUncompressed && e->gen == gen && e->offset == pos + i - start)
                e->flags |= xrefIsXRefStream;
            if (more && ok) {
                *offset = prev;
                return true;
            }
            return false;
        }
    }
    ok = false;
    return false;
}

bool XRefTable::readXRefTable(int64_t, int64_t position, XRefPosSet *visited, int64_t *prevOffset) {
    const int64_t pos = start + position;
    if (pos > tavro::kMaxFileOffset) {
        ok = false;
        return false;
    }
    str->setPos(pos);
    std::vector<char> chunk;
    for (;;) {
        int c = str->peekByte();
        while (IsPDFWhitespace(c)) {
            str->readByte();
            c = str->peekByte();
        }
        if (c == 't') {
            char word[7];
            if (str->readBlock(word, 7) != 7 || std::memcmp(word, "trailer", 7) != 0) break;
            std::unique_ptr<ObjParser> parser = ParserAt(str, str->getPos(), nullptr, true);
            if (!parser) break;
            tavro::ScopedValue dict;
            parser->getObject(&dict);
            parser.reset();
            if (!dict->isDict()) break;
            bool more = false;
            tavro::ScopedValue prev;
            dict->dictGetRaw("Prev", &prev);
            if (tavro::FileOffsetOf(prev.get(), prevOffset)) {
                more = true;
            } else if (prev->isRef()) {
                *prevOffset = prev->getRefNum();
                more = true;
            }
            if (trailer.isNone()) {
                dict->copyTo(&trailer);
                trailer.getDict()->remove("Type");
                trailerIsStream = false;
            }
            tavro::ScopedValue xrefStm;
            dict->dictGetRaw("XRefStm", &xrefStm);
            int64_t stmOffset = 0;
            if (tavro::FileOffsetOf(xrefStm.get(), &stmOffset)) {
                // One section only: its Prev is the table's own chain.
                readXRefAt(&stmOffset, visited);
                if (!ok) return false;
            }
            return more;
        }
        if (!IsDigit(c)) break;

        // Subsection header: first count
        int64_t first = 0, count = 0;
        bool bad = false;
        while (IsDigit(c = str->peekByte())) {
            first = first * 10 + (str->readByte() - '0');
            if (first > kMaxInt) bad = true, first = kMaxInt;
        }
        if (bad || !IsPDFWhitespace(str->readByte())) break;
        while (IsPDFWhitespace(str->peekByte())) str->readByte();
        if (!IsDigit(str->peekByte())) break;
        while (IsDigit(c = str->peekByte())) {
            count = count * 10 + (str->readByte() - '0');
            if (count > kMaxInt) bad = true, count = kMaxInt;
        }
        if (bad || !IsPDFWhitespace(str->readByte())) break;
        if (first + count > kMaxInt) break;
        if (count > 0) {
            while (IsPDFWhitespace(str->peekByte())) str->readByte();
        }

        // Body, read in chunks; sections come newest first, so an entry
        // already set keeps its value.
        int64_t objBase = first;
        bool failed = false;
        for (int64_t done = 0; done < count && !failed;) {
            const int take = int(std::min<int64_t>(kEntryChunk, count - done));
            chunk.resize(size_t(take) * kEntrySize);
            if (str->readBlock(chunk.data(), int(chunk.size())) != int(chunk.size())) {
                failed = true;
                break;
            }
            for (int k = 0; k < take; ++k) {
                const int64_t num = objBase + done + k;
                const XRefEntry *old = findEntry(int32_t(num));
                if (old && !old->isUnset()) continue;
                const char *p = chunk.data() + size_t(k) * kEntrySize;
                if (p[10] != ' ' || p[16] != ' ' || (p[18] != ' ' && p[18] != '\r' && p[18] != '\n') ||
                    (p[17] != 'n' && p[17] != 'f')) {
                    failed = true;
                    break;
                }
                int64_t offset = 0;
                int32_t gen = 0;
                for (int j = 0; j < 10 && !failed; ++j) {
                    if (!IsDigit(p[j])) failed = true;
                    offset = offset * 10 + (p[j] - '0');
                }
                for (int j = 11; j < 16 && !failed; ++j) {
                    if (!IsDigit(p[j])) failed = true;
                    gen = gen * 10 + (p[j] - '0');
                }
                if (failed) break;
                const XRefEntry read = {offset, gen, p[17] == 'n' ? xrefUncompressed : xrefFree, 0, 0, 0};
                // A table that numbers its first entry (the free head of
                // the list) as object 1 is read as starting at 0.
                if (num == 1 && first == 1 && done + k == 0 && read.type == xrefFree && read.offset == 0 &&
                    read.gen == 65535) {
                    XRefEntry *zero = entrySlot(0);
                    if (zero && zero->isUnset() && claimEntry(true)) *zero = read;
                    objBase = 0;  // entry k of this subsection is object k
                    if (lastObjNum < 0) lastObjNum = 0;
                    continue;
                }
                XRefEntry *e = entrySlot(int32_t(num));
                if (!e || !claimEntry(true)) {
                    failed = true;
                    break;
                }
                *e = read;
                if (num > lastObjNum) lastObjNum = int32_t(num);
            }
            done += take;
        }
        if (failed) break;
    }
    ok = false;
    return false;
}

bool XRefTable::readXRefStream(Stream *xrefStream, int64_t *prevOffset) {
    PDFDict *dict = xrefStream->getDict();
    if (!dict) {
        ok = false;
        return false;
    }
    tavro::ScopedValue size, w, index, prev;
    dict->getRaw("Size", &size);
    if (!size->isInt() || size->getInt() < 0) {
        ok = false;
        return false;
    }
    // Size only says how far the numbers go: the rows make the entries.
    growDense(size->getInt());
    dict->getRaw("W", &w);
    int32_t widths[3];
    if (!w->isArray() || w->arrayGetLength() <= 2) {
        ok = false;
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        tavro::ScopedValue wi;
        w->arrayGetRaw(i, &wi);
        if (!wi->isInt()) {
            ok = false;
            return false;
        }
        widths[i] = wi->getInt();
    }
    if (widths[0] < 0 || widths[0] > 4 || widths[1] < 0 || widths[1] > 8 || widths[2] < 0 || widths[2] > 4) {
        ok = false;
        return false;
    }

    xrefStream->rewind();
    dict->getRaw("Index", &index);
    if (index->isArray()) {
        const int n = index->arrayGetLength();
        for (int i = 0; i + 1 < n; i += 2) {
            tavro::ScopedValue first, count;
            index->arrayGetRaw(i, &first);
            index->arrayGetRaw(i + 1, &count);
            if (!first->isInt() || !count->isInt() || first->getInt() < 0 || count->getInt() < 0 ||
                !readXRefStreamRows(xrefStream, widths, first->getInt(), count->getInt())) {
                xrefStream->close();
                ok = false;
                return false;
            }
        }
    } else if (!readXRefStreamRows(xrefStream, widths, 0, size->getInt())) {
        xrefStream->close();
        ok = false;
        return false;
    }
    xrefStream->close();

    bool more = false;
    dict->getRaw("Prev", &prev);
    if (tavro::FileOffsetOf(prev.get(), prevOffset)) more = true;
    if (trailer.isNone()) {
        dict->addRef();
        trailer.initDictTake(dict);
        trailerIsStream = true;
    }
    return more;
}

bool XRefTable::readXRefStreamRows(Stream *xrefStream, const int32_t *w, int32_t first, int32_t count) {
    if (int64_t(first) + count > kMaxInt) return false;
    const bool backed = w[0] + w[1] + w[2] > 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t num = first + i;
        uint64_t fields[3];
        for (int f = 0; f < 3; ++f) {
            uint64_t v = 0;
            for (int b = 0; b < w[f]; ++b) {
                const int c = xrefStream->readByte();
                if (c < 0) return false;
                v = (v << 8) | uint64_t(c);
            }
            fields[f] = v;
        }
        if (w[0] == 0) fields[0] = 1;
        if (fields[0] > xrefCompressed) return false;
        const XRefEntry *old = findEntry(num);
        if (old && !old->isUnset()) continue;
        XRefEntry *e = entrySlot(num);
        if (!e || !claimEntry(backed)) return false;
        // Offsets are kept up to kMaxFileOffset; a larger one reads as damage
        // later, as any offset past the data does.
        const int64_t second = int64_t(std::min<uint64_t>(fields[1], uint64_t(tavro::kMaxFileOffset) + 1));
        *e = XRefEntry{second, Saturate(fields[2]), int32_t(fields[0]), 0, 0, 0};
        if (num > lastObjNum) lastObjNum = num;
    }
    return true;
}

bool XRefTable::claimEntry(bool backedByData) {
    if (storedEntries >= kMaxEntries) return false;
    if (!backedByData) {
        if (unbackedEntries >= maxUnbackedEntries) return false;
        ++unbackedEntries;
    }
    ++storedEntries;
    return true;
}

bool XRefTable::growDense(int64_t needed) {
    if (needed <= capacity) return true;
    // The array holds the low numbers while it stays about half full, so
    // its memory follows the entries present, not the highest number.
    const int64_t limit = std::max(kDenseFloor, 2 * storedEntries + kEntryChunk);
    if (needed > limit) return false;
    const int64_t size = std::min(limit, std::max({needed, int64_t(capacity) * 2, int64_t(kEntryChunk)}));
    auto *grown = static_cast<XRefEntry *>(realloc(entries, size_t(size) * sizeof(XRefEntry)));
    if (!grown) return false;
    for (int64_t i = capacity; i < size; ++i) grown[i] = UnsetEntry();
    entries = grown;
    capacity = int32_t(size);
    for (auto it = sparseEntries.begin(); it != sparseEntries.end();) {
        if (it->first < capacity) {
            entries[it->first] = it->second;
            it = sparseEntries.erase(it);
        } else {
            ++it;
        }
    }
    return true;
}

std::vector<int32_t> XRefTable::entryNumbers() const {
    std::vector<int32_t> numbers;
    numbers.reserve(size_t(storedEntries));
    forEachEntry([&](int32_t num, const XRefEntry &) { numbers.push_back(num); });
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

XRefEntry *XRefTable::entrySlot(int32_t num) {
    if (num < 0) return nullptr;
    if (num < capacity || growDense(int64_t(num) + 1)) return &entries[num];
    return &sparseEntries.try_emplace(num, UnsetEntry()).first->second;
}

// ---------------------------------------------------------------------------
// Reconstruction

void XRefTable::recordStreamEnd(int64_t pos) {
    if (streamEnds.size() == streamEnds.capacity()) streamEnds.reserve(streamEnds.size() + 64);
    streamEnds.push_back(pos);
}

bool XRefTable::rebuild() {
    free(entries);
    entries = nullptr;
    capacity = 0;
    sparseEntries.clear();
    storedEntries = unbackedEntries = 0;
    lastObjNum = -1;
    streamEnds.clear();
    str->rewind();

    bool trailerFound = false;
    // Objects whose text names one of the structure types the recovery
    // below looks for, in file order; checked by parsing them later.
    std::vector<int32_t> typed;
    int32_t lastHeader = -1;
    char line[kRebuildLine];
    for (;;) {
        const int64_t pieceStart = str->getPos();
        if (!str->readLine(line, kRebuildLine)) break;
        const char *p = line;
        while (*p && IsPDFWhitespace(static_cast<unsigned char>(*p))) ++p;
        const int64_t at = pieceStart + (p - line);

        if (std::strncmp(p, "trailer", 7) == 0) {
            const int64_t resume = str->getPos();
            tavro::ScopedValue dict;
            parseTrailerAt(at + 7, &dict);
            tavro::ScopedValue rootRef;
            if (dict->isDict()) dict->dictGetRaw("Root", &rootRef);
            if (rootRef->isRef()) {
                root = rootRef->getRef();
                trailer.clear();
                trailer = dict.release();
                trailerIsStream = false;
                trailerFound = true;
            }
            str->setPos(resume);
        } else if (IsDigit(*p)) {
            // "num gen obj"
            const char *q = p;
            int64_t num = 0, gen = 0;
            while (IsDigit(*q) && num <= kMaxInt) num = num * 10 + (*q++ - '0');
            if (num <= 0 || num > kMaxInt || !IsPDFWhitespace(static_cast<unsigned char>(*q))) continue;
            while (*q && IsPDFWhitespace(static_cast<unsigned char>(*q))) ++q;
            if (!IsDigit(*q)) continue;
            while (IsDigit(*q) && gen <= kMaxInt) gen = gen * 10 + (*q++ - '0');
            if (gen > kMaxInt || !IsPDFWhitespace(static_cast<unsigned char>(*q))) continue;
            while (*q && IsPDFWhitespace(static_cast<unsigned char>(*q))) ++q;
            if (std::strncmp(q, "obj", 3) != 0) continue;
            XRefEntry *e = entrySlot(int32_t(num));
            const bool fresh = e && e->isUnset();
            if (!e || (fresh && !claimEntry(true))) {
                EmitEngineError(errSyntaxError, -1, "Bad object number");
                continue;
            }
            if (e->type == xrefFree || gen >= e->gen) {
                *e = XRefEntry{at - start, int32_t(gen), xrefUncompressed, 0, 0, 0};
                if (num > lastObjNum) lastObjNum = int32_t(num);
            }
            lastHeader = int32_t(num);
        } else if (std::strncmp(p, "endstream", 9) == 0) {
            // Where the keyword stands: bytes of white space before it on
            // its line piece (a binary stream's last zero bytes) are data.
            recordStreamEnd(at);
        }
        if (lastHeader > 0 && (typed.empty() || typed.back() != lastHeader) &&
            (std::strstr(p, "/XRef") || std::strstr(p, "/ObjStm") || std::strstr(p, "/Catalog")))
            typed.push_back(lastHeader);
    }

    std::vector<int32_t> xrefStreams, objStreams, catalogs;
    for (int32_t num : typed) {
        const XRefEntry *e = findEntry(num);
        if (!e || e->type != xrefUncompressed) continue;
        tavro::ScopedValue obj, type;
        fetch(num, e->gen, &obj);
        if (obj->isStream() && obj->getStream()->getDict()) {
            obj->getStream()->getDict()->getRaw("Type", &type);
            if (type->isName("XRef")) xrefStreams.push_back(num);
            if (type->isName("ObjStm")) objStreams.push_back(num);
        } else if (obj->isDict()) {
            obj->dictGetRaw("Type", &type);
            if (type->isName("Catalog")) catalogs.push_back(num);
        }
    }
    // The cross-reference streams the scan found are structure, as when
    // they are read through the sections.
    for (int32_t num : xrefStreams) entrySlot(num)->flags |= xrefIsXRefStream;
    indexObjectStreams(objStreams);
    if (!trailerFound) trailerFound = recoverTrailer(xrefStreams, catalogs, objStreams);
    if (!trailerFound) {
        EmitEngineError(errSyntaxError, -1, "Couldn't find trailer dictionary");
        return false;
    }
    return true;
}

void XRefTable::parseTrailerAt(int64_t pos, PDFValue *out) {
    std::unique_ptr<ObjParser> parser(ParserAt(str, pos, nullptr, false));
    if (parser) parser->getObject(out);
    if (out->isDict() || pos > tavro::kMaxFileOffset) return;
    // Other bytes between the keyword and the dictionary: the dictionary
    // is the first "<<" after them.
    char window[kTrailerJunkWindow];
    str->setPos(pos);
    const int n = str->readBlock(window, kTrailerJunkWindow);
    for (int i = 0; i + 1 < n; ++i) {
        if (window[i] != '<' || window[i + 1] != '<') continue;
        out->clear();
        parser = ParserAt(str, pos + i, nullptr, false);
        if (parser) parser->getObject(out);
        return;
    }
}

// Where an object stands in the file: its own offset, or its object
// stream's for a compressed one; -1 when unknown.
int64_t XRefTable::filePosition(int32_t num) const {
    const XRefEntry *e = findEntry(num);
    if (!e) return -1;
    if (e->type == xrefUncompressed) return e->offset;
    if (e->type != xrefCompressed || e->offset == num) return -1;
    const XRefEntry *holder = findEntry(e->offset);
    return holder && holder->type == xrefUncompressed ? holder->offset : -1;
}

void XRefTable::indexObjectStreams(const std::vector<int32_t> &objStreams) {
    // In file order, so that of two copies of a member the later one wins;
    // a plain object written after the object stream wins over its member.
    std::vector<int32_t> order = objStreams;
    std::sort(order.begin(), order.end(),
              [this](int32_t a, int32_t b) { return findEntry(a)->offset < findEntry(b)->offset; });
    for (int32_t streamNum : order) {
        if (findEntry(streamNum)->type != xrefUncompressed) continue;  // replaced by a member meanwhile
        const int64_t streamPos = findEntry(streamNum)->offset;
        tavro::RefPtr<ObjStmReader> reader = tavro::MakeRef<ObjStmReader>(this, streamNum, 0);
        if (!reader->isOk()) continue;
        for (int32_t i = 0; i < reader->getCount(); ++i) {
            const int32_t num = reader->getMemberNum(i);
            if (num <= 0 || num == streamNum) continue;
            const XRefEntry *old = findEntry(num);
            const bool fresh = !old || old->isUnset();
            if (!fresh && old->type != xrefFree && filePosition(num) > streamPos) continue;
            XRefEntry *e = entrySlot(num);
            if (!e || (fresh && !claimEntry(true))) continue;
            *e = XRefEntry{streamNum, i, xrefCompressed, 0, 0, 0};
            if (num > lastObjNum) lastObjNum = num;
        }
        objStmCache->insert(reader.get());
    }
}

bool XRefTable::recoverTrailer(const std::vector<int32_t> &xrefStreams, const std::vector<int32_t> &catalogs,
                               const std::vector<int32_t> &objStreams) {
    // The dictionary of the last cross-reference stream stands for the
    // trailer it replaces.
    tavro::ScopedValue streamTrailer;
    int64_t bestPos = -1;
    for (int32_t num : xrefStreams) {
        tavro::ScopedValue obj, rootRef;
        fetch(num, findEntry(num)->gen, &obj);
        if (!obj->isStream() || filePosition(num) < bestPos) continue;
        PDFDict *dict = obj->getStream()->getDict();
        dict->getRaw("Root", &rootRef);
        if (!rootRef->isRef() && streamTrailer->isDict()) continue;
        dict->addRef();
        streamTrailer->clear();
        streamTrailer->initDictTake(dict);
        bestPos = filePosition(num);
        if (rootRef->isRef()) root = rootRef->getRef();
    }
    if (streamTrailer->isDict()) {
        tavro::ScopedValue rootRef;
        streamTrailer->dictGetRaw("Root", &rootRef);
        trailer.clear();
        trailer = streamTrailer.release();
        trailerIsStream = true;
        if (rootRef->isRef()) return true;
    }

    // Failing that, the last catalog in the file is the root, written
    // plainly or inside an object stream.
    std::vector<int32_t> candidates = catalogs;
    if (!objStreams.empty()) {
        forEachEntry([&](int32_t num, const XRefEntry &e) {
            if (e.type == xrefCompressed) candidates.push_back(num);
        });
    }
    int32_t best = -1;
    bestPos = -1;
    for (int32_t num : candidates) {
        const XRefEntry *e = findEntry(num);
        const int64_t pos = filePosition(num);
        if (!e || pos < bestPos) continue;
        tavro::ScopedValue obj, type;
        fetch(num, e->type == xrefCompressed ? 0 : e->gen, &obj);
        if (obj->isDict()) obj->dictGetRaw("Type", &type);
        if (!type->isName("Catalog")) continue;
        best = num;
        bestPos = pos;
    }
    if (best < 0) return false;
    const XRefEntry *e = findEntry(best);
    root = ObjRef{best, e->type == xrefCompressed ? 0 : e->gen};
    if (!trailer.isDict()) {
        trailer.clear();
        trailer.initDict(nullptr);
        trailerIsStream = false;
    }
    PDFValue rootRef;
    rootRef.initRef(root.num, root.gen);
    trailer.getDict()->set("Root", rootRef);
    return true;
}

// ---------------------------------------------------------------------------
// Fetching

PDFValue *XRefTable::fetch(int32_t num, int32_t gen, PDFValue *out, int recursion) {
    if (writer) {
        if (gen < 0 && num > lastObjNum) return writer->GetObjectValue(num, gen, out);
        if (num >= 0 && num <= lastObjNum) {
            const XRefEntry *e = findEntry(num);
            const int32_t flags = e ? e->flags : 0;
            if (flags & xrefDeleted) return out->initNull();
            if (flags & xrefChanged) return writer->GetObjectValue(num, gen, out);
        }
    }
    if (!ok || !str || str->getErrorCode() != 0 || num < 0 || num > lastObjNum || recursion > kMaxFetchDepth)
        return out->initNull();
    const XRefEntry *e = findEntry(num);
    if (!e) return out->initNull();
    if (e->flags & xrefRepaired) {
        const auto it = repairedObjects.find(num);
        return it == repairedObjects.end() || gen != e->gen ? out->initNull() : it->second.copyTo(out);
    }
    if (e->type == xrefUncompressed) {
        if (gen != e->gen) return out->initNull();
        return parseIndirect(num, gen, e->offset, true, out, recursion);
    }
    if (e->type == xrefCompressed) {
        const XRefEntry *holder = findEntry(e->offset);
        if (e->offset < 0 || e->offset > lastObjNum || !holder || holder->type != xrefUncompressed) {
            EmitEngineError(errSyntaxError, -1, "Invalid object stream");
            return out->initNull();
        }
        return fetchCompressed(int32_t(e->offset), e->gen, num, out, recursion);
    }
    return out->initNull();
}

bool XRefTable::addRepairedObject(int32_t num, int32_t gen, PDFValue value) {
    XRefEntry *e = entrySlot(num);
    if (!e || (e->isUnset() && !claimEntry(false))) {
        value.clear();
        return false;
    }
    // No offset: nothing of the file is read for it.
    *e = XRefEntry{-1, gen, xrefUncompressed, xrefRepaired, 0, 0};
    lastObjNum = std::max(lastObjNum, num);
    auto [it, added] = repairedObjects.try_emplace(num, value);
    if (!added) {
        it->second.clear();
        it->second = value;
    }
    return true;
}

PDFValue *XRefTable::parseIndirect(int32_t num, int32_t gen, int64_t offset, bool checkHeader, PDFValue *out,
                                   int recursion) {
    std::unique_ptr<ObjParser> parser = offset >= 0 ? ParserAt(str, start + offset, this, true) : nullptr;
    if (!parser) return out->initNull();
    int32_t hNum = 0, hGen = 0;
    if (!ParseObjectHeader(parser.get(), &hNum, &hGen) || (checkHeader && (hNum != num || hGen != gen)))
        return out->initNull();
    // The strings of the encryption dictionary itself are never enciphered.
    bool decipher = encrypted;
    if (decipher && trailer.isDict()) {
        PDFDictEntry *enc = trailer.getDict()->findEntry("Encrypt");
        if (enc && enc->value.isRef() && enc->value.getRefNum() == hNum && enc->value.getRefGen() == hGen)
            decipher = false;
    }
    parser->getObject(out, false, decipher ? fileKey : nullptr, encAlgorithm, keyLength, hNum, hGen, recursion + 1);
    return tavro::NullForMissingValue(out);
}

PDFValue *XRefTable::fetchAtOffset(int64_t offset, PDFValue *out) {
    if (!str) return out->initNull();
    return parseIndirect(0, 0, offset, false, out, 0);
}

PDFValue *XRefTable::fetchCompressed(int32_t streamNum, int32_t index, int32_t num, PDFValue *out, int recursion) {
    std::lock_guard<std::recursive_mutex> hold(objStmLock);
    const ObjRef key = {streamNum, 0};
    tavro::RefPtr<ObjStmReader> reader(objStmCache->find(key));
    if (!reader) {
        reader = tavro::MakeRef<ObjStmReader>(this, streamNum, recursion + 1);
        if (!reader->isOk()) return out->initNull();
        objStmCache->insert(reader.get());
    }
    reader->getObject(index, num, out);
    return out;
}

PDFValue *XRefTable::makeRef(int32_t num, int32_t gen, PDFValue *out) {
    const bool inTable = num >= 0 && num <= lastObjNum;
    const XRefEntry *e = inTable ? findEntry(num) : nullptr;
    const XRefEntry unset = UnsetEntry();
    if (inTable && !e) e = &unset;
    if (writer && ((gen < 0 && !inTable) || (inTable && (e->flags & xrefChanged)))) {
        if (gen < 0 && inTable) gen = e->type == xrefCompressed ? 0 : e->gen;
        return writer->MakeObjectRef(num, gen, out);
    }
    if (gen < 0 && inTable) gen = e->type == xrefCompressed ? 0 : e->gen;
    return out->initRef(num, gen);
}

bool XRefTable::findStreamEnd(int64_t streamStart, int64_t *end) const {
    auto it = std::lower_bound(streamEnds.begin(), streamEnds.end(), streamStart);
    if (it == streamEnds.end()) return false;
    *end = *it;
    return true;
}

// ---------------------------------------------------------------------------
// Security, folders, locks, caches

void XRefTable::setEncryption(int32_t permFlagsA, int32_t ownerOk, const uint8_t *key, int32_t length, int32_t version,
                              int32_t algorithm) {
    permFlags = permFlagsA;
    ownerPasswordOk = ownerOk;
    keyLength = std::clamp(length, 0, 32);
    if (key && keyLength > 0) std::memcpy(fileKey, key, size_t(keyLength));
    encVersion = version;
    encAlgorithm = algorithm;
    setCryptAlgorithms(algorithm, algorithm, algorithm);
    encrypted = true;
}

int32_t XRefTable::getFileKey(uint8_t *buffer, int32_t *algorithm) const {
    if (buffer && keyLength > 0) std::memcpy(buffer, fileKey, size_t(keyLength));
    if (algorithm) *algorithm = encAlgorithm;
    return keyLength;
}

const char *XRefTable::getTempFolder() const {
    if (tempFolder) return tempFolder->getCString();
    const char *engineFolder = tavro::GetEngineTempDir();
    return engineFolder ? engineFolder : "";
}

void XRefTable::lock() {
    if (fetchLock) fetchLock->lock();
}

void XRefTable::unlock() {
    if (fetchLock) fetchLock->unlock();
}

void XRefTable::dropCachedObject(ObjRef ref) {
    editCount.fetch_add(1, std::memory_order_acq_rel);
    if (documentCaches) documentCaches->forgetEdited(ref);
}

bool IsObjectNumberFree(XRefTable *xref, int32_t num, int32_t gen) {
    tavro::PendingEdits *writer = xref ? xref->getWriter() : nullptr;
    if (gen < 0) return !(writer && writer->HoldsLiveObject(num, gen));
    const XRefEntry *e = xref ? xref->getEntry(num) : nullptr;
    return !e || (e->flags & xrefDeleted);
}

// ---------------------------------------------------------------------------
// ObjStmReader

ObjStmReader::ObjStmReader(XRefTable *xrefA, int32_t streamNumA, int recursion)
    : streamNum(streamNumA), xref(xrefA), key{streamNumA, 0} {
    tavro::ScopedValue obj;
    xref->fetch(streamNum, 0, &obj, recursion);
    if (!obj->isStream()) return;
    Stream *s = obj->getStream();
    PDFDict *dict = s->getDict();
    if (!dict) return;
    tavro::ScopedValue nValue, firstValue;
    dict->getResolved("N", &nValue, recursion);
    dict->getResolved("First", &firstValue, recursion);
    if (!nValue->isInt() || nValue->getInt() <= 0 || !firstValue->isInt() || firstValue->getInt() < 0) return;
    if (nValue->getInt() > kMaxObjStmMembers) {
        EmitEngineError(errSyntaxError, -1, "Too many objects in an object stream");
        return;
    }
    const int32_t count = nValue->getInt();
    const int32_t first = firstValue->getInt();

    s->rewind();
    {
        PDFValue none;
        ObjParser header(
            nullptr, std::make_unique<TokenLexer>(nullptr, std::make_unique<EmbedStream>(s, none, true, first)), false);
        // Grown as pairs are read: a count the header cannot back sizes
        // nothing.
        for (int32_t i = 0; i < count; ++i) {
            tavro::ScopedValue num, off;
            header.getObject(&num, true);
            header.getObject(&off, true);
            if (!num->isInt() || !off->isInt() || num->getInt() < 0 || off->getInt() < 0 ||
                (i > 0 && off->getInt() < memberOffsets.back())) {
                memberNums.clear();
                memberOffsets.clear();
                s->close();
                return;
            }
            memberNums.push_back(num->getInt());
            memberOffsets.push_back(off->getInt());
        }
        DrainParser(&header);
    }
    n = count;
    s->skipBytes(memberOffsets[0]);

    CFileBlockCache *store = xref->objStmStore ? xref->objStmStore->getBlockStore() : nullptr;
    if (store) {
        PDFValue none;
        std::unique_ptr<CachedBlockStream> kept = CachedBlockStream::fromSharedCache(store, none);
        char piece[kObjStmCopyPiece];
        int got;
        while ((got = s->readBlock(piece, kObjStmCopyPiece)) > 0) {
            kept->write(piece, got);
            dataSize += got;
        }
        data = std::move(kept);
        const int32_t base = memberOffsets[0];
        for (int32_t &off : memberOffsets) off -= base;
    } else {
        members.resize(size_t(count));
        for (int32_t i = 0; i < count; ++i) {
            const bool last = i == count - 1;
            const int32_t length = last ? 0 : memberOffsets[size_t(i) + 1] - memberOffsets[size_t(i)];
            PDFValue none;
            ObjParser parser(
                xref, std::make_unique<TokenLexer>(xref, std::make_unique<EmbedStream>(s, none, !last, length)), false);
            tavro::NullForMissingValue(parser.getObject(&members[size_t(i)]));
            if (!last) DrainParser(&parser);
        }
    }
    ok = true;
    s->close();
}

ObjStmReader::~ObjStmReader() {
    for (PDFValue &member : members) member.clear();
}

void ObjStmReader::addRef() { tavro::LockedAddRef(lock, refCount); }

void ObjStmReader::release() {
    if (tavro::LockedRelease(lock, refCount)) delete this;
}

PDFValue *ObjStmReader::getObject(int32_t index, int32_t num, PDFValue *out) {
    std::lock_guard<std::mutex> hold(lock);
    if (index < 0 || index >= n || memberNums[size_t(index)] != num) return out->initNull();
    if (!members.empty()) return members[size_t(index)].copyTo(out);
    if (!data) return out->initNull();
    PDFValue none;
    std::unique_ptr<Stream> sub = data->makeSubStream(memberOffsets[size_t(index)], false, 0, none);
    if (!sub) return out->initNull();
    // The object stream was deciphered as a whole: members are plain.
    ObjParser parser(xref, std::make_unique<TokenLexer>(xref, std::move(sub)), false);
    parser.getObject(out);
    return tavro::NullForMissingValue(out);
}
