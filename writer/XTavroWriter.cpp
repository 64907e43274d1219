#include "writer/XTavroWriter.h"

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/CachedBlockStream.h"
#include "core/DynStringPtr.h"
#include "core/EngineFiles.h"
#include "core/ReplacedFile.h"
#include "core/Stream.h"
#include "core/XRefTable.h"
#include "document/EngineDocument.h"
#include "writer/RichContentsRuns.h"
#include "writer/XBuffer.h"
#include "writer/XPDEncrypt.h"

namespace {

// File identifiers shorter or longer than this are made anew.
constexpr int kMinFileId = 16;
constexpr int kMaxFileId = 32;
constexpr double kXRefStreamVersion = 1.5;
// The first offset a classic table's ten digits cannot hold.
constexpr int64_t kTableOffsetLimit = 10000000000LL;
// The highest object number readers are required to take.
constexpr int32_t kMaxKeptObjectNumber = 8388607;
constexpr double kAes128Version = 1.6;
constexpr double kAes256Version = 1.7;
// Blocks of temporary streams.
constexpr int kTempBlocks = 102;
constexpr int kTempBlockSize = 10240;

std::string ToHex(const DynString *s) {
    return tavro::HexText(reinterpret_cast<const uint8_t *>(s->getCString()), s->getLength());
}

std::string RandomIdHex() {
    XPDEncrypt idMaker;
    return idMaker.getFileIdHex();
}

bool IsNewUnplaced(const XPDObj *o) { return o->state == xpdNew && o->offset == 0; }

bool CompareObjectsForOutput(const XPDObj *a, const XPDObj *b) {
    if (IsNewUnplaced(a) || IsNewUnplaced(b)) {
        if (a->offset != b->offset) return a->offset < b->offset;
        if (a->state != b->state) return a->state < b->state;
        if (a->state == xpdNew && b->state == xpdNew) return a->srcNum < b->srcNum;
        return false;
    }
    return a->offset < b->offset;
}

// Trailer keys that a rewrite makes anew or drops.
bool IsRewrittenTrailerKey(const char *key) {
    static const char *const kKeys[] = {"ID",          "Size", "Prev", "XRefStm", "Filter",
                                        "DecodeParms", "Type", "W",    "Index",   "Length"};
    for (const char *k : kKeys) {
        if (std::strcmp(k, key) == 0) return true;
    }
    return false;
}

}  // namespace

XTavroWriter::XTavroWriter() {
    objects.reserve(8);
    // Documents are edited through a writer: the free-text setters then
    // keep rich contents in step through the rich-text model.
    tavro::InstallRichContentsEditor();
}

XTavroWriter::~XTavroWriter() { Reset(); }

XRefTable *XTavroWriter::xref() const { return document ? document->getXRef() : nullptr; }

XTavroWriter::Key XTavroWriter::keyOf(const XPDObj *obj) const {
    // Objects without a document are found by number alone.
    return obj->document ? Key{true, obj->srcNum, obj->srcGen} : Key{false, obj->srcNum, 0};
}

XPDObj *XTavroWriter::addObject(std::unique_ptr<XPDObj> owned) {
    XPDObj *obj = owned.get();
    objects.push_back(std::move(owned));
    if (!obj->document || obj->document == document) index[keyOf(obj)] = obj;
    return obj;
}

void XTavroWriter::forgetObject(XPDObj *obj) {
    auto it = index.find(keyOf(obj));
    if (it != index.end() && it->second == obj) index.erase(it);
    std::erase_if(objects, [obj](const std::unique_ptr<XPDObj> &o) { return o.get() == obj; });
}

std::string XTavroWriter::GetTempFolder() const {
    if (!tempFolder.empty()) return tempFolder;
    if (XRefTable *x = xref()) return x->getTempFolder();
    const char *engineFolder = tavro::GetEngineTempDir();
    return engineFolder ? engineFolder : "";
}

void XTavroWriter::SetOutput(std::unique_ptr<XBuffer> buffer) { output = std::move(buffer); }

// ---------------------------------------------------------------------------
// Document

