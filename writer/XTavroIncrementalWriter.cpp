#include "writer/XTavroIncrementalWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/DynString.h"
#include "core/EngineError.h"
#include "core/EngineFiles.h"
#include "core/ReplacedFile.h"
#include "core/Stream.h"
#include "core/XRefTable.h"
#include "document/EngineDocument.h"
#include "writer/XBuffer.h"

namespace {

constexpr int kCopyBlock = 4096;
constexpr int32_t kMaxGeneration = 65535;

bool InUse(const XRefEntry *e) { return e && (e->type == xrefUncompressed || e->type == xrefCompressed); }

// The numbers that the object streams the table still uses hold: the
// copies in such a stream stay there whatever later sections say.
std::unordered_set<int32_t> ObjectStreamMembers(XRefTable *xref) {
    std::vector<int32_t> streams;
    xref->forEachEntry([&](int32_t num, const XRefEntry &e) {
        if (num >= 1 && (e.flags & xrefHoldsObjStm) && e.type == xrefUncompressed) streams.push_back(num);
    });
    std::unordered_set<int32_t> members;
    for (int32_t num : streams) {
        auto *reader = new ObjStmReader(xref, num, 0);
        // The reader's header read bounds the count by the stream's data.
        for (int32_t i = 0; reader->isOk() && i < reader->getCount(); ++i) members.insert(reader->getMemberNum(i));
        reader->release();
    }
    return members;
}

}  // namespace

// A freed source object whose number an object stream of the file holds:
// the copy there stays, and readers that load the stream for its neighbours
// take a free entry for that number as a broken table, whether the number
// is kept in the stream now or a later section replaced it with a plain
// copy. Such an object is written as null under its own number and
// generation, which reads the same as a free one.
bool XTavroIncrementalWriter::nulledInPlace(const XPDObj *o) const { return nulledObjects.count(o) > 0; }

void XTavroIncrementalWriter::findNulledObjects() {
    nulledObjects.clear();
    bool membersRead = false;
    std::unordered_set<int32_t> members;
    for (XPDObj *o : objectPointers()) {
        const XRefEntry *e = o->isLive() || !(o->flags & xpdSelected) ? nullptr : o->sourceEntry();
        if (!e || (e->type != xrefCompressed && e->type != xrefUncompressed)) continue;
        if (e->type == xrefUncompressed) {
            if (!membersRead) members = ObjectStreamMembers(xref());
            membersRead = true;
            if (!members.count(o->srcNum)) continue;
        }
        nulledObjects.insert(o);
    }
}

int32_t XTavroIncrementalWriter::nulledGeneration(const XPDObj *o) const {
    if (!nulledInPlace(o)) return -1;
    // Stream members have generation 0; a plain copy keeps its own.
    const XRefEntry *e = o->sourceEntry();
    return e && e->type == xrefUncompressed ? e->gen : 0;
}

int XTavroIncrementalWriter::AttachDocument(EngineDocument *doc) {
    int result = BindDocument(doc);
    if (result != xwOk) return result;
    keepSourceReferences = true;
    haveIdentity = false;
    if (const DynString *name = doc->getFileName()) {
        struct stat st;
        if (stat(name->getCString(), &st) == 0) {
            haveIdentity = true;
            fileDevice = st.st_dev;
            fileInode = st.st_ino;
            fileSize = st.st_size;
        }
    }
    tavro::ScopedValue size;
    if (xref()->getTrailerDict()->isDict()) xref()->getTrailerDict()->dictGetResolved("Size", &size);
    minimumSize = size->isInt() ? size->getInt() : 0;
    result = CollectObjects();
    if (result != xwOk) return result;
    // What reading rebuilt of a damaged source (a lost page-tree node) goes
    // into the update, so that the saved file holds it.
    XRefTable *x = xref();
    for (int32_t num : x->entryNumbers()) {
        const XRefEntry *e = x->getEntry(num);
        if (e && (e->flags & xrefRepaired) && !EditObject(num, e->gen)) return xwBadDocument;
    }
    return xwOk;
}

int XTavroIncrementalWriter::CollectObjects() {
    XRefTable *x = xref();
    version = document->getPDFVersion();
    highest = 0;
    x->forEachEntry([&](int32_t num, XRefEntry &e) {
        if (InUse(&e)) highest = std::max(highest, num);
    });
    PrepareFileId();
    highestBase = highest;
    nextNumber = FirstNewNumber(x);
    return xwOk;
}

