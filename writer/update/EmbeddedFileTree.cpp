#include "writer/update/EmbeddedFileTree.h"

#include <cstdlib>
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "core/DynString.h"
#include "core/Stream.h"
#include "core/TextString.h"
#include "core/XRefTable.h"
#include "document/EngineDocument.h"
#include "writer/Encoders.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"
#include "writer/update/StreamEncoders.h"

using tavro::IntValue;
using tavro::NameValue;
using tavro::ScopedValue;

namespace {

// Default names "Untitled 1" .. "Untitled 999", and as many "(n)"
// suffixes for a name already present.
constexpr int kMaxNameNumber = 999;
constexpr int kReadBlock = 40960;

std::u16string Wide(const DynString *text) {
    char16_t *w = TextStringToWide(text);
    std::u16string s(w ? w : u"");
    free(w);
    return s;
}

std::u16string Ascii(const std::string &s) { return std::u16string(s.begin(), s.end()); }

PDFValue Resolved(XRefTable *x, const PDFValue &v) {
    PDFValue out;
    v.resolve(x, &out);
    return out;
}

// One pair of a "Names" array met by the walk: the node (resolved, owned
// by the walk) and the position of its key.
struct Pair {
    const PDFValue *node;
    int position;
    const PDFValue *key;
    const PDFValue *value;
};

// Walks a name tree in order; f(pair) returns true to stop. The counts:
// kid nodes visited and direct values met. Every node is walked once (a
// damaged tree may lead back into itself).
template <typename F>
void WalkTree(XRefTable *x, const PDFValue &root, F f, int *kidsVisited = nullptr, int *directValues = nullptr) {
    std::vector<PDFValue> work;
    std::unordered_set<const void *> seenObjects;
    std::unordered_set<int32_t> seenNumbers;
    auto seen = [&](const PDFValue &v) {
        if (v.isRef()) return !seenNumbers.insert(v.getRefNum()).second;
        if (v.isXPDObj()) return !seenObjects.insert(v.getXPDObj()).second;
        return false;
    };
    seen(root);
    work.push_back(Resolved(x, root));
    bool first = true;
    while (!work.empty()) {
        PDFValue node = work.back();
        work.pop_back();
        if (!first && kidsVisited) ++*kidsVisited;
        first = false;
        ScopedValue names, kids;
        if (node.isDict()) {
            node.dictGetResolved("Names", &names);
            node.dictGetResolved("Kids", &kids);
        }
        bool stop = false;
        if (names->isArray()) {
            for (int i = 0; !stop && i + 1 < names->arrayGetLength(); i += 2) {
                ScopedValue key;
                names->arrayGetResolved(i, &key);
                if (!key->isString()) continue;
                const PDFValue &value = names->getArray()->at(i + 1);
                if (directValues && !value.isReference()) ++*directValues;
                stop = f(Pair{&node, i, &key.get(), &value});
            }
        } else if (kids->isArray()) {
            // Kids in order: pushed last first.
            for (int i = kids->arrayGetLength() - 1; i >= 0; --i) {
                const PDFValue &kid = kids->getArray()->at(i);
                if (seen(kid)) continue;
                PDFValue resolved = Resolved(x, kid);
                if (resolved.isDict()) {
                    work.push_back(resolved);
                } else {
                    resolved.clear();
                }
            }
        }
        node.clear();
        if (stop) break;
    }
    for (PDFValue &v : work) v.clear();
}

PDFValue WideString(const std::u16string &s) {
    PDFValue v;
    v.initString(DynString::fromWide(s.c_str()));
    return v;
}

// A name-tree key as written: plain ASCII as it is (PDFDocEncoding holds
// it unchanged, and it sorts among the older keys as text does), any other
// text as UTF-16BE.
PDFValue KeyString(const std::u16string &key) {
    if (!std::all_of(key.begin(), key.end(), [](char16_t c) { return c >= 0x20 && c < 0x7f; })) return WideString(key);
    PDFValue v;
    v.initString(DynString::fromCStr(std::string(key.begin(), key.end()).c_str()));
    return v;
}

}  // namespace

bool CEmbeddedFileTree::usable() const { return document && document->isOk() && editor && writer; }

