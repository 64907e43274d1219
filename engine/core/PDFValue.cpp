#include "core/PDFValue.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "core/DynString.h"
#include "core/Memory.h"
#include "core/Stream.h"
#include "core/XPDObjBase.h"
#include "core/XRefTable.h"

namespace {

const char *const kTypeNames[] = {
    "boolean", "integer", "real", "string", "name", "null", "array",  "dictionary",
    "stream",  "ref",     "cmd",  "error",  "eof",  "none", "xpdobj",
};

}  // namespace

// ---------------------------------------------------------------- values

PDFValue *PDFValue::initName(const char *chars) {
    type = pdfName;
    payload.chars = DupCString(chars);
    return this;
}

PDFValue *PDFValue::initCmd(const char *chars) {
    type = pdfCmd;
    payload.chars = DupCString(chars);
    return this;
}

PDFValue *PDFValue::initString(std::unique_ptr<DynString> s) {
    // The union holds its string as a plain pointer; clear deletes it.
    return initString(s.release());
}

PDFValue *PDFValue::initStream(std::unique_ptr<Stream> s) {
    // The union holds its stream as a plain pointer; clear deletes it.
    return initStream(s.release());
}

// The union holds the first reference of a new array or dictionary (its
// count starts at 1); clear releases it.
PDFValue *PDFValue::initArray(XRefTable *xref) {
    type = pdfArray;
    payload.array = new PDFArray(xref);
    return this;
}

PDFValue *PDFValue::initDict(XRefTable *xref) {
    type = pdfDict;
    payload.dict = new PDFDict(xref);
    return this;
}

PDFValue *PDFValue::copyTo(PDFValue *out) const {
    *out = *this;
    switch (type) {
        case pdfString: out->payload.str = DynString::copy(payload.str); break;
        case pdfName:
        case pdfCmd: out->payload.chars = DupCString(payload.chars); break;
        case pdfArray: payload.array->addRef(); break;
        case pdfDict: payload.dict->addRef(); break;
        case pdfStream: out->payload.stream = payload.stream->duplicate().release(); break;
        default: break;
    }
    return out;
}

PDFValue *PDFValue::resolve(XRefTable *xref, PDFValue *out, int recursion) const {
    if (type == pdfXPDObj) {
        if (payload.xpd && !payload.xpd->value.isNone()) return payload.xpd->value.copyTo(out);
        return out->initNull();
    }
    if (type == pdfRef && xref) return xref->fetch(payload.ref.num, payload.ref.gen, out, recursion);
    return copyTo(out);
}

void PDFValue::clear() {
    switch (type) {
        case pdfString: DeleteDynString(payload.str); break;
        case pdfName:
        case pdfCmd: free(payload.chars); break;
        case pdfArray: payload.array->release(); break;
        case pdfDict: payload.dict->release(); break;
        case pdfStream: delete payload.stream; break;
        default: break;
    }
    type = pdfNone;
    payload.ref = {0, 0};
}

const char *PDFValue::getTypeName() const {
    if (type < 0 || type > pdfXPDObj) return "unknown";
    return kTypeNames[type];
}

bool PDFValue::isName(const char *chars) const { return type == pdfName && strcmp(payload.chars, chars) == 0; }

bool PDFValue::isCmd(const char *chars) const { return type == pdfCmd && strcmp(payload.chars, chars) == 0; }

int32_t PDFValue::getRefNum() const {
    if (type == pdfRef) return payload.ref.num;
    if (type == pdfXPDObj && payload.xpd) return payload.xpd->srcNum;
    return 0;
}

int32_t PDFValue::getRefGen() const {
    if (type == pdfRef) return payload.ref.gen;
    if (type == pdfXPDObj && payload.xpd) return payload.xpd->srcGen;
    return 0;
}

void PDFValue::arrayAppend(PDFValue value) { payload.array->append(value); }

int PDFValue::arrayGetLength() const { return payload.array->getLength(); }

PDFValue *PDFValue::arrayGetResolved(int i, PDFValue *out) const { return payload.array->getResolved(i, out); }

PDFValue *PDFValue::arrayGetRaw(int i, PDFValue *out) const { return payload.array->getRaw(i, out); }

PDFValue *PDFValue::dictGetResolved(const char *key, PDFValue *out, int recursion) const {
    return payload.dict->getResolved(key, out, recursion);
}