// ---------------------------------------------------------------------------
// Edits

XPDObj *XTavroIncrementalWriter::deletedSourceObject(int32_t num, int32_t gen) {
    if (gen < 0 || FindObject(num, gen, document, true)) return nullptr;
    XRefEntry *e = xref() && num > 0 ? xref()->getEntry(num) : nullptr;
    if (!InUse(e) || (e->flags & xrefDeleted)) return nullptr;
    auto obj = std::make_unique<XPDObj>();
    obj->srcNum = num;
    obj->srcGen = e->type == xrefUncompressed ? e->gen : 0;
    obj->document = document;
    obj->state = xpdDeleted;
    e->flags |= xrefDeleted;
    return addObject(std::move(obj));
}

int XTavroIncrementalWriter::DeleteObjectByNumber(int32_t num, int32_t gen) {
    if (XPDObj *live = FindObject(num, gen, gen < 0 ? nullptr : document, false)) {
        DropObject(live);
        return 1;
    }
    return deletedSourceObject(num, gen) ? 1 : 0;
}

int XTavroIncrementalWriter::RedirectObject(int32_t num, int32_t gen, int32_t targetNum, int32_t targetGen) {
    if (FindObject(num, gen, gen < 0 ? nullptr : document, false))
        return XTavroWriter::RedirectObject(num, gen, targetNum, targetGen);
    XPDObj *obj = deletedSourceObject(num, gen);
    if (!obj) return 0;
    MarkRedirected(obj, targetNum, targetGen);
    return 1;
}

int XTavroIncrementalWriter::CountChangedObjects() const {
    int n = 0;
    for (const XPDObj *o : objectPointers()) {
        n += o->state == xpdChanged || o->state == xpdNew;
        // A deleted object the file still holds is a change too: the update
        // frees it (an update of deletions alone must still be written).
        if (o->state == xpdDeleted && (!o->document || o->document == document)) {
            const XRefEntry *e = o->sourceEntry();
            n += e && (e->type == xrefUncompressed || e->type == xrefCompressed);
        }
    }
    for (const auto &entry : trailerEntries) {
        if (entry.second.isXPDObj() && static_cast<const XPDObj *>(entry.second.getXPDObj())->state == xpdNew) ++n;
    }
    return n;
}

// ---------------------------------------------------------------------------
// Writing

void XTavroIncrementalWriter::MarkReferencedObjects(const PDFValue &root) {
    // An explicit work list: the file decides how deep values nest.
    std::vector<const PDFValue *> work{&root};
    while (!work.empty()) {
        const PDFValue *v = work.back();
        work.pop_back();
        if (v->isArray()) {
            for (int i = v->getArray()->getLength() - 1; i >= 0; --i) work.push_back(&v->getArray()->at(i));
        } else if (v->isDict() || v->isStream()) {
            PDFDict *d = v->isDict() ? v->getDict() : v->getStream()->getDict();
            for (int i = d ? d->getLength() - 1 : -1; i >= 0; --i) work.push_back(&d->getValueAt(i));
        } else if (v->isXPDObj()) {
            XPDObj *o = static_cast<XPDObj *>(v->getXPDObj());
            if (o->flags & xpdSelected) continue;
            o->flags |= xpdSelected;
            work.push_back(&o->value);
        }
    }
}

int XTavroIncrementalWriter::Write() {
    if (!document) return xwNoDocument;
    if (!output) return xwCannotOpen;
    ClearWriteState();
    for (XPDObj *o : objectPointers()) {
        const bool ours = !o->document || o->document == document;
        if (o->state == xpdChanged) {
            o->flags |= xpdSelected;
            MarkReferencedObjects(o->value);
        } else if (o->state == xpdNew && o->value.isNone()) {
            o->flags |= xpdSelected;
        } else if (o->state == xpdDeleted && ours && o->sourceEntry()) {
            // Deleted and redirected source objects are always freed, so
            // that they stay gone when the file is read again.
            o->flags |= xpdSelected;
        }
    }
    for (auto &entry : trailerEntries) {
        if (!entry.second.isXPDObj()) continue;
        XPDObj *o = static_cast<XPDObj *>(entry.second.getXPDObj());
        if (!o->isLive()) continue;
        o->flags &= ~uint32_t(xpdSelected);
        PDFValue ref = entry.second;
        MarkReferencedObjects(ref);
    }
    PrepareOutput();
    int result = CopyBaseFile();
    if (result) return result;
    return WriteSections();
}