PDFValue CEmbeddedFileTree::FetchRoot() const {
    XRefTable *x = document->getXRef();
    ScopedValue catalog, names, root;
    PDFValue ref;
    x->makeRef(x->getRootNum(), x->getRootGen(), &ref);
    ref.resolve(x, &catalog);
    ref.clear();
    if (catalog->isDict()) catalog->dictGetResolved("Names", &names);
    PDFValue out;
    if (names->isDict()) {
        names->dictGetRaw("EmbeddedFiles", &out);
    } else {
        out.initNull();
    }
    return out;
}

bool CEmbeddedFileTree::GetByIndex(int *counter, int index, int *indexInNode, PDFValue *node) {
    if (!document || !document->isOk()) return false;
    ScopedValue root;
    root.get() = FetchRoot();
    if (root->isNull()) return false;
    bool found = false;
    WalkTree(document->getXRef(), root.get(), [&](const Pair &p) {
        if (*counter != index) {
            ++*counter;
            return false;
        }
        if (indexInNode) *indexInNode = p.position;
        if (node) p.node->copyTo(node);
        found = true;
        return true;
    });
    return found;
}

int CEmbeddedFileTree::GetCount() {
    int counter = 0;
    GetByIndex(&counter, -1, nullptr, nullptr);
    return counter;
}

PDFValue CEmbeddedFileTree::FileSpec(int index) {
    PDFValue spec;
    spec.initNull();
    int counter = 0, position = 0;
    ScopedValue node, names;
    if (index < 0 || !GetByIndex(&counter, index, &position, &node)) return spec;
    node->dictGetResolved("Names", &names);
    if (!names->isArray() || position + 1 >= names->arrayGetLength()) return spec;
    spec.clear();
    names->arrayGetResolved(position + 1, &spec);
    if (!spec.isDict()) {
        spec.clear();
        spec.initNull();
    }
    return spec;
}

PDFValue CEmbeddedFileTree::EmbeddedStream(int index) {
    ScopedValue spec, ef;
    spec.get() = FileSpec(index);
    PDFValue stream;
    stream.initNull();
    if (spec->isDict()) spec->dictGetResolved("EF", &ef);
    if (ef->isDict()) {
        stream.clear();
        ef->dictGetResolved("F", &stream);
    }
    return stream;
}

DynString *CEmbeddedFileTree::GetName(int index) {
    int counter = 0, position = 0;
    ScopedValue node, names, key;
    if (index < 0 || !GetByIndex(&counter, index, &position, &node)) return nullptr;
    node->dictGetResolved("Names", &names);
    if (!names->isArray() || position + 1 >= names->arrayGetLength()) return nullptr;
    names->arrayGetResolved(position, &key);
    return key->isString() ? DynString::copy(key->getString()) : nullptr;
}

namespace {

DynString *StringEntry(const PDFValue &dict, const char *key) {
    ScopedValue v;
    if (dict.isDict()) dict.dictGetResolved(key, &v);
    return v->isString() ? DynString::copy(v->getString()) : nullptr;
}

DynString *ParamsEntry(const PDFValue &stream, const char *key) {
    if (!stream.isStream() || !stream.getStream()->getDict()) return nullptr;
    ScopedValue params;
    stream.getStream()->getDict()->getResolved("Params", &params);
    return StringEntry(params.get(), key);
}

}  // namespace

DynString *CEmbeddedFileTree::GetFileName(int index) {
    ScopedValue spec;
    spec.get() = FileSpec(index);
    DynString *name = StringEntry(spec.get(), "UF");
    return name ? name : StringEntry(spec.get(), "F");
}

DynString *CEmbeddedFileTree::GetDescription(int index) {
    ScopedValue spec;
    spec.get() = FileSpec(index);
    return StringEntry(spec.get(), "Desc");
}

DynString *CEmbeddedFileTree::GetCreationDate(int index) {
    ScopedValue stream;
    stream.get() = EmbeddedStream(index);
    return ParamsEntry(stream.get(), "CreationDate");
}

DynString *CEmbeddedFileTree::GetModDate(int index) {
    ScopedValue stream;
    stream.get() = EmbeddedStream(index);
    return ParamsEntry(stream.get(), "ModDate");
}