void XTavroWriter::Reset() {
    objects.clear();
    index.clear();
    encryptDictObject = nullptr;
    output.reset();
    for (auto &entry : trailerEntries) entry.second.clear();
    trailerEntries.clear();
    security.reset();
    newSecurity = false;
    fileId1.clear();
    fileId2.clear();
    plainMetadata = false;
    if (document) {
        XRefTable *x = document->getXRef();
        if (x && x->getWriter() == this) x->setWriter(nullptr);
        if (ownsDocument) delete document;
    }
    document = nullptr;
    ownsDocument = false;
    highest = 0;
    nextNumber = 1;
}

EngineDocument *XTavroWriter::DetachDocument() {
    EngineDocument *doc = document;
    ownsDocument = false;
    Reset();
    return doc;
}

int XTavroWriter::BindDocument(EngineDocument *doc) {
    Reset();
    document = doc;
    ownsDocument = doc != nullptr;
    if (!doc) return xwNoDocument;
    XRefTable *x = doc->getXRef();
    if (!doc->isOk() || !x) return xwBadDocument;
    if (x->isEncrypted()) {
        uint8_t key[32];
        int32_t algorithm = 0;
        const int length = x->getFileKey(key, &algorithm);
        if (length <= 0 || length > 32) return xwCannotEncrypt;
        security = std::make_unique<XPDEncrypt>();
        security->Setup(length * 8, XPDEncrypt::kDefaultPermissions, nullptr, nullptr, algorithm, true);
        const std::string hex = tavro::HexText(key, length);
        security->SetFileKey(hex.c_str(), algorithm);
        std::memset(key, 0, sizeof key);
        // Each kind keeps the crypt filter the source gives it.
        for (int kind = 0; kind < cryptKinds; ++kind) cryptWith[kind] = x->getCryptAlgorithm(XRefCryptKind(kind));
    }
    if (!x->getWriter()) x->setWriter(this);
    return xwOk;
}

int XTavroWriter::AttachDocument(EngineDocument *doc) {
    int result = BindDocument(doc);
    if (result == xwOk) result = CollectObjects();
    if (result != xwOk || !security) return result;
    XRefTable *x = xref();

    // The output is enciphered with the source's key, so the source's
    // encryption dictionary (its passwords, crypt filters and
    // EncryptMetadata) describes it: it is written again.
    tavro::ScopedValue enc;
    x->getTrailerDict()->dictGetResolved("Encrypt", &enc);
    if (!enc->isDict()) return xwCannotEncrypt;
    tavro::ScopedValue metadata;
    enc->dictGetResolved("EncryptMetadata", &metadata);
    plainMetadata = metadata->isBool() && !metadata->getBool();
    // Carried whole: its parts keep no source numbers (the body may be
    // renumbered, and parts in object streams could not be read before
    // the key is known).
    encryptDictObject = NewObject();
    encryptDictObject->SetValue(tavro::ResolvedCopy(&enc.get(), x));
    PDFValue ref;
    ref.initXPDObj(encryptDictObject);
    SetTrailerEntry("Encrypt", ref);
    return xwOk;
}

int XTavroWriter::CollectObjects() {
    XRefTable *x = xref();
    version = document->getPDFVersion();
    if (version <= 0) version = 1.4;
    int32_t encNum = -1;
    if (x->getTrailerDict()->isDict()) {
        tavro::ScopedValue enc;
        x->getTrailerDict()->dictGetRaw("Encrypt", &enc);
        // Only an encryption in force has a dictionary to leave out; an
        // /Encrypt of a document read in the clear names an ordinary object.
        if (enc->isRef() && x->isEncrypted()) encNum = enc->getRefNum();
    }
    // The entries that exist, in order: never every number up to the highest.
    for (int32_t num : x->entryNumbers()) {
        XRefEntry *e = x->getEntry(num);
        if (num < 1 || num == encNum || !e || e->type == xrefFree ||
            (e->flags & (int32_t(xrefHoldsObjStm) | int32_t(xrefIsXRefStream))))
            continue;
        auto obj = std::make_unique<XPDObj>();
        obj->srcNum = num;
        obj->document = document;
        e->writerNum = e->writerGen = 0;
        obj->Load(false);
        if (obj->offset == 0) continue;
        addObject(std::move(obj));
    }
    highest = int32_t(objects.size());
    PrepareFileId();
    nextNumber = FirstNewNumber(x);
    return xwOk;
}