PDFValue *PDFValue::dictGetRaw(const char *key, PDFValue *out) const { return payload.dict->getRaw(key, out); }

PDFValue *PDFValue::dictGetResolvedAt(int i, PDFValue *out) const {
    return payload.dict->getValueAt(i).resolve(payload.dict->getXRef(), out, 0);
}

PDFValue *PDFValue::dictGetRawAt(int i, PDFValue *out) const { return payload.dict->getRawAt(i, out); }

bool PDFValue::dictHasType(const char *name) const {
    PDFDictEntry *e = payload.dict->findEntry("Type");
    return e && e->value.isName(name);
}

bool PDFValue::isDictOfType(const char *name) const { return type == pdfDict && dictHasType(name); }

void PDFValue::print(FILE *f) const {
    switch (type) {
        case pdfBool: fputs(payload.intVal ? "true" : "false", f); break;
        case pdfInt: fprintf(f, "%d", payload.intVal); break;
        case pdfReal: fprintf(f, "%g", payload.realVal); break;
        case pdfString:
            fputc('(', f);
            fwrite(payload.str->getCString(), 1, static_cast<size_t>(payload.str->getLength()), f);
            fputc(')', f);
            break;
        case pdfName: fprintf(f, "/%s", payload.chars); break;
        case pdfNull: fputs("null", f); break;
        case pdfArray: {
            fputc('[', f);
            PDFArray *a = payload.array;
            for (int i = 0; i < a->getLength(); ++i) {
                if (i > 0) fputc(' ', f);
                a->at(i).print(f);
            }
            fputc(']', f);
            break;
        }
        case pdfDict: {
            fputs("<<", f);
            PDFDict *d = payload.dict;
            for (int i = 0; i < d->getLength(); ++i) {
                fprintf(f, " /%s ", d->getKey(i));
                d->getValueAt(i).print(f);
            }
            fputs(" >>", f);
            break;
        }
        case pdfStream: fputs("<stream>", f); break;
        case pdfRef: fprintf(f, "%d %d R", payload.ref.num, payload.ref.gen); break;
        case pdfCmd: fputs(payload.chars, f); break;
        case pdfError: fputs("<error>", f); break;
        case pdfEOF: fputs("<EOF>", f); break;
        case pdfNone: fputs("<none>", f); break;
        case pdfXPDObj: break;
    }
}

// ---------------------------------------------------------------- arrays

PDFArray::PDFArray(XRefTable *x) : xref(x), items(nullptr), capacity(0), length(0), refCount(1) {}

void PDFArray::release() {
    if (--refCount == 0) destroy();
}

void PDFArray::grow() {
    int32_t n = capacity == 0 ? 8 : capacity * 2;
    if (capacity > 0x3fffffff) n = -1;  // fatal in ReallocArray
    items = static_cast<PDFValue *>(ReallocArray(items, n, sizeof(PDFValue)));
    capacity = n;
}

void PDFArray::append(PDFValue value) {
    if (length == capacity) grow();
    items[length++] = value;
}

void PDFArray::insert(int i, PDFValue value) {
    if (length == capacity) grow();
    if (i < 0) i = 0;
    if (i > length) i = length;
    memmove(items + i + 1, items + i, sizeof(PDFValue) * static_cast<size_t>(length - i));
    items[i] = value;
    ++length;
}

void PDFArray::remove(int i) {
    if (i < 0 || i >= length) return;
    items[i].clear();
    memmove(items + i, items + i + 1, sizeof(PDFValue) * static_cast<size_t>(length - i - 1));
    --length;
}

PDFValue *PDFArray::getResolved(int i, PDFValue *out) const {
    if (i < 0 || i >= length) return out->initNull();
    return items[i].resolve(xref, out, 0);
}

PDFValue *PDFArray::getRaw(int i, PDFValue *out) const {
    if (i < 0 || i >= length) return out->initNull();
    return items[i].copyTo(out);
}

void PDFArray::destroy() {
    for (int i = 0; i < length; ++i) items[i].clear();
    free(items);
    delete this;
}

// ---------------------------------------------------------------- dictionaries

PDFDict::PDFDict(XRefTable *x) : xref(x), entries(nullptr), capacity(0), length(0), refCount(1) {}

void PDFDict::release() {
    if (--refCount == 0) destroy();
}