int64_t CEmbeddedFileTree::GetSize(int index) {
    ScopedValue stream, params, size;
    stream.get() = EmbeddedStream(index);
    if (!stream->isStream()) return 0;
    Stream *s = stream->getStream();
    if (s->getDict()) s->getDict()->getResolved("Params", &params);
    if (params->isDict()) params->dictGetResolved("Size", &size);
    if (size->isInt() && size->getInt() > 0) return size->getInt();
    // Without a size: the bytes the stream yields.
    int64_t n = 0;
    std::vector<char> block(kReadBlock);
    s->rewind();
    for (int got; (got = s->readBlock(block.data(), kReadBlock)) > 0;) n += got;
    s->close();
    return n;
}

int32_t CEmbeddedFileTree::GetFileStreamNumber(int index) {
    ScopedValue spec, ef, f;
    spec.get() = FileSpec(index);
    if (spec->isDict()) spec->dictGetResolved("EF", &ef);
    if (ef->isDict()) ef->dictGetRaw("F", &f);
    if (f->isRef()) return f->getRefNum();
    if (f->isXPDObj()) return static_cast<XPDObj *>(f->getXPDObj())->srcNum;
    return 0;
}

int CEmbeddedFileTree::GetFileStream(int index, PDFValue *out) {
    ScopedValue stream;
    stream.get() = EmbeddedStream(index);
    if (!stream->isStream()) return 0;
    *out = stream.release();
    return 1;
}

XPDObj *CEmbeddedFileTree::GetOrCreateRoot() {
    XRefTable *x = document->getXRef();
    const ObjRef rootRef = x->getRoot();
    ScopedValue catalog, namesRaw, names, efRaw;
    PDFValue ref;
    x->makeRef(rootRef.num, rootRef.gen, &ref);
    ref.resolve(x, &catalog);
    ref.clear();
    if (!catalog->isDict()) return nullptr;
    catalog->dictGetRaw("Names", &namesRaw);
    namesRaw->resolve(x, &names);
    auto newDict = [&](const PDFValue *from) {
        XPDObj *obj = writer->NewObject();
        PDFValue d;
        if (from && from->isDict()) {
            editor->CopyValue(*from, &d, nullptr);
        } else {
            d.initDict(x);
        }
        obj->SetValue(d);
        return obj;
    };
    XPDObj *root = nullptr;
    if (!names->isDict()) {
        XPDObj *cat = writer->EditObject(rootRef.num, rootRef.gen);
        XPDObj *namesObj = newDict(nullptr);
        root = newDict(nullptr);
        PDFValue a, b;
        namesObj->value.getDict()->set("EmbeddedFiles", *a.initXPDObj(root));
        cat->value.getDict()->set("Names", *b.initXPDObj(namesObj));
        return root;
    }
    names->dictGetRaw("EmbeddedFiles", &efRaw);
    if (!efRaw->isReference()) {
        root = newDict(&efRaw.get());
        XPDObj *namesObj = namesRaw->isReference() ? writer->GetObject(namesRaw.get()) : nullptr;
        if (!namesObj) {
            namesObj = newDict(&names.get());
            PDFValue b;
            writer->EditObject(rootRef.num, rootRef.gen)->value.getDict()->set("Names", *b.initXPDObj(namesObj));
        }
        PDFValue a;
        if (namesObj->value.isDict()) namesObj->value.getDict()->set("EmbeddedFiles", *a.initXPDObj(root));
    } else {
        root = writer->GetObject(efRaw.get());
    }
    if (!root) return nullptr;
    // One node whose values are all references: flattened otherwise.
    int kids = 0, direct = 0;
    ScopedValue rootNames;
    if (root->value.isDict()) root->value.dictGetRaw("Names", &rootNames);
    PDFValue rootValue;
    rootValue.initXPDObj(root);
    WalkTree(
        x, rootValue, [](const Pair &) { return false; }, &kids, &direct);
    if (kids == 0 && direct == 0 && !rootNames->isReference() && root->value.isDict()) return root;
    PDFValue pairs;
    pairs.initArray(x);
    WalkTree(x, rootValue, [&](const Pair &p) {
        PDFValue key, value;
        p.key->copyTo(&key);
        if (p.value->isReference()) {
            p.value->copyTo(&value);
        } else {
            XPDObj *holder = writer->NewObject();
            PDFValue copy;
            editor->CopyValue(*p.value, &copy, nullptr);
            holder->SetValue(copy);
            value.initXPDObj(holder);
        }
        pairs.arrayAppend(key);
        pairs.arrayAppend(value);
        return false;
    });
    PDFValue flat;
    flat.initDict(x);
    flat.getDict()->set("Names", pairs);
    root->SetValue(flat);
    return root;
}