bool XTavroWriter::keyDependsOnId() const { return security && !newSecurity && security->getAlgorithm() != encAES256; }

int32_t XTavroWriter::FirstNewNumber(XRefTable *x) {
    return int32_t(std::min<int64_t>(int64_t(x->getLastObjNum()) + 1, INT32_MAX));
}

void XTavroWriter::PrepareFileId() {
    XRefTable *x = xref();
    tavro::ScopedValue id;
    if (x->getTrailerDict()->isDict()) x->getTrailerDict()->dictGetResolved("ID", &id);
    // With the source's key kept, revisions 2 to 4 depend on the first
    // identifier as it is; otherwise an identifier of odd size is made anew.
    const bool keyDependsOnId = this->keyDependsOnId();
    auto usable = [&](int i, std::string *out) {
        if (!id->isArray() || id->arrayGetLength() <= i) return false;
        tavro::ScopedValue s;
        id->arrayGetResolved(i, &s);
        if (!s->isString()) return false;
        const int n = s->getString()->getLength();
        if (!(i == 0 && keyDependsOnId) && (n < kMinFileId || n > kMaxFileId)) return false;
        *out = ToHex(s->getString());
        return true;
    };
    usable(0, &fileId1);
    if (x->isEncrypted() && !usable(1, &fileId2)) fileId2 = fileId1;
    const std::string fresh = RandomIdHex();
    if (fileId1.empty() && !keyDependsOnId) fileId1 = fresh;
    if (fileId2.empty()) fileId2 = fresh;
}

// A rewrite is not linearized: the linearization dictionary and its hint
// streams are left out.
void XTavroWriter::DropLinearization() {
    XRefTable *x = xref();
    XPDObj *first = nullptr;
    for (XPDObj *o : objectPointers()) {
        XRefEntry *e = o->state == xpdUntouched ? o->sourceEntry() : nullptr;
        // A repaired object has no place in the file to be first at.
        if (e && (e->flags & xrefRepaired)) continue;
        if (e && e->type == xrefUncompressed && (!first || e->offset < first->sourceEntry()->offset)) first = o;
    }
    if (!first) return;
    tavro::ScopedValue v, h;
    x->fetch(first->srcNum, first->srcGen, &v);
    if (!v->isDict() || !v->getDict()->hasKey("Linearized")) return;
    first->state = xpdDeleted;
    v->dictGetResolved("H", &h);
    if (!h->isArray()) return;
    for (int i = 0; i + 1 < h->arrayGetLength() && i < 4; i += 2) {
        tavro::ScopedValue at;
        h->arrayGetResolved(i, &at);
        if (!at->isInt()) continue;
        for (XPDObj *o : objectPointers()) {
            XRefEntry *e = o->state == xpdUntouched ? o->sourceEntry() : nullptr;
            if (e && e->type == xrefUncompressed && e->offset == at->getInt()) o->state = xpdDeleted;
        }
    }
}

// ---------------------------------------------------------------------------
// Edits

XPDObj *XTavroWriter::FindObject(int32_t num, int32_t gen, EngineDocument *doc, bool includeDeleted) {
    const Key key = doc ? Key{true, num, gen} : Key{false, num, 0};
    if (doc && doc != document) {
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
            XPDObj *o = it->get();
            if (o->document == doc && o->srcNum == num && o->srcGen == gen && (includeDeleted || o->isLive())) return o;
        }
        return nullptr;
    }
    auto it = index.find(key);
    if (it == index.end() || (!includeDeleted && !it->second->isLive())) return nullptr;
    return it->second;
}

XPDObj *XTavroWriter::FindObjectByRef(const PDFValue &ref) {
    return document ? FindObject(ref.getRefNum(), ref.getRefGen(), document, false) : nullptr;
}

