#pragma once
// One value of the PDF object model: a 32-bit tag and an 8-byte payload,
// copied by value. Copying the bytes moves ownership; copyTo makes an
// independent copy. Out-parameters are prepared as none and released by
// the caller with clear().
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>

class DynString;
class PDFArray;
class PDFDict;
class Stream;
class XRefTable;
class XPDObjBase;

enum PDFValueType : int32_t {
    pdfBool = 0,
    pdfInt = 1,
    pdfReal = 2,
    pdfString = 3,
    pdfName = 4,
    pdfNull = 5,
    pdfArray = 6,
    pdfDict = 7,
    pdfStream = 8,
    pdfRef = 9,
    pdfCmd = 10,
    pdfError = 11,
    pdfEOF = 12,
    pdfNone = 13,
    pdfXPDObj = 14,
};

struct ObjRef {
    int32_t num;
    int32_t gen;
    // Same object number, and the same generation unless other's is
    // negative (any generation).
    bool matches(const ObjRef &other) const { return num == other.num && (other.gen < 0 || gen == other.gen); }
    bool operator==(const ObjRef &o) const { return num == o.num && gen == o.gen; }
};

class PDFValue {
public:
    // A value is none until set; the copy constructor and assignment are the
    // trivial byte copies that move ownership.
    PDFValue() : type(pdfNone) { payload.ref = {0, 0}; }

    // --- construction
    PDFValue *initBool(bool b) {
        type = pdfBool;
        payload.intVal = b ? 1 : 0;
        return this;
    }
    PDFValue *initInt(int32_t i) {
        type = pdfInt;
        payload.intVal = i;
        return this;
    }
    PDFValue *initReal(double d) {
        type = pdfReal;
        payload.realVal = d;
        return this;
    }
    // Takes over s.
    // The same, from a holder: the value owns s until clear.
    PDFValue *initString(std::unique_ptr<DynString> s);
    PDFValue *initString(DynString *s) {
        type = pdfString;
        payload.str = s;
        return this;
    }
    PDFValue *initName(const char *chars);
    // Takes over a heap name (from AllocMem / DupCString).
    PDFValue *initOwnedName(char *chars) {
        type = pdfName;
        payload.chars = chars;
        return this;
    }
    PDFValue *initNull() {
        type = pdfNull;
        payload.ref = {0, 0};
        return this;
    }
    PDFValue *initArray(XRefTable *xref);
    PDFValue *initDict(XRefTable *xref);
    // Shares an existing container: takes over one reference held by the caller.
    PDFValue *initArrayTake(PDFArray *a) {
        type = pdfArray;
        payload.array = a;
        return this;
    }
    PDFValue *initDictTake(PDFDict *d) {
        type = pdfDict;
        payload.dict = d;
        return this;
    }
    PDFValue *initStream(Stream *s) {
        type = pdfStream;
        payload.stream = s;
        return this;
    }
    // The same, from a holder: the value owns s until clear.
    PDFValue *initStream(std::unique_ptr<Stream> s);
    PDFValue *initRef(int32_t num, int32_t gen) {
        type = pdfRef;
        payload.ref = {num, gen};
        return this;
    }
    PDFValue *initCmd(const char *chars);
    PDFValue *initOwnedCmd(char *chars) {
        type = pdfCmd;
        payload.chars = chars;
        return this;
    }
    PDFValue *initError() {
        type = pdfError;
        payload.ref = {0, 0};
        return this;
    }
    PDFValue *initEOF() {
        type = pdfEOF;
        payload.ref = {0, 0};
        return this;
    }
    PDFValue *initNone() {
        type = pdfNone;
        payload.ref = {0, 0};
        return this;
    }
    PDFValue *initXPDObj(XPDObjBase *obj) {
        type = pdfXPDObj;
        payload.xpd = obj;
        return this;
    }

    PDFValue *copyTo(PDFValue *out) const;
    PDFValue *resolve(XRefTable *xref, PDFValue *out, int recursion = 0) const;
    void clear();

