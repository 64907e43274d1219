#include "writer/XPDObj.h"

#include <cryptopp/sha.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/DynString.h"
#include "core/EngineError.h"
#include "core/Stream.h"
#include "core/XRefTable.h"
#include "document/EngineDocument.h"
#include "writer/XBuffer.h"

namespace {

// Stream data moves in blocks of this size.
constexpr int kCopyBlock = 40960;
// Streams up to this size are staged in memory.
constexpr int kMemoryStreamLimit = 1048576;

bool IsRegularNameChar(uint8_t c) {
    if (c < 0x21 || c > 0x7e) return false;
    return !std::strchr("#%()/<>[]{}", c);
}

bool IsInUse(const XRefEntry *e) { return e && (e->type == xrefUncompressed || e->type == xrefCompressed); }

// Reads the whole of a stream into a memory buffer.
void ReadStreamInto(Stream *s, int expected, XBuffer *out) {
    out->InitMemory(uint32_t(std::clamp(expected, 0, kMemoryStreamLimit)),
                    expected > kMemoryStreamLimit ? kMemoryStreamLimit : XBuffer::kDefaultGrowStep);
    std::vector<char> block(kCopyBlock);
    s->rewind();
    for (;;) {
        const int n = s->readBlock(block.data(), kCopyBlock);
        if (n <= 0) break;
        out->PutData(block.data(), n);
        if (out->getStatus() != 0) break;
    }
    s->close();
}

// Copies length bytes of s to the output; a source that gives a different
// count is reported and cut or filled so that the written length holds.
void CopyStreamBytes(XBuffer *buffer, Stream *s, int length) {
    std::vector<char> block(kCopyBlock);
    int total = 0;
    s->rewind();
    while (total < length && buffer->getStatus() == 0) {
        const int n = s->readBlock(block.data(), std::min(kCopyBlock, length - total));
        if (n <= 0) break;
        buffer->PutData(block.data(), n);
        total += n;
    }
    const bool more = total == length && s->readByte() >= 0;
    s->close();
    if (total != length || more) {
        EmitEngineError(errIO, buffer->getPosition(), "Wrong stream length");
        std::fill(block.begin(), block.end(), 0);
        while (total < length && buffer->getStatus() == 0) {
            const int n = std::min(kCopyBlock, length - total);
            buffer->PutData(block.data(), n);
            total += n;
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// State

XRefTable *XPDObj::getXRef() const { return document ? document->getXRef() : nullptr; }

XRefEntry *XPDObj::sourceEntry() const {
    XRefTable *xref = getXRef();
    return xref && srcNum > 0 ? xref->getEntry(srcNum) : nullptr;
}

void XPDObj::SetValue(PDFValue v) {
    value.clear();
    value = v;
}

void XPDObj::MarkDeleted() {
    state = xpdDeleted;
    if (XRefEntry *e = sourceEntry()) e->flags |= xrefDeleted;
}

void XPDObj::MarkChanged() {
    if (state == xpdDeleted) return;
    state = xpdChanged;
    XRefEntry *e = sourceEntry();
    if (e && !(e->flags & xrefDeleted)) e->flags |= xrefChanged;
}

void XPDObj::Load(bool fetch) {
    XRefTable *xref = getXRef();
    if (!xref || srcNum == 0) {
        offset = kNoOffset;
        return;
    }
    XRefEntry *e = xref->getEntry(srcNum);
    if (IsInUse(e)) {
        offset = e->offset;
        srcGen = e->type == xrefUncompressed ? e->gen : 0;
        if (fetch) {
            PDFValue v;
            xref->fetch(srcNum, srcGen, &v);
            // An object stream's content is not an object's value (the
            // stream's own dictionary says so, not the value's payload).
            PDFDict *streamDict = v.isStream() ? v.getStream()->getDict() : nullptr;
            PDFDictEntry *type = streamDict ? streamDict->findEntry("Type") : nullptr;
            if (type && type->value.isName("ObjStm")) {
                v.clear();
            } else {
                SetValue(v);
            }
        }
    }
    state = xpdUntouched;
}

namespace {

// The object as the source file holds it, also when the table would ask
// the writer for it (a changed object whose value fell back to the source).
PDFValue *FetchSource(XRefTable *xref, int32_t num, int32_t gen, PDFValue *out) {
    XRefEntry *e = xref->getEntry(num);
    const int32_t saved = e ? e->flags : 0;
    if (e) e->flags &= ~xrefChanged;
    xref->fetch(num, gen, out);
    if (e) e->flags = saved;
    return out;
}

}  // namespace

void XPDObj::Write(XBuffer *buffer) {
    buffer->Printf("%d %d obj\n", outNum, outGen);
    PDFValue fetched;
    const PDFValue *v = &value;
    XRefTable *xref = getXRef();
    if (value.isNone() && xref && srcNum > 0) v = FetchSource(xref, srcNum, srcGen, &fetched);
    if (v->isNone() || v->isCmd() || v->isError() || v->isEOF()) {
        // An empty or unreadable object.
        buffer->PutString("null");
    } else {
        WriteValue(buffer, *v, false);
    }
    const bool stream = v->isStream();
    buffer->PutString(stream ? "endobj\n" : "\nendobj\n");
    fetched.clear();
}

// ---------------------------------------------------------------------------
// Serializers

void XPDObj::WriteValue(XBuffer *buffer, const PDFValue &v, bool space) {
    if (buffer->getStatus() != 0) return;
    const char *sp = space ? " " : "";
    switch (v.getType()) {
        case pdfBool: buffer->Printf("%s%s", sp, v.getBool() ? "true" : "false"); break;
        case pdfInt: buffer->Printf("%s%d", sp, v.getInt()); break;
        case pdfReal:
            if (space) buffer->PutData(" ", 1);
            WriteReal(buffer, v.getReal());
            break;
        case pdfString: WriteString(buffer, v); break;
        case pdfName: WriteName(buffer, v.getName()); break;
        case pdfArray: WriteArray(buffer, v); break;
        case pdfDict: WriteDict(buffer, v.getDict()); break;
        case pdfStream: WriteStream(buffer, v); break;
        case pdfRef: WriteRef(buffer, v, space); break;
        // A keyword is never a value (an object left without one).
        case pdfCmd: buffer->Printf("%snull", sp); break;
        case pdfXPDObj: WriteObjectRef(buffer, static_cast<XPDObj *>(v.getXPDObj()), space); break;
        default: buffer->Printf("%snull", sp); break;
    }
}

void WriteName(XBuffer *buffer, const char *name) {
    constexpr int kRunLimit = 100;
    std::string out = "/";
    const auto *p = reinterpret_cast<const uint8_t *>(name ? name : "");
    // The leading run of regular characters goes out in one piece.
    while (*p && IsRegularNameChar(*p) && int(out.size()) < kRunLimit) out.push_back(char(*p++));
    for (; *p; ++p) {
        if (IsRegularNameChar(*p)) {
            out.push_back(char(*p));
        } else {
            out.push_back('#');
            out += tavro::HexText(p, 1);
        }
    }
    buffer->PutData(out.data(), int32_t(out.size()));
}

void XPDObj::WriteString(XBuffer *buffer, const PDFValue &v) {
    const DynString *s = v.getString();
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(s->getCString());
    int32_t n = s->getLength();
    XBuffer scratch;
    if (buffer->stringHookData && buffer->stringHook) {
        scratch.InitMemory(uint32_t(n), XBuffer::kDefaultGrowStep);
        scratch.PutData(bytes, n);
        const int32_t enciphered = buffer->stringHook(buffer->stringHookData, &scratch, outNum, outGen);
        if (enciphered > 0) {
            bytes = scratch.getData();
            n = scratch.getLength();
        }
    }
    std::string out;
    out.reserve(size_t(n) + 2);
    out.push_back('(');
    tavro::AppendLiteralStringBody(out, bytes, n);
    out.push_back(')');
    buffer->PutData(out.data(), int32_t(out.size()));
}

void XPDObj::WriteArray(XBuffer *buffer, const PDFValue &v) {
    buffer->PutData("[", 1);
    PDFArray *a = v.getArray();
    for (int i = 0; i < a->getLength() && buffer->getStatus() == 0; ++i) WriteValue(buffer, a->at(i), i > 0);
    buffer->PutData("]", 1);
}

void XPDObj::WriteDict(XBuffer *buffer, PDFDict *dict) {
    buffer->PutData("<<", 2);
    for (int i = 0; i < dict->getLength() && buffer->getStatus() == 0; ++i) WriteDictEntry(buffer, dict, i);
    buffer->PutData(">>", 2);
}

namespace {

// False when a reference of document xref leads nowhere: outside the
// table, free, deleted or of another generation (following redirects).
bool RefTargetExists(XRefTable *xref, const PDFValue &ref) {
    int32_t num = ref.getRefNum(), gen = ref.getRefGen();
    return num > 0 && tavro::LiveEntryOf(xref, &num, &gen) != nullptr;
}

}  // namespace

void XPDObj::WriteDictEntry(XBuffer *buffer, PDFDict *dict, int i) {
    // The empty name is a valid key: only a missing one is skipped.
    const char *key = dict->getKey(i);
    if (!key) return;
    const PDFValue &v = dict->getValueAt(i);
    XRefTable *xref = getXRef();
    if (v.isRef() && xref && !RefTargetExists(xref, v)) return;
    if (v.isXPDObj()) {
        const XPDObj *target = static_cast<const XPDObj *>(v.getXPDObj());
        if (target->state == xpdDeleted && !(target->flags & xpdRedirected)) return;
    }
    WriteName(buffer, key);
    WriteValue(buffer, v, true);
}

void XPDObj::WriteRef(XBuffer *buffer, const PDFValue &v, bool space) {
    const char *sp = space ? " " : "";
    XRefTable *xref = getXRef();
    int32_t num = v.getRefNum();
    if (!xref) {
        buffer->Printf("%s%d %d R", sp, num, v.getRefGen());
        return;
    }
    int32_t gen = v.getRefGen();
    const XRefEntry *e = num > 0 ? tavro::LiveEntryOf(xref, &num, &gen) : nullptr;
    if (e && e->writerNum > 0) {
        buffer->Printf("%s%d %d R", sp, e->writerNum, e->type == xrefCompressed ? 0 : e->writerGen);
        return;
    }
    // A reference to nothing (or to an older generation) reads as null; "0 0
    // R" would be a broken reference.
    buffer->Printf("%snull", sp);
}

void XPDObj::WriteObjectRef(XBuffer *buffer, XPDObj *target, bool space) {
    const char *sp = space ? " " : "";
    if (target->state >= 0) {
        buffer->Printf("%s%d %d R", sp, target->outNum, target->outGen);
        return;
    }
    XRefTable *xref = getXRef();
    if ((target->flags & xpdRedirected) && xref) {
        PDFValue to;
        xref->makeRef(target->outNum, target->outGen, &to);
        if (to.isXPDObj() && to.getXPDObj() == target) {
            buffer->Printf("%snull", sp);
        } else {
            WriteValue(buffer, to, true);
        }
        to.clear();
        return;
    }
    buffer->Printf("%snull", sp);
}

void XPDObj::WriteStreamBody(XBuffer *buffer, XBuffer *data, bool encipher) {
    if (encipher && buffer->stringHookData && buffer->stringHook)
        buffer->stringHook(buffer->stringHookData, data, outNum, outGen);
    buffer->Printf("/Length %lld>>\nstream\r\n", static_cast<long long>(data->getLength()));
    if (data->getLength() > 0) buffer->PutData(data->getData(), data->getLength());
    buffer->PutString("\r\nendstream\n");
}

void XPDObj::WriteStream(XBuffer *buffer, const PDFValue &v) {
    Stream *s = v.getStream();
    PDFDict *dict = s->getDict();
    PDFValue dictValue;
    if (dict) {
        dict->addRef();
        dictValue.initDictTake(dict);
    }
    if (dictValue.dictHasType("ObjStm") && !(flags & xpdIsObjStm)) {
        dictValue.clear();
        buffer->PutString("null\n");
        return;
    }
    buffer->PutData("<<", 2);
    if (dict) {
        for (int i = 0; i < dict->getLength() && buffer->getStatus() == 0; ++i) {
            const char *key = dict->getKey(i);
            if (key && (std::strcmp(key, "Length") == 0 || std::strcmp(key, "Encrypt") == 0)) continue;
            WriteDictEntry(buffer, dict, i);
        }
    }
    const bool encipher =
        buffer->stringHookData && buffer->stringHook && !(buffer->plainMetadata && dictValue.dictHasType("Metadata"));
    // Each kind of stream is enciphered with its own crypt filter, as it
    // is read.
    const int32_t kind = dictValue.dictHasType("EmbeddedFile") ? cryptEmbeddedFiles
                         : dictValue.dictHasType("Metadata")   ? cryptMetadata
                                                               : cryptStreams;
    dictValue.clear();
    if (buffer->getStatus() != 0) return;
    struct KindScope {
        XBuffer *b;
        ~KindScope() { b->cryptKind = cryptStrings; }
    } restore{buffer};
    buffer->cryptKind = kind;

    Stream *raw = s->getUndecodedStream();
    Stream *base = s->getBaseStream();
    const int n = raw->getLength();
    if (encipher && n > kMemoryStreamLimit && buffer->streamHook) {
        if (Stream *replacement = buffer->streamHook(buffer->streamHookData, raw, outNum, outGen)) {
            const int length = replacement->getLength();
            buffer->Printf("/Length %d>>\nstream\r\n", length);
            CopyStreamBytes(buffer, replacement, length);
            buffer->PutString("\r\nendstream\n");
            delete replacement;
            return;
        }
    }
    if (raw != base || encipher || n <= kMemoryStreamLimit) {
        // Staged in memory: the length written is the length read.
        XBuffer data;
        ReadStreamInto(raw, n, &data);
        data.cryptKind = kind;
        WriteStreamBody(buffer, &data, encipher);
        return;
    }
    buffer->Printf("/Length %d>>\nstream\r\n", n);
    CopyStreamBytes(buffer, raw, n);
    buffer->PutString("\r\nendstream\n");
}

// ---------------------------------------------------------------------------
// Digest

namespace tavro {

PDFValue StringValue(const void *bytes, int length) {
    PDFValue v;
    v.initString(DynString::fromBytes(bytes, length));
    return v;
}

void AppendLiteralStringBody(std::string &out, const uint8_t *bytes, int length) {
    for (int i = 0; i < length; ++i) {
        const uint8_t c = bytes[i];
        if (c >= 0x80) {
            char oct[5];
            snprintf(oct, sizeof oct, "\\%03o", c);
            out += oct;
            continue;
        }
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '(':
            case ')':
            case '\\':
                out.push_back('\\');
                out.push_back(char(c));
                break;
            default: out.push_back(char(c)); break;
        }
    }
}

std::string HexText(const uint8_t *bytes, int length) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(size_t(std::max(length, 0)) * 2);
    for (int i = 0; i < length; ++i) {
        out.push_back(kHex[bytes[i] >> 4]);
        out.push_back(kHex[bytes[i] & 15]);
    }
    return out;
}

namespace {

enum DigestTag : uint8_t {
    tagNull = 0,
    tagInt = 1,
    tagReal = 2,
    tagBool = 3,
    tagName = 4,
    tagString = 5,
    tagDict = 6,
    tagArray = 7,
    tagStream = 8,
};

uint8_t TagOf(const PDFValue &v) {
    switch (v.getType()) {
        case pdfNull: return tagNull;
        case pdfInt: return tagInt;
        case pdfReal: return tagReal;
        case pdfBool: return tagBool;
        case pdfName: return tagName;
        case pdfString: return tagString;
        case pdfDict: return tagDict;
        case pdfArray: return tagArray;
        case pdfStream: return tagStream;
        default: return tagNull;
    }
}

class Digester {
public:
    explicit Digester(XRefTable *x) : xref(x) {}
    ~Digester() {
        for (Frame &f : frames) f.held.clear();
    }

    void run(const PDFValue &root, uint8_t *out) {
        visit(root);
        while (!frames.empty()) {
            // Frames may move when a child pushes one: work by index.
            const size_t top = frames.size() - 1;
            Frame &f = frames[top];
            if (f.next < f.count) {
                const int i = f.next++;
                const PDFValue *child;
                if (f.dict) {
                    const int k = f.order[size_t(i)];
                    const char *key = f.dict->getKey(k);
                    feed(key, std::strlen(key));
                    child = &f.dict->getValueAt(k);
                } else {
                    child = &f.array->at(i);
                }
                visit(*child);
                continue;
            }
            if (f.stream) feedStreamData(f.stream);
            frames[top].held.clear();
            frames.pop_back();
        }
        sha.Final(out);
    }

private:
    struct Frame {
        PDFValue held;  // keeps the container alive (a copy or a fetched value)
        PDFDict *dict = nullptr;
        PDFArray *array = nullptr;
        Stream *stream = nullptr;
        std::vector<int> order;
        int count = 0;
        int next = 0;
    };

    void feed(const void *p, size_t n) { sha.Update(static_cast<const CryptoPP::byte *>(p), n); }
    void feedTag(uint8_t tag) { feed(&tag, 1); }
    void feedCount(uint32_t c) {
        const uint8_t b[4] = {uint8_t(c >> 24), uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)};
        feed(b, 4);
    }

    void pushDict(PDFValue held, PDFDict *dict, Stream *stream) {
        Frame f;
        f.held = held;
        f.dict = dict;
        f.stream = stream;
        for (int i = 0; i < dict->getLength(); ++i) {
            const char *key = dict->getKey(i);
            if (key && *key) f.order.push_back(i);
        }
        std::sort(f.order.begin(), f.order.end(), [dict](int a, int b) {
            // Signed byte order, a prefix first.
            const char *x = dict->getKey(a);
            const char *y = dict->getKey(b);
            while (*x && *x == *y) {
                ++x;
                ++y;
            }
            return static_cast<signed char>(*x) < static_cast<signed char>(*y);
        });
        f.count = int(f.order.size());
        feedCount(uint32_t(f.count));
        frames.push_back(std::move(f));
    }

    void feedStreamData(Stream *s) {
        Stream *raw = s->getUndecodedStream();
        std::vector<uint8_t> bytes;
        std::vector<char> block(kCopyBlock);
        raw->rewind();
        for (int n; (n = raw->readBlock(block.data(), kCopyBlock)) > 0;)
            bytes.insert(bytes.end(), block.begin(), block.begin() + n);
        raw->close();
        feedCount(uint32_t(bytes.size()));
        if (!bytes.empty()) feed(bytes.data(), bytes.size());
    }

    // Feeds a value; containers continue as frames. held, when not none,
    // is a value this digester owns (fetched) that v points into.
    void visit(const PDFValue &v, PDFValue held = PDFValue()) {
        switch (v.getType()) {
            case pdfNull: feedTag(tagNull); break;
            case pdfInt:
                feedTag(tagInt);
                feedCount(uint32_t(v.getInt()));
                break;
            case pdfReal: {
                feedTag(tagReal);
                // Ten-thousandths; a number beyond their 32-bit range (an
                // integer read past 32 bits) is fed whole, so that two of
                // them never digest alike.
                const double scaled = v.getReal() * 10000 + 0.5;
                if (scaled > double(INT32_MIN) - 1 && scaled < double(INT32_MAX) + 1) {
                    feedCount(uint32_t(int32_t(scaled)));
                } else {
                    const double whole = v.getReal();
                    feedCount(uint32_t(scaled < 0 ? INT32_MIN : INT32_MAX));
                    feed(&whole, sizeof whole);
                }
                break;
            }
            case pdfBool: {
                feedTag(tagBool);
                const uint8_t b = v.getBool() ? 1 : 0;
                feed(&b, 1);
                break;
            }
            case pdfName: {
                feedTag(tagName);
                const size_t n = std::strlen(v.getName());
                feedCount(uint32_t(n));
                feed(v.getName(), n);
                break;
            }
            case pdfString:
                feedTag(tagString);
                feedCount(uint32_t(v.getString()->getLength()));
                feed(v.getString()->getCString(), size_t(v.getString()->getLength()));
                break;
            case pdfDict: {
                feedTag(tagDict);
                if (held.isNone()) v.copyTo(&held);
                pushDict(held, v.getDict(), nullptr);
                return;
            }
            case pdfArray: {
                feedTag(tagArray);
                if (held.isNone()) v.copyTo(&held);
                Frame f;
                f.held = held;
                f.array = v.getArray();
                f.count = f.array->getLength();
                feedCount(uint32_t(f.count));
                frames.push_back(std::move(f));
                return;
            }
            case pdfStream: {
                feedTag(tagStream);
                if (held.isNone()) v.copyTo(&held);
                PDFDict *d = held.getStream()->getDict();
                if (d) {
                    pushDict(held, d, held.getStream());
                } else {
                    feedCount(0);
                    feedStreamData(held.getStream());
                    held.clear();
                }
                return;
            }
            case pdfRef: visitRef(v.getRefNum(), v.getRefGen()); break;
            case pdfXPDObj: {
                const XPDObj *o = static_cast<const XPDObj *>(v.getXPDObj());
                if (o->state == xpdDeleted) {
                    feedTag(tagNull);
                    break;
                }
                PDFValue resolved;
                v.resolve(xref, &resolved);
                visitObject(o->srcNum, resolved);
                return;
            }
            default: break;
        }
        held.clear();
    }

    void visitRef(int32_t num, int32_t gen) {
        if (!xref) return;
        XRefEntry *e = tavro::FollowRedirects(xref, &num, &gen);
        if (e && (e->flags & xrefDeleted)) {
            feedTag(tagNull);
            return;
        }
        PDFValue fetched;
        xref->fetch(num, gen, &fetched);
        visitObject(num, fetched);
    }

    // An indirect object's value, taken over: its first visit is digested,
    // later ones feed the visit index.
    void visitObject(int32_t key, PDFValue fetched) {
        auto it = visited.find(key);
        if (it != visited.end()) {
            feedTag(TagOf(fetched));
            feedCount(uint32_t(it->second));
            fetched.clear();
            return;
        }
        const int index = int(visited.size()) + 1;
        visited.emplace(key, index);
        visit(fetched, fetched);
    }

    XRefTable *xref;
    CryptoPP::SHA1 sha;
    std::vector<Frame> frames;
    std::unordered_map<int32_t, int> visited;
};

}  // namespace

XRefEntry *FollowRedirects(XRefTable *xref, int32_t *num, int32_t *gen) {
    for (int hop = 0; hop < kMaxRedirects; ++hop) {
        XRefEntry *e = xref->getEntry(*num);
        if (!e || !(e->flags & xrefRedirected)) return e;
        *num = e->writerNum;
        *gen = e->writerGen;
    }
    return xref->getEntry(*num);
}

PDFValue ResolvedCopy(const PDFValue *v, XRefTable *xref, int depth) {
    PDFValue out;
    if (depth >= kMaxResolvedDepth || v->isStream()) return *out.initNull();
    if (v->isRef()) {
        PDFValue target;
        xref->fetch(v->getRefNum(), v->getRefGen(), &target);
        out = ResolvedCopy(&target, xref, depth + 1);
        target.clear();
        return out;
    }
    if (v->isArray()) {
        out.initArray(xref);
        for (int i = 0; i < v->arrayGetLength(); ++i) {
            PDFValue element;
            v->arrayGetRaw(i, &element);
            out.arrayAppend(ResolvedCopy(&element, xref, depth + 1));
            element.clear();
        }
        return out;
    }
    if (v->isDict()) {
        out.initDict(xref);
        PDFDict *d = v->getDict();
        for (int i = 0; i < d->getLength(); ++i) {
            if (d->getKey(i)) out.getDict()->set(d->getKey(i), ResolvedCopy(&d->getValueAt(i), xref, depth + 1));
        }
        return out;
    }
    v->copyTo(&out);
    return out;
}

XRefEntry *LiveEntryOf(XRefTable *xref, int32_t *num, int32_t *gen) {
    XRefEntry *e = FollowRedirects(xref, num, gen);
    if (!e || (e->flags & (int32_t(xrefDeleted) | int32_t(xrefRedirected))) || !IsInUse(e)) return nullptr;
    // Objects in object streams have generation 0 and are fetched whatever
    // generation is asked.
    if (e->type == xrefUncompressed && e->gen != *gen) return nullptr;
    return e;
}

void ComputeObjectDigest(const PDFValue &value, XRefTable *xref, uint8_t digest[20]) {
    Digester d(xref);
    d.run(value, digest);
}

}  // namespace tavro