XPDObj *XTavroWriter::GetObject(const PDFValue &v) {
    if (v.isXPDObj()) return static_cast<XPDObj *>(v.getXPDObj());
    if (v.isRef()) return EditObject(v.getRefNum(), v.getRefGen());
    return nullptr;
}

XPDObj *XTavroWriter::EditObject(int32_t num, int32_t gen) {
    if (gen < 0) return FindObject(num, gen, nullptr, false);
    XRefTable *x = xref();
    XPDObj *obj = FindObject(num, gen, document, false);
    if (!obj) {
        // A source object the writer does not hold yet: adopted when its
        // entry is in use under that generation.
        XRefEntry *e = x && num > 0 ? x->getEntry(num) : nullptr;
        if (!e || (e->type != xrefUncompressed && e->type != xrefCompressed) || (e->flags & xrefDeleted) ||
            gen != (e->type == xrefUncompressed ? e->gen : 0))
            return nullptr;
        auto fresh = std::make_unique<XPDObj>();
        fresh->srcNum = num;
        fresh->srcGen = gen;
        fresh->document = document;
        fresh->state = xpdUntouched;
        obj = addObject(std::move(fresh));
    }
    if (obj->state == xpdUntouched) {
        obj->Load(true);
        obj->state = xpdChanged;
        obj->MarkChanged();
        x->dropCachedObject(ObjRef{num, gen});
    }
    return obj;
}

XPDObj *XTavroWriter::NewObject() {
    auto obj = std::make_unique<XPDObj>();
    obj->srcNum = takeNumber();
    obj->srcGen = -1;
    return addObject(std::move(obj));
}

XPDObj *XTavroWriter::AddObject(std::unique_ptr<XPDObj> obj) {
    if (obj->srcNum == 0) {
        obj->srcNum = takeNumber();
        obj->srcGen = -1;
        obj->document = nullptr;
    }
    return addObject(std::move(obj));
}

XPDObj *XTavroWriter::NewObjectFrom(PDFValue *value) {
    if (!value) return nullptr;
    XPDObj *obj = NewObject();
    obj->SetValue(*value);
    value->initNone();
    return obj;
}

void XTavroWriter::MarkDeleted(XPDObjBase *base) {
    if (!base) return;
    XPDObj *obj = FindObject(base->srcNum, base->srcGen, base->srcGen < 0 ? nullptr : document, false);
    if (obj == base) DropObject(obj);
}

// A deleted new object stays in the list (values elsewhere may still point
// at it) and is never written.
void XTavroWriter::DropObject(XPDObj *obj) {
    obj->SetValue(PDFValue());
    if (obj->state == xpdNew) {
        obj->state = xpdDeleted;
    } else {
        obj->MarkDeleted();
    }
}

void XTavroWriter::MarkRedirected(XPDObj *obj, int32_t targetNum, int32_t targetGen) {
    if (XRefEntry *e = obj->sourceEntry()) {
        e->flags |= int32_t(xrefDeleted) | int32_t(xrefRedirected);
        e->writerNum = targetNum;
        e->writerGen = targetGen;
    }
    obj->flags |= xpdRedirected;
    obj->outNum = targetNum;
    obj->outGen = targetGen;
}

int XTavroWriter::DeleteObject(const PDFValue &v) {
    if (v.isXPDObj()) {
        XPDObj *obj = static_cast<XPDObj *>(v.getXPDObj());
        if (!obj->isLive()) return 0;
        DropObject(obj);
        return 1;
    }
    if (v.isRef()) return DeleteObjectByNumber(v.getRefNum(), v.getRefGen());
    return 0;
}

int XTavroWriter::DeleteObjectByNumber(int32_t num, int32_t gen) {
    XPDObj *obj = FindObject(num, gen, gen < 0 ? nullptr : document, false);
    if (!obj) return 0;
    DropObject(obj);
    return 1;
}

int XTavroWriter::RedirectObject(int32_t num, int32_t gen, int32_t targetNum, int32_t targetGen) {
    XPDObj *obj = FindObject(num, gen, gen < 0 ? nullptr : document, false);
    if (!obj) return 0;
    DropObject(obj);
    MarkRedirected(obj, targetNum, targetGen);
    return 1;
}