int XTavroIncrementalWriter::CopyBaseFile() {
    if (baseLength > 0) {
        output->PutData("\n", 1);
        return output->getStatus();
    }
    BaseStream *base = document->getBaseStream();
    if (!base) return xwCannotOpen;
    // From the file's very start: bytes before the header stay.
    PDFValue noDict;
    std::unique_ptr<Stream> copy(base->makeSubStream(0, false, 0, *noDict.initNull()));
    std::vector<char> block(kCopyBlock);
    copy->rewind();
    for (int n; output->getStatus() == 0 && (n = copy->readBlock(block.data(), kCopyBlock)) > 0;)
        output->PutData(block.data(), n);
    copy->close();
    output->PutData("\n", 1);
    return output->getStatus();
}

int XTavroIncrementalWriter::WriteObjects(int64_t *xrefStart) {
    XRefTable *x = xref();
    highest = highestBase;
    x->forEachEntry([&](int32_t num, XRefEntry &e) {
        if (num < 1 || num > highestBase || (e.flags & xrefRedirected)) return;  // a redirect holds its target
        e.writerNum = num;
        e.writerGen = e.type == xrefUncompressed ? e.gen : 0;
    });
    // A new object's number is one above the file's; when none is left
    // above (an object numbered 2^31 - 1), it takes the lowest number
    // nothing in the file or this update uses, never one that is taken.
    std::unordered_set<int32_t> given;
    int32_t unusedCursor = 0;
    auto lowestUnused = [&] {
        for (;;) {
            ++unusedCursor;
            const XRefEntry *e = x->getEntry(unusedCursor);
            if ((!e || e->isUnset()) && !given.count(unusedCursor)) return unusedCursor;
        }
    };
    auto newNumber = [&](int32_t wanted) {
        const bool taken =
            (wanted <= highestBase && x->getEntry(wanted) && !x->getEntry(wanted)->isUnset()) || given.count(wanted);
        return taken ? lowestUnused() : wanted;
    };
    for (XPDObj *o : objectPointers()) {
        if (!(o->flags & xpdSelected) || !o->isLive() || o->state == xpdNew) continue;
        if (!o->document || o->document == document) given.insert(o->srcNum);
    }
    for (XPDObj *o : objectPointers()) {
        if (!(o->flags & xpdSelected) || !o->isLive()) continue;
        if (o->document && o->document != document) continue;
        if (o->srcNum == 0) o->srcNum = takeNumber();
        o->outNum = o->state == xpdNew ? newNumber(o->srcNum) : o->srcNum;
        given.insert(o->outNum);
        o->outGen = o->state == xpdNew ? 0 : o->srcGen;
        highest = std::max(highest, o->outNum);
        if (XRefEntry *e = o->sourceEntry()) {
            e->writerNum = o->outNum;
            e->writerGen = o->outGen;
        }
    }
    for (XPDObj *o : objectPointers()) {
        if (!(o->flags & xpdSelected) || !o->isLive() || !o->document || o->document == document) continue;
        o->outNum = newNumber(takeNumber());
        given.insert(o->outNum);
        o->outGen = 0;
        highest = std::max(highest, o->outNum);
        if (XRefEntry *e = o->sourceEntry()) {
            e->writerNum = o->outNum;
            e->writerGen = 0;
        }
    }
    for (XPDObj *o : objectPointers()) {
        if (o->state == xpdDeleted && (o->flags & xpdSelected)) highest = std::max(highest, o->srcNum);
    }
    findNulledObjects();
    const int32_t count = int32_t(objects.size());
    for (int32_t j = 0; j < count; ++j) {
        XPDObj *o = objects[size_t(j)].get();
        const bool nulled = nulledInPlace(o);
        if (!(o->flags & xpdSelected) || (!o->isLive() && !nulled)) continue;
        o->offset = output->getLength();
        if (nulled)
            output->Printf("%d %d obj\nnull\nendobj\n", o->srcNum, nulledGeneration(o));
        else
            o->Write(output.get());
        if (output->getStatus() != 0) return output->getStatus();
        if (progressStop(j, count)) return xwStopped;
    }
    *xrefStart = output->getLength();
    return xwOk;
}