bool CEmbeddedFileTree::HasKey(const std::u16string &key) {
    ScopedValue root;
    root.get() = FetchRoot();
    if (root->isNull()) return false;
    bool found = false;
    WalkTree(document->getXRef(), root.get(), [&](const Pair &p) {
        found = Wide(p.key->getString()) == key;
        return found;
    });
    return found;
}

std::u16string CEmbeddedFileTree::UniqueKey(const char16_t *name) {
    const std::u16string wanted = name ? name : u"";
    if (wanted.empty()) {
        for (int n = 1; n <= kMaxNameNumber; ++n) {
            const std::u16string key = u"Untitled " + Ascii(std::to_string(n));
            if (!HasKey(key)) return key;
        }
        return u"";
    }
    if (!HasKey(wanted)) return wanted;
    // A second equal key would make an invalid tree: "a(1).txt".
    const size_t dot = wanted.rfind(u'.');
    const size_t cut = dot == std::u16string::npos || dot == 0 ? wanted.size() : dot;
    for (int n = 1; n <= kMaxNameNumber; ++n) {
        const std::u16string key = wanted.substr(0, cut) + u"(" + Ascii(std::to_string(n)) + u")" + wanted.substr(cut);
        if (!HasKey(key)) return key;
    }
    return u"";
}

void CEmbeddedFileTree::Insert(XPDObj *root, const std::u16string &key, const PDFValue &value) {
    XRefTable *x = document->getXRef();
    ScopedValue names;
    if (root->value.isDict()) root->value.dictGetResolved("Names", &names);
    PDFValue rebuilt;
    rebuilt.initArray(x);
    // Keys go in the byte order of their written forms, which readers
    // search by: the new key's UTF-16BE bytes against each key's bytes as
    // stored (an older one may be PDFDocEncoded).
    PDFValue written = KeyString(key);
    const DynString *mine = written.getString();
    auto before = [&](const DynString *other) {
        const auto *a = reinterpret_cast<const unsigned char *>(mine->getCString());
        const auto *b = reinterpret_cast<const unsigned char *>(other->getCString());
        return std::lexicographical_compare(a, a + mine->getLength(), b, b + other->getLength());
    };
    bool placed = false;
    auto place = [&] {
        PDFValue k, v;
        rebuilt.arrayAppend(*written.copyTo(&k));
        rebuilt.arrayAppend(*value.copyTo(&v));
        placed = true;
    };
    for (int i = 0; names->isArray() && i + 1 < names->arrayGetLength(); i += 2) {
        ScopedValue k;
        names->arrayGetResolved(i, &k);
        if (!placed && k->isString() && before(k->getString())) place();
        PDFValue a, b;
        rebuilt.arrayAppend(*names->getArray()->at(i).copyTo(&a));
        rebuilt.arrayAppend(*names->getArray()->at(i + 1).copyTo(&b));
    }
    if (!placed) place();
    written.clear();
    if (root->value.isDict()) root->value.getDict()->set("Names", rebuilt);
}

XPDObj *CEmbeddedFileTree::NewFileSpec(const char *fileName, const char16_t *wideFileName, const char16_t *description,
                                       const PDFValue &stream) {
    XRefTable *x = document->getXRef();
    PDFValue spec, ef, copy;
    spec.initDict(x);
    spec.getDict()->set("Type", NameValue("Filespec"));
    ef.initDict(x);
    ef.getDict()->set("F", *stream.copyTo(&copy));
    spec.getDict()->set("EF", ef);
    if (fileName && *fileName) spec.getDict()->set("F", *PDFValue().initString(DynString::fromCStr(fileName)));
    if (wideFileName && *wideFileName) spec.getDict()->set("UF", WideString(wideFileName));
    if (description && *description) spec.getDict()->set("Desc", WideString(description));
    XPDObj *obj = writer->NewObject();
    obj->SetValue(spec);
    return obj;
}