    // --- type queries
    PDFValueType getType() const { return type; }
    const char *getTypeName() const;
    bool isBool() const { return type == pdfBool; }
    bool isInt() const { return type == pdfInt; }
    bool isReal() const { return type == pdfReal; }
    bool isNumber() const { return type == pdfInt || type == pdfReal; }
    bool isString() const { return type == pdfString; }
    bool isName() const { return type == pdfName; }
    bool isName(const char *chars) const;
    bool isNull() const { return type == pdfNull; }
    bool isArray() const { return type == pdfArray; }
    bool isDict() const { return type == pdfDict; }
    bool isStream() const { return type == pdfStream; }
    bool isRef() const { return type == pdfRef; }
    bool isCmd() const { return type == pdfCmd; }
    bool isCmd(const char *chars) const;
    bool isError() const { return type == pdfError; }
    bool isEOF() const { return type == pdfEOF; }
    bool isNone() const { return type == pdfNone; }
    bool isXPDObj() const { return type == pdfXPDObj; }
    bool isReference() const { return type == pdfRef || type == pdfXPDObj; }

    // --- payload access (callers check the type first)
    bool getBool() const { return payload.intVal != 0; }
    int32_t getInt() const { return payload.intVal; }
    double getReal() const { return payload.realVal; }
    double getNum() const { return type == pdfInt ? double(payload.intVal) : payload.realVal; }
    DynString *getString() const { return payload.str; }
    const char *getName() const { return payload.chars; }
    const char *getCmd() const { return payload.chars; }
    PDFArray *getArray() const { return payload.array; }
    PDFDict *getDict() const { return payload.dict; }
    Stream *getStream() const { return payload.stream; }
    XPDObjBase *getXPDObj() const { return payload.xpd; }
    int32_t getRefNum() const;
    int32_t getRefGen() const;
    void getRef(ObjRef *out) const {
        out->num = getRefNum();
        out->gen = getRefGen();
    }
    ObjRef getRef() const { return ObjRef{getRefNum(), getRefGen()}; }

    // --- array shortcuts
    void arrayAppend(PDFValue value);
    int arrayGetLength() const;
    PDFValue *arrayGetResolved(int i, PDFValue *out) const;
    PDFValue *arrayGetRaw(int i, PDFValue *out) const;

    // --- dictionary shortcuts
    PDFValue *dictGetResolved(const char *key, PDFValue *out, int recursion = 0) const;
    PDFValue *dictGetRaw(const char *key, PDFValue *out) const;
    PDFValue *dictGetResolvedAt(int i, PDFValue *out) const;
    PDFValue *dictGetRawAt(int i, PDFValue *out) const;
    bool dictHasType(const char *name) const;
    bool isDictOfType(const char *name) const;

    void print(FILE *f) const;

private:
    PDFValueType type;
    union {
        int32_t intVal;
        double realVal;
        DynString *str;
        char *chars;
        PDFArray *array;
        PDFDict *dict;
        Stream *stream;
        XPDObjBase *xpd;
        struct {
            int32_t num;
            int32_t gen;
        } ref;
    } payload;
};

// Holds a value and clears it at scope end (for callers that want RAII).
namespace tavro {
class ScopedValue {
public:
    ScopedValue() = default;
    ~ScopedValue() { v.clear(); }
    ScopedValue(const ScopedValue &) = delete;
    ScopedValue &operator=(const ScopedValue &) = delete;
    PDFValue *operator&() { return &v; }
    PDFValue *operator->() { return &v; }
    PDFValue &get() { return v; }
    // Gives up the value without clearing it.
    PDFValue release() {
        PDFValue r = v;
        v.initNone();
        return r;
    }

private:
    PDFValue v;
};

// Values made in one call, for a dictionary or an array to take over.
inline PDFValue NameValue(const char *name) {
    PDFValue v;
    v.initName(name);
    return v;
}
inline PDFValue IntValue(int32_t i) {
    PDFValue v;
    v.initInt(i);
    return v;
}
inline PDFValue RealValue(double d) {
    PDFValue v;
    v.initReal(d);
    return v;
}
inline PDFValue BoolValue(bool b) {
    PDFValue v;
    v.initBool(b);
    return v;
}
// The string is taken over.
inline PDFValue StringValue(DynString *s) {
    PDFValue v;
    v.initString(s);
    return v;
}
inline PDFValue DictValue(XRefTable *xref) {
    PDFValue v;
    v.initDict(xref);
    return v;
}
// A writer's object, written as a reference to it.
inline PDFValue RefTo(XPDObjBase *obj) {
    PDFValue v;
    v.initXPDObj(obj);
    return v;
}
}  // namespace tavro