PDFValue *XTavroWriter::GetObjectValue(int32_t num, int32_t gen, PDFValue *out) {
    XPDObj *obj = FindObject(num, gen, gen < 0 ? nullptr : document, false);
    if (!obj || obj->value.isNone()) return out->initNull();
    return obj->value.copyTo(out);
}

PDFValue *XTavroWriter::MakeObjectRef(int32_t num, int32_t gen, PDFValue *out) {
    XPDObj *obj = FindObject(num, gen, gen < 0 ? nullptr : document, false);
    return obj ? out->initXPDObj(obj) : out->initNull();
}

bool XTavroWriter::HoldsLiveObject(int32_t num, int32_t gen) {
    return FindObject(num, gen, gen < 0 ? nullptr : document, false) != nullptr;
}

void XTavroWriter::SetTrailerEntry(const char *key, PDFValue value) {
    for (auto &entry : trailerEntries) {
        if (entry.first == key) {
            entry.second.clear();
            entry.second = value;
            return;
        }
    }
    trailerEntries.emplace_back(key, value);
}

XPDObj *XTavroWriter::GetInfoDict() {
    for (auto &entry : trailerEntries) {
        if (entry.first == "Info" && entry.second.isXPDObj()) return static_cast<XPDObj *>(entry.second.getXPDObj());
    }
    return nullptr;
}

void XTavroWriter::ClearWriteState() {
    if (XRefTable *x = xref()) {
        x->forEachEntry([](int32_t, XRefEntry &e) {
            if (e.flags & xrefDeleted) return;
            e.flags &=
                ~(int32_t(xrefReached) | int32_t(xrefKeepOutOfObjStm) | int32_t(xrefInObjStm) | int32_t(xrefIsStream));
            e.writerNum = e.writerGen = 0;
        });
    }
    for (XPDObj *o : objectPointers()) {
        o->flags &= ~uint32_t(xpdSelected | xpdInObjStm | xpdKeepOutOfObjStm);
        // A redirect keeps its target there.
        if (!(o->flags & xpdRedirected)) o->outNum = o->outGen = 0;
    }
}

// ---------------------------------------------------------------------------
// Security

void XTavroWriter::RemoveSecurity() {
    security.reset();
    newSecurity = false;
    plainMetadata = false;
    if (encryptDictObject) DropObject(encryptDictObject);
    encryptDictObject = nullptr;
    for (auto it = trailerEntries.begin(); it != trailerEntries.end(); ++it) {
        if (it->first == "Encrypt") {
            it->second.clear();
            trailerEntries.erase(it);
            break;
        }
    }
}

void XTavroWriter::InstallSecurity(std::unique_ptr<XPDEncrypt> handler) {
    RemoveSecurity();
    if (!handler) return;
    security = std::move(handler);
    newSecurity = true;
    for (int32_t &with : cryptWith) with = security->getAlgorithm();
    encryptDictObject = NewObject();
    encryptDictObject->SetValue(security->MakeEncryptDict(xref()));
    PDFValue ref;
    ref.initXPDObj(encryptDictObject);
    SetTrailerEntry("Encrypt", ref);
    // The file key was made with this identifier.
    fileId1 = security->getFileIdHex();
    if (fileId2.empty()) fileId2 = fileId1;
}

int32_t XTavroWriter::cipherFor(int32_t kind) const {
    return kind >= 0 && kind < cryptKinds ? cryptWith[kind] : security->getAlgorithm();
}

int XTavroWriter::StringEncryptHook(void *data, XBuffer *buffer, int32_t num, int32_t gen) {
    auto *w = static_cast<XTavroWriter *>(data);
    if (!w->security || (w->encryptDictObject && num == w->encryptDictObject->outNum)) return buffer->getLength();
    const int32_t with = w->cipherFor(buffer->cryptKind);
    if (with == kCryptIdentity) return buffer->getLength();
    return w->security->EncryptString(buffer, num, gen, with);
}