int64_t XTavroIncrementalWriter::offsetBase() const {
    // Offsets count from where the PDF data starts, as the file's own do
    // when something stands in front of its header.
    if (baseLength == kNoBaseFile) return baseLength;  // no file
    // A copy made by CopyBaseFile is part of the output.
    return (baseLength > 0 ? baseLength : 0) - xref()->getStart();
}

bool XTavroIncrementalWriter::sourceIsXRefStream() const { return xref()->isTrailerStream(); }

std::vector<XPDObj *> XTavroIncrementalWriter::selectedObjects() const {
    std::vector<XPDObj *> list;
    for (XPDObj *o : objectPointers()) {
        if (!(o->flags & xpdSelected)) continue;
        // A deleted source object is freed under its own number; a deleted
        // new object was never in the file.
        if (o->isLive() ? o->outNum > 0 : o->sourceEntry() != nullptr) list.push_back(o);
    }
    auto number = [](const XPDObj *o) { return o->isLive() ? o->outNum : o->srcNum; };
    std::stable_sort(list.begin(), list.end(), [&](const XPDObj *a, const XPDObj *b) { return number(a) < number(b); });
    list.erase(
        std::unique(list.begin(), list.end(), [&](const XPDObj *a, const XPDObj *b) { return number(a) == number(b); }),
        list.end());
    return list;
}

namespace {

// The rows of an update, freed entries chained into a free list that
// starts at entry 0.
using tavro::UpdateRow;

// nulledGen: the generation of a deleted object written as null, or -1.
template <typename NulledGen>
std::vector<UpdateRow> UpdateRows(const std::vector<XPDObj *> &list, int64_t base, int32_t *firstFree,
                                  NulledGen nulledGen) {
    std::vector<UpdateRow> rows;
    for (const XPDObj *o : list) {
        if (o->isLive()) {
            rows.push_back({o->outNum, true, base + o->offset, o->outGen});
        } else if (const int32_t gen = nulledGen(o); gen >= 0) {
            rows.push_back({o->srcNum, true, base + o->offset, gen});
        } else {
            rows.push_back({o->srcNum, false, 0, std::min(o->srcGen + 1, kMaxGeneration)});
        }
    }
    *firstFree = 0;
    int32_t next = 0;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (it->inUse) continue;
        it->field2 = next;
        next = it->num;
    }
    *firstFree = next;
    return rows;
}

}  // namespace

bool XTavroIncrementalWriter::standaloneSection() const {
    XRefTable *x = xref();
    if (!x->isRebuilt()) return false;
    // Compressed objects have no row in a classic section.
    bool compressed = false;
    x->forEachEntry([&](int32_t num, XRefEntry &e) { compressed |= num >= 1 && e.type == xrefCompressed; });
    return !compressed;
}

std::vector<tavro::UpdateRow> XTavroIncrementalWriter::sectionRows(int32_t *firstFree) const {
    std::vector<UpdateRow> rows =
        UpdateRows(selectedObjects(), offsetBase(), firstFree, [&](const XPDObj *o) { return nulledGeneration(o); });
    if (!standaloneSection()) return rows;
    // The file's own sections could not be read: the update lists every
    // object, so that it stands without /Prev.
    std::unordered_set<int32_t> listed;
    for (const UpdateRow &r : rows) listed.insert(r.num);
    XRefTable *x = xref();
    for (int32_t num : x->entryNumbers()) {
        const XRefEntry *e = x->getEntry(num);
        // A repaired object has no bytes in the file to point at.
        if (num < 1 || num > highestBase || listed.count(num) || !e || e->type != xrefUncompressed ||
            (e->flags & (int32_t(xrefDeleted) | int32_t(xrefRepaired))))
            continue;
        rows.push_back({num, true, e->offset, e->gen});
    }
    std::sort(rows.begin(), rows.end(), [](const UpdateRow &a, const UpdateRow &b) { return a.num < b.num; });
    return rows;
}