void PDFDict::grow() {
    int32_t n = capacity == 0 ? 8 : capacity * 2;
    if (capacity > 0x3fffffff) n = -1;
    entries = static_cast<PDFDictEntry *>(ReallocArray(entries, n, sizeof(PDFDictEntry)));
    capacity = n;
}

namespace tavro {

// Entry positions by key; the keys are the entries' own strings.
struct DictKeyIndex {
    std::unordered_map<std::string_view, int32_t> positions;
};

}  // namespace tavro

namespace {

// Dictionaries this long get a key index: below it a scan is as fast.
constexpr int32_t kIndexedDictLength = 24;

}  // namespace

PDFDictEntry *PDFDict::findEntry(const char *key) const {
    if (index) {
        auto it = index->positions.find(key);
        return it == index->positions.end() ? nullptr : &entries[it->second];
    }
    for (int i = 0; i < length; ++i)
        if (strcmp(entries[i].key, key) == 0) return &entries[i];
    return nullptr;
}

void PDFDict::append(char *key, PDFValue value) {
    if (length == capacity) grow();
    entries[length].key = key;
    entries[length].value = value;
    ++length;
    if (index) {
        index->positions.emplace(key, length - 1);
    } else if (length >= kIndexedDictLength) {
        rebuildIndex();
    }
}

void PDFDict::rebuildIndex() {
    index = std::make_unique<tavro::DictKeyIndex>();
    index->positions.reserve(size_t(length) * 2);
    for (int32_t i = 0; i < length; ++i) index->positions.emplace(entries[i].key, i);
}

void PDFDict::set(const char *key, PDFValue value) {
    if (PDFDictEntry *e = findEntry(key)) {
        e->value.clear();
        e->value = value;
        return;
    }
    append(DupCString(key), value);
}

void PDFDict::setOwnedKey(char *key, PDFValue value) {
    if (PDFDictEntry *e = findEntry(key)) {
        free(key);
        e->value.clear();
        e->value = value;
        return;
    }
    append(key, value);
}

void PDFDict::remove(const char *key) {
    PDFDictEntry *e = findEntry(key);
    if (!e) return;
    const int i = int(e - entries);
    // The positions after it move: the index is made again when needed.
    index.reset();
    free(entries[i].key);
    entries[i].value.clear();
    memmove(entries + i, entries + i + 1, sizeof(PDFDictEntry) * static_cast<size_t>(length - i - 1));
    --length;
    if (length >= kIndexedDictLength) rebuildIndex();
}

PDFValue *PDFDict::getResolved(const char *key, PDFValue *out, int recursion) const {
    PDFDictEntry *e = findEntry(key);
    if (!e) return out->initNull();
    return e->value.resolve(xref, out, recursion);
}

PDFValue *PDFDict::getRaw(const char *key, PDFValue *out) const {
    PDFDictEntry *e = findEntry(key);
    if (!e) return out->initNull();
    return e->value.copyTo(out);
}

PDFValue *PDFDict::getRawAt(int i, PDFValue *out) const { return entries[i].value.copyTo(out); }

void PDFDict::destroy() {
    index.reset();
    for (int i = 0; i < length; ++i) {
        free(entries[i].key);
        entries[i].value.clear();
    }
    free(entries);
    delete this;
}

// ---------------------------------------------------------------- shared resources

namespace tavro {
// Published by the engine's start-up and kept for the process; the counts
// it stands for are updated atomically (RefCountAdd).
class RefCountLock {};
}  // namespace tavro

namespace {
std::atomic<tavro::RefCountLock *> gRefCountLock{nullptr};
}

// The lock's API pairs this with DeleteRefCountLock for its holders.
tavro::RefCountLock *NewRefCountLock() { return new tavro::RefCountLock; }

void DeleteRefCountLock(tavro::RefCountLock *lock) { delete lock; }

void SetRefCountLock(tavro::RefCountLock *lock) { gRefCountLock.store(lock); }

tavro::RefCountLock *GetRefCountLock() { return gRefCountLock.load(); }

int32_t RefCountAdd(int32_t *count, int32_t delta) {
    // One atomic step gives what the lock guarantees (no update lost between
    // threads) without a mutex round trip on every reference taken.
    return std::atomic_ref<int32_t>(*count).fetch_add(delta);
}