Stream *XTavroWriter::StreamEncryptHook(void *data, Stream *raw, int32_t num, int32_t gen) {
    return static_cast<XTavroWriter *>(data)->EncryptStream(raw, num, gen);
}

Stream *XTavroWriter::EncryptStream(Stream *raw, int32_t num, int32_t gen) {
    if (!security || (encryptDictObject && num == encryptDictObject->outNum)) return nullptr;
    const int32_t with = cipherFor(output ? output->cryptKind : int32_t(cryptStreams));
    if (with == kCryptIdentity) return nullptr;
    PDFValue none;
    none.initNull();
    const std::string folder = GetTempFolder();
    const tavro::DynStringPtr path(folder.empty() ? nullptr : MakeTempFileName(folder.c_str(), "_tmpencstm_", this));
    // The temp file itself stays enciphered.
    auto target = std::make_unique<CachedBlockStream>(nullptr, 0, path ? path->getCString() : nullptr, none, 1,
                                                      kTempBlocks, kTempBlockSize);
    if (security->EncryptStream(raw, num, gen, target.get(), with) > 0 && target->getErrorCode() == 0) {
        target->rewind();
        return target.release();  // the hook's caller owns the stream
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Writing

bool XTavroWriter::progressStop(int32_t i, int32_t total) {
    return output->progress && output->progress(output->progressData, i, total) == 0;
}

int XTavroWriter::Write() {
    if (!document) return xwNoDocument;
    if (!output) return xwCannotOpen;
    // Object streams and the cross-reference stream of a stopped save.
    std::erase_if(objects, [](const std::unique_ptr<XPDObj> &o) {
        return (o->flags & xpdIsObjStm) || (!o->document && o->srcNum == 0);
    });
    XRefTable *x = xref();
    if (x->getTrailerDict()->isDict()) {
        tavro::ScopedValue enc;
        x->getTrailerDict()->dictGetRaw("Encrypt", &enc);
        if (enc->isRef() && x->isEncrypted()) {
            if (XPDObj *o = FindObject(enc->getRefNum(), enc->getRefGen(), document, false)) o->state = xpdDeleted;
        }
    }
    if (!compact) DropLinearization();
    PrepareOutput();
    int result = WriteHeader();
    if (result) return result;
    return WriteSections();
}

void XTavroWriter::PrepareOutput() {
    if (security) {
        output->stringHook = StringEncryptHook;
        output->stringHookData = this;
        output->streamHook = StreamEncryptHook;
        output->streamHookData = this;
        output->plainMetadata = plainMetadata;
    } else {
        output->clearHooks();
    }
    if (progressFn && !output->progress) {
        output->progress = progressFn;
        output->progressData = progressData;
    }
}

int XTavroWriter::WriteSections() {
    int64_t xrefStart = 0;
    int result = WriteObjects(&xrefStart);
    if (result) return result;
    // A table's ten digits hold offsets below 10^10 bytes; a larger file
    // gets a cross-reference stream.
    const bool streamAsked = useXRefStream;
    if (offsetBase() + xrefStart >= kTableOffsetLimit) useXRefStream = true;
    result = WriteXRefTable();
    if (result == xwOk) result = WriteTrailer(xrefStart);
    useXRefStream = streamAsked;
    return result;
}

int XTavroWriter::WriteHeader() {
    if (useXRefStream && version < kXRefStreamVersion) version = kXRefStreamVersion;
    if (security && security->getAlgorithm() == encAES128 && version < kAes128Version) version = kAes128Version;
    if (security && security->getAlgorithm() == encAES256 && version < kAes256Version) version = kAes256Version;
    char digits[tavro::kNumberBufferSize];
    const char *text;
    int n;
    FormatNumber(digits, 1, false, true, &text, &n, version);
    output->PutString("%PDF-");
    output->PutData(text, n);
    static const uint8_t kBinaryMark[] = {'\n', 0x25, 0xE2, 0xE3, 0xCF, 0xD3, 0x0D, 0x0A};
    output->PutData(kBinaryMark, sizeof kBinaryMark);
    return output->getStatus();
}

int XTavroWriter::NumberObjects() {
    if (XRefTable *x = xref()) {
        x->forEachEntry([](int32_t, XRefEntry &e) {
            if (!(e.flags & xrefDeleted)) e.writerNum = e.writerGen = 0;
        });
    }
    highest = 0;
    // Source numbers are kept while they stay within what readers take;
    // a file with a number beyond that is renumbered.
    bool keep = !renumber;
    for (const XPDObj *o : objectPointers())
        if (o->isLive() && o->srcNum > kMaxKeptObjectNumber) keep = false;
    auto enter = [](XPDObj *o) {
        if (XRefEntry *e = o->sourceEntry()) {
            e->writerNum = o->outNum;
            e->writerGen = 0;
        }
    };
    for (XPDObj *o : objectPointers()) {
        if (!o->isLive() || (o->document && o->document != document)) continue;
        if (!keep) {
            o->outNum = ++highest;
        } else {
            if (o->srcNum == 0) o->srcNum = takeNumber();
            o->outNum = o->srcNum;
            highest = std::max(highest, o->outNum);
        }
        o->outGen = 0;
        enter(o);
    }
    for (XPDObj *o : objectPointers()) {
        if (!o->isLive() || !o->document || o->document == document) continue;
        o->outNum = ++highest;
        o->outGen = 0;
        enter(o);
    }
    return xwOk;
}

void XTavroWriter::SortObjects() {
    std::stable_sort(objects.begin(), objects.end(),
                     [](const std::unique_ptr<XPDObj> &a, const std::unique_ptr<XPDObj> &b) {
                         return CompareObjectsForOutput(a.get(), b.get());
                     });
}

void XTavroWriter::WriteOneObject(XPDObj *obj) {
    const int64_t start = output->getLength();
    const bool ours = !obj->document || obj->document == document;
    bool done = false;
    // A damaged source's broken streams are mended in every rewrite.
    const bool mends = xref() && xref()->isRebuilt();
    if ((compressPlainStreams != 0 || mends) && obj->state == xpdUntouched && ours) {
        const int mode = compressPlainStreams == 0 ? 1 : (obj->flags & xpdWriteDecoded) ? -1 : compressPlainStreams;
        done = WriteObjectFromTempStream(obj, output.get(), mode) != 0;
    }
    if (!done) obj->Write(output.get());
    obj->offset = start;
}

int XTavroWriter::WriteObjects(int64_t *xrefStart) {
    const bool packed = useXRefStream && useObjectStreams;
    int result = xwOk;
    if (compact || packed) result = PrepareCompaction();
    if (result == xwOk) result = NumberObjects();
    if (result == xwOk && !compact && !packed) SortObjects();
    if (result == xwOk) {
        if (packed) {
            result = WriteObjectsPacked();
        } else {
            const int32_t count = int32_t(objects.size());
            for (int32_t i = 0; i < count && result == xwOk; ++i) {
                if (progressStop(i, count)) {
                    result = xwStopped;
                    break;
                }
                XPDObj *o = objects[size_t(i)].get();
                if (!o->isLive()) continue;
                WriteOneObject(o);
                result = output->getStatus();
            }
            if (result == xwOk && progressStop(count, count)) result = xwStopped;
        }
    }
    *xrefStart = output->getLength();
    return result;
}

int XTavroWriter::WriteXRefTable() {
    xrefOffset = output->getLength();
    if (useXRefStream) return xwOk;
    std::vector<XPDObj *> live;
    for (XPDObj *o : objectPointers()) {
        if (o->isLive() && !(o->flags & xpdInObjStm)) live.push_back(o);
    }
    std::stable_sort(live.begin(), live.end(),
                     [](const XPDObj *a, const XPDObj *b) { return uint32_t(a->outNum) < uint32_t(b->outNum); });
    std::vector<XRefRow> rows;
    rows.reserve(live.size());
    for (const XPDObj *o : live) rows.push_back({o->outNum, 1, o->offset, o->outGen});
    return WriteXRefTableRows(rows, 0);
}

int XTavroWriter::WriteXRefTableRows(const std::vector<XRefRow> &rows, int32_t firstFree) {
    output->PutString("xref\n");
    if (rows.empty() || rows[0].num != 1) output->Printf("0 1\n%010d 65535 f\r\n", firstFree);
    size_t i = 0;
    while (i < rows.size() && output->getStatus() == 0) {
        size_t j = i + 1;
        while (j < rows.size() && rows[j].num == rows[j - 1].num + 1) ++j;
        if (rows[i].num == 1) {
            output->Printf("0 %d\n%010d 65535 f\r\n", int(j - i) + 1, firstFree);
        } else {
            output->Printf("%d %d\n", rows[i].num, int(j - i));
        }
        for (size_t k = i; k < j; ++k)
            output->Printf("%010lld %05d %c\r\n", static_cast<long long>(rows[k].field2), int(rows[k].field3),
                           rows[k].type ? 'n' : 'f');
        i = j;
    }
    return output->getStatus();
}

void XTavroWriter::WriteTrailerEntries() {
    XRefTable *x = xref();
    PDFValue *trailer = x->getTrailerDict();
    XPDObj bound;
    bound.document = document;
    auto inEntries = [this](const char *key) {
        for (auto &entry : trailerEntries) {
            if (entry.first == key) return true;
        }
        return false;
    };
    if (trailer->isDict()) {
        PDFDict *d = trailer->getDict();
        for (int i = 0; i < d->getLength(); ++i) {
            const char *key = d->getKey(i);
            if (!key || !*key || IsRewrittenTrailerKey(key) || inEntries(key)) continue;
            const PDFValue &v = d->getValueAt(i);
            if (v.isRef() && !keepSourceReferences && !HoldsLiveObject(v.getRefNum(), v.getRefGen())) continue;
            const bool encryption = std::strcmp(key, "Encrypt") == 0;
            // The source's security goes only where it stays, and its
            // dictionary is never enciphered.
            if (encryption && !security) continue;
            WriteName(output.get(), key);
            const auto hook = output->stringHook;
            if (encryption) output->stringHook = nullptr;
            bound.WriteValue(output.get(), v, true);
            output->stringHook = hook;
        }
    }
    XPDObj loose;
    for (auto &entry : trailerEntries) {
        const PDFValue &v = entry.second;
        if (v.isXPDObj()) {
            const XPDObj *o = static_cast<const XPDObj *>(v.getXPDObj());
            if (!o->isLive()) continue;
            WriteName(output.get(), entry.first.c_str());
            output->Printf(" %d %d R", o->outNum, o->outGen);
            continue;
        }
        WriteName(output.get(), entry.first.c_str());
        loose.WriteValue(output.get(), v, true);
    }
    if (trailer->isDict()) {
        // The key was made over a missing identifier: the file stays without one.
        if (fileId1.empty() && keyDependsOnId()) return;
        if (fileId1.empty() || fileId2.empty()) {
            const std::string fresh = RandomIdHex();
            output->Printf("/ID[<%s><%s>]", fresh.c_str(), fresh.c_str());
        } else {
            output->Printf("/ID[<%s><%s>]", fileId1.c_str(), fileId2.c_str());
        }
    }
}

int XTavroWriter::WriteTrailer(int64_t xrefStart) {
    if (useXRefStream) return WriteXRefStream(xrefStart);
    output->Printf("trailer\n<</Size %lld", static_cast<long long>(TrailerSize()));
    WriteTrailerEntries();
    output->Printf(">>\nstartxref\n%lld\n%%%%EOF\n", static_cast<long long>(xrefStart));
    return output->getStatus();
}

// ---------------------------------------------------------------------------
// Files

int XTavroWriter::WriteToFile(const char *path) {
    if (!path || !*path) return xwCannotOpen;
    tavro::ReplacedFile file;
    FILE *stream = file.Open(path);
    if (!stream) return xwCannotOpen;
    auto bufferOwner = std::make_unique<XBuffer>();
    XBuffer *buffer = bufferOwner.get();
    buffer->InitFileHandle(stream, false);
    SetOutput(std::move(bufferOwner));
    int result = Write();
    output->Close();
    if (result == xwOk && !file.Commit()) result = xwWriteFailed;
    return result;
}