class PDFArray {
public:
    explicit PDFArray(XRefTable *xref);
    PDFArray(const PDFArray &) = delete;
    PDFArray &operator=(const PDFArray &) = delete;

    XRefTable *getXRef() const { return xref; }
    int getLength() const { return length; }
    int getCapacity() const { return capacity; }
    int getRefCount() const { return refCount; }
    void addRef() { ++refCount; }
    // Drops one reference; destroys the array at 0.
    void release();

    void append(PDFValue value);
    void insert(int i, PDFValue value);
    void remove(int i);
    PDFValue *getResolved(int i, PDFValue *out) const;
    PDFValue *getRaw(int i, PDFValue *out) const;
    // The stored element in place (no copy); callers keep i in range.
    const PDFValue &at(int i) const { return items[i]; }
    PDFValue &at(int i) { return items[i]; }
    void destroy();

private:
    ~PDFArray() = default;
    void grow();

    XRefTable *xref;
    PDFValue *items;
    int32_t capacity;
    int32_t length;
    // Atomic: values of one container held by shared resources (a pattern's
    // cell stream, a form's dictionary) are copied by every render thread.
    std::atomic<int32_t> refCount;
};

struct PDFDictEntry {
    char *key;
    PDFValue value;
};

namespace tavro {
struct DictKeyIndex;
}

class PDFDict {
public:
    explicit PDFDict(XRefTable *xref);
    PDFDict(const PDFDict &) = delete;
    PDFDict &operator=(const PDFDict &) = delete;

    XRefTable *getXRef() const { return xref; }
    void setXRef(XRefTable *x) { xref = x; }
    int getLength() const { return length; }
    int getCapacity() const { return capacity; }
    int getRefCount() const { return refCount; }
    void addRef() { ++refCount; }
    void release();

    void set(const char *key, PDFValue value);
    void setOwnedKey(char *key, PDFValue value);
    void remove(const char *key);
    PDFDictEntry *findEntry(const char *key) const;
    PDFValue *getResolved(const char *key, PDFValue *out, int recursion = 0) const;
    PDFValue *getRaw(const char *key, PDFValue *out) const;
    PDFValue *getRawAt(int i, PDFValue *out) const;
    const char *getKey(int i) const { return entries[i].key; }
    const PDFValue &getValueAt(int i) const { return entries[i].value; }
    bool hasKey(const char *key) const { return findEntry(key) != nullptr; }
    void destroy();

private:
    ~PDFDict() = default;
    void grow();
    void append(char *key, PDFValue value);
    void rebuildIndex();

    XRefTable *xref;
    PDFDictEntry *entries;
    int32_t capacity;
    int32_t length;
    std::atomic<int32_t> refCount;  // atomic as the array's
    // Large dictionaries (page tables, name maps, font widths written as
    // keys) find keys through a hash index instead of comparing each.
    std::unique_ptr<tavro::DictKeyIndex> index;
};

// The process-wide reference-count lock of shared engine resources, which
// the engine configuration publishes; the counts themselves change in single
// atomic steps, with or without it.
namespace tavro {
class RefCountLock;
}
tavro::RefCountLock *NewRefCountLock();
void DeleteRefCountLock(tavro::RefCountLock *lock);
void SetRefCountLock(tavro::RefCountLock *lock);
tavro::RefCountLock *GetRefCountLock();
// Adds to / subtracts from a resource's count atomically; returns the count
// as it was before the change.
int32_t RefCountAdd(int32_t *count, int32_t delta);