std::unique_ptr<CEncoder> CEmbeddedFileTree::NewEmbeddedFileStream(int64_t byteCount, const char *creationDate,
                                                                   const char *modDate) {
    if (!document || !document->isOk() || !editor) return nullptr;
    XRefTable *x = document->getXRef();
    PDFValue dict, params;
    dict.initDict(x);
    dict.getDict()->set("Type", NameValue("EmbeddedFile"));
    dict.getDict()->set("Subtype", NameValue("EmbeddedFile"));
    params.initDict(x);
    PDFValue size;
    if (byteCount <= INT32_MAX) {
        params.getDict()->set("Size", IntValue(int32_t(byteCount)));
    } else {
        params.getDict()->set("Size", *size.initReal(double(byteCount)));
    }
    if (creationDate) params.getDict()->set("CreationDate", *PDFValue().initString(DynString::fromCStr(creationDate)));
    if (modDate) params.getDict()->set("ModDate", *PDFValue().initString(DynString::fromCStr(modDate)));
    dict.getDict()->set("Params", params);
    return editor->NewStreamEncoder(dict, true);
}

int32_t CEmbeddedFileTree::AddFile(const char16_t *name, const char *fileName, const char16_t *wideFileName,
                                   const char16_t *description, int32_t streamNum) {
    if (!usable() || ((!fileName || !*fileName) && (!wideFileName || !*wideFileName))) return 0;
    XRefTable *x = document->getXRef();
    const std::u16string key = UniqueKey(name);
    XPDObj *root = key.empty() ? nullptr : GetOrCreateRoot();
    if (!root) return 0;
    const XRefEntry *e = streamNum > 0 && streamNum <= x->getLastObjNum() ? x->getEntry(streamNum) : nullptr;
    PDFValue stream, specRef;
    x->makeRef(streamNum, e && e->type == xrefUncompressed ? e->gen : -1, &stream);
    XPDObj *spec = NewFileSpec(fileName, wideFileName, description, stream);
    stream.clear();
    Insert(root, key, *specRef.initXPDObj(spec));
    return streamNum;
}

int32_t CEmbeddedFileTree::AddStream(const char16_t *name, const char *fileName, const char16_t *wideFileName,
                                     std::unique_ptr<CEncoder> chain) {
    if (!chain) return 0;
    const std::u16string key = usable() ? UniqueKey(name) : u"";
    XPDObj *root = key.empty() ? nullptr : GetOrCreateRoot();
    if (!root || ((!fileName || !*fileName) && (!wideFileName || !*wideFileName))) {
        AbortStreamEncoder(std::move(chain));
        return 0;
    }
    Stream *stream = editor->CloseStreamEncoder(std::move(chain));
    if (!stream) return 0;
    XPDObj *streamObject = writer->NewObject();
    PDFValue value, ref, specRef;
    streamObject->SetValue(*value.initStream(stream));
    XPDObj *spec = NewFileSpec(fileName, wideFileName, nullptr, *ref.initXPDObj(streamObject));
    Insert(root, key, *specRef.initXPDObj(spec));
    return streamObject->srcNum;
}

int CEmbeddedFileTree::Remove(int index) {
    if (!usable() || index < 0) return 0;
    int counter = 0;
    if (!GetByIndex(&counter, index, nullptr, nullptr)) return 0;
    XPDObj *root = GetOrCreateRoot();
    if (!root) return 0;
    // The prepared root holds every entry.
    counter = 0;
    int position = -1;
    PDFValue rootValue;
    rootValue.initXPDObj(root);
    WalkTree(document->getXRef(), rootValue, [&](const Pair &p) {
        if (counter++ != index) return false;
        position = p.position;
        return true;
    });
    ScopedValue names;
    if (root->value.isDict()) root->value.dictGetResolved("Names", &names);
    if (position < 0 || !names->isArray() || position + 1 >= names->arrayGetLength()) return 0;
    PDFValue rebuilt;
    rebuilt.initArray(document->getXRef());
    for (int i = 0; i < names->arrayGetLength(); ++i) {
        if (i == position || i == position + 1) continue;
        PDFValue v;
        rebuilt.arrayAppend(*names->getArray()->at(i).copyTo(&v));
    }
    root->value.getDict()->set("Names", rebuilt);
    return 1;
}