int64_t XTavroIncrementalWriter::previousSection() const {
    return standaloneSection() ? 0 : xref()->getLastSectionOffset();
}

std::vector<XTavroWriter::XRefRow> XTavroIncrementalWriter::sectionXRefRows(int32_t *firstFree) const {
    std::vector<XRefRow> rows;
    for (const UpdateRow &r : sectionRows(firstFree)) rows.push_back({r.num, r.inUse ? 1 : 0, r.field2, r.gen});
    return rows;
}

int XTavroIncrementalWriter::WriteXRefTable() {
    xrefOffset = offsetBase() + output->getLength();
    if (baseLength == kNoBaseFile || useXRefStream || sourceIsXRefStream()) return xwOk;
    int32_t firstFree = 0;
    const std::vector<XRefRow> rows = sectionXRefRows(&firstFree);
    return WriteXRefTableRows(rows, firstFree);
}

int XTavroIncrementalWriter::WriteTrailer(int64_t xrefStart) {
    if (baseLength == kNoBaseFile || useXRefStream || sourceIsXRefStream()) {
        int32_t firstFree = 0;
        return WriteXRefStreamRows(sectionXRefRows(&firstFree), xrefStart, offsetBase(), previousSection());
    }
    output->Printf("trailer\n<</Size %lld", static_cast<long long>(TrailerSize()));
    if (const int64_t prev = previousSection()) output->Printf("/Prev %lld", static_cast<long long>(prev));
    WriteTrailerEntries();
    output->Printf(">>\nstartxref\n%lld\n%%%%EOF\n", static_cast<long long>(offsetBase()) + xrefStart);
    return output->getStatus();
}

// ---------------------------------------------------------------------------
// Files

int XTavroIncrementalWriter::SaveToFile(const char *path) {
    if (!document || !path || !*path) return xwNoDocument;
    std::string target = path;
    if (char *real = realpath(path, nullptr)) {
        target = real;
        free(real);
    }
    struct stat st;
    const bool exists = stat(target.c_str(), &st) == 0;
    const DynString *docName = document->getFileName();
    std::string docPath = docName ? docName->getCString() : "";
    if (char *real = docName ? realpath(docName->getCString(), nullptr) : nullptr) {
        docPath = real;
        free(real);
    }
    const bool ownFile = haveIdentity && exists && st.st_dev == fileDevice && st.st_ino == fileInode;
    if ((ownFile && st.st_size != fileSize) || (!ownFile && haveIdentity && target == docPath)) {
        EmitEngineError(errIO, -1, "The file was changed by another program since it was opened");
        return xwCannotOpen;
    }
    tavro::ReplacedFile out;
    FILE *file = out.Open(target.c_str());
    if (!file) return xwCannotOpen;
    // The document's own bytes first: the copy is what it read.
    const int64_t savedBase = baseLength;
    int result = xwOk;
    {
        // From the file's very start (bytes before the header included):
        // the update's offsets count from where its PDF data starts.
        PDFValue noDict;
        std::unique_ptr<Stream> copy(document->getBaseStream()->makeSubStream(0, false, 0, *noDict.initNull()));
        std::vector<char> block(kCopyBlock);
        int64_t copied = 0;
        copy->rewind();
        for (int n; (n = copy->readBlock(block.data(), kCopyBlock)) > 0;) {
            if (fwrite(block.data(), 1, size_t(n), file) != size_t(n)) {
                result = xwWriteFailed;
                break;
            }
            copied += n;
        }
        copy->close();
        if (result == xwOk && ownFile && copied != fileSize) result = xwCannotOpen;
        baseLength = copied;
    }
    if (result == xwOk) {
        auto bufferOwner = std::make_unique<XBuffer>();
        XBuffer *buffer = bufferOwner.get();
        buffer->InitFileHandle(file, false);
        SetOutput(std::move(bufferOwner));
        result = Write();
        output->Close();
    }
    baseLength = savedBase;
    if (result == xwOk && !out.Commit()) result = xwWriteFailed;
    if (result == xwOk && ownFile) {
        // Later saves go after the new end.
        if (stat(target.c_str(), &st) == 0) {
            fileDevice = st.st_dev;
            fileInode = st.st_ino;
            fileSize = st.st_size;
        }
    }
    return result;
}
