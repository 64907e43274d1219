// Copying objects of another open document into the edited one, steered by
// copy marks kept in the source.
#include <memory>
#include <mutex>
#include <vector>

#include "core/CachedBlockStream.h"
#include "core/DynStringPtr.h"
#include "core/Stream.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"
#include "writer/update/EditorPages.h"

using tavro::ScopedValue;

namespace {

constexpr int kCopyBlock = 40960;

XRefEntry *MarkedEntry(XRefTable *x, int32_t num) {
    return num > 0 && num <= x->getLastObjNum() ? x->getEntry(num) : nullptr;
}

// A mark is taken over only when forced or when there is none yet.
void Mark(int32_t *num, int32_t *gen, int32_t targetNum, int32_t targetGen, bool force) {
    if (!force && *num > 0) return;
    *num = targetNum;
    *gen = targetGen;
}

}  // namespace

void SetXRefEntryTarget(XRefTable *source, int32_t num, int32_t gen, int32_t targetNum, int32_t targetGen, bool force) {
    ScopedValue ref;
    source->makeRef(num, gen, &ref);
    if (ref->isRef()) {
        if (XRefEntry *e = MarkedEntry(source, num)) Mark(&e->writerNum, &e->writerGen, targetNum, targetGen, force);
    } else if (ref->isXPDObj()) {
        auto *obj = static_cast<XPDObj *>(ref->getXPDObj());
        if (obj->state == xpdChanged) {
            if (XRefEntry *e = MarkedEntry(source, obj->srcNum))
                Mark(&e->writerNum, &e->writerGen, targetNum, targetGen, force);
        }
        if (force || obj->outNum == 0) {
            obj->outNum = targetNum;
            obj->outGen = targetGen;
        }
    }
}

namespace {

// Marks an object that carries no mark yet.
void MarkUnmarked(XRefTable *source, const PDFValue &ref, int32_t mark) {
    if (ref.isRef()) {
        if (XRefEntry *e = MarkedEntry(source, ref.getRefNum())) Mark(&e->writerNum, &e->writerGen, mark, -1, false);
    } else if (ref.isXPDObj()) {
        auto *obj = static_cast<XPDObj *>(ref.getXPDObj());
        if (obj->state == xpdChanged) {
            if (XRefEntry *e = MarkedEntry(source, obj->srcNum)) Mark(&e->writerNum, &e->writerGen, mark, -1, false);
        }
        if (obj->outNum == 0) {
            obj->outNum = mark;
            obj->outGen = -1;
        }
    }
}

}  // namespace

void ExcludeFromCopy(XRefTable *source, const PDFValue &ref) { MarkUnmarked(source, ref, kExcludedMark); }

void MarkFieldForMerge(XRefTable *source, const PDFValue &ref) { MarkUnmarked(source, ref, kFieldMergeMark); }

void ExcludePagesFromCopy(XRefTable *source, DocCatalog *catalog) {
    for (int n = 1; n <= catalog->getPageCount(); ++n) {
        if (!catalog->getPage(n)) {
            std::lock_guard<std::recursive_mutex> guard(catalog->getLock());
            if (!catalog->getPage(n)) catalog->loadPage(n);
        }
        if (const ObjRef *ref = catalog->getPageRef(n))
            SetXRefEntryTarget(source, ref->num, ref->gen, kExcludedMark, -1, false);
    }
}

void ExcludeAnnotsFromCopy(XRefTable *source, DocCatalog *catalog) {
    for (int n = 1; n <= catalog->getPageCount(); ++n) {
        const ObjRef *ref = catalog->getPageRef(n);
        if (!ref) continue;
        ScopedValue page, annots;
        source->fetch(ref->num, ref->gen, &page);
        if (!page->isDictOfType("Page")) continue;
        page->dictGetResolved("Annots", &annots);
        for (int i = 0; annots->isArray() && i < annots->arrayGetLength(); ++i)
            ExcludeFromCopy(source, annots->getArray()->at(i));
    }
}

XPDObj *CDocUpdateEditor::MarkedCopy(int32_t mark) const {
    return IsCopyMark(mark) ? writer->FindObject(mark, -1, nullptr, false) : nullptr;
}

namespace {

// One step of a copy: the source value into the slot, or, for a stream
// whose dictionary entries were copied by the steps above it, the stream.
struct CopyTask {
    PDFValue source;  // owned
    PDFValue *slot;
    CachedBlockStream *stream = nullptr;
};

// A container of n nulls: slots that stay put while the copy fills them.
PDFValue NullArray(XRefTable *x, int n) {
    PDFValue a;
    a.initArray(x);
    for (int i = 0; i < n; ++i) a.arrayAppend(*PDFValue().initNull());
    return a;
}

}  // namespace

PDFValue *CDocUpdateEditor::CopyObjectDeep(XRefTable *source, const PDFValue &value, PDFValue *out,
                                           const SkipKeys *skip) {
    out->initNull();
    XRefTable *dest = xref();
    auto skipped = [&](const char *key) { return skip && skip->count(key); };
    // Copies the dictionary's entries into a new one of the destination
    // (keys first, values by later tasks).
    auto copyDict = [&](PDFDict *from, std::vector<CopyTask> *work) {
        PDFValue d;
        d.initDict(dest);
        for (int i = 0; i < from->getLength(); ++i) {
            if (!skipped(from->getKey(i))) d.getDict()->set(from->getKey(i), *PDFValue().initNull());
        }
        for (int i = 0; i < from->getLength(); ++i) {
            if (skipped(from->getKey(i))) continue;
            PDFValue v;
            from->getValueAt(i).copyTo(&v);
            work->push_back({v, &d.getDict()->findEntry(from->getKey(i))->value});
        }
        return d;
    };
    // A reference to the copy of an object with this mark, made on the
    // first visit; the object's value follows as a task.
    auto copyMarked = [&](int32_t *markNum, int32_t *markGen, const PDFValue &ref, PDFValue *slot,
                          std::vector<CopyTask> *work) {
        if (*markNum == kExcludedMark || *markNum == kFieldMergeMark) return;
        if (*markNum > 0 && *markGen >= 0) {
            // An object of the destination's own table (a source page
            // mapped onto an existing page).
            slot->initRef(*markNum, *markGen);
            return;
        }
        if (*markNum > 0) {
            if (XPDObj *copy = MarkedCopy(*markNum)) slot->initXPDObj(copy);
            return;
        }
        XPDObj *copy = writer->NewObject();
        copy->SetValue(*PDFValue().initNull());
        // Marked before its value is copied: cycles end here.
        *markNum = copy->srcNum;
        *markGen = -1;
        PDFValue resolved;
        ref.resolve(source, &resolved);
        work->push_back({resolved, &copy->value});
        slot->initXPDObj(copy);
    };

    std::vector<CopyTask> work;
    PDFValue first;
    value.copyTo(&first);
    work.push_back({first, out});
    // A work list: the file decides how deep values nest.
    while (!work.empty()) {
        CopyTask task = work.back();
        work.pop_back();
        PDFValue &v = task.source;
        if (task.stream) {
            PDFDict *dict = task.stream->getDict();
            task.slot->clear();
            std::unique_ptr<Stream> copied(task.stream);
            if (dict && dict->hasKey("Filter")) copied = Stream::buildFilterChain(std::move(copied), dict);
            task.slot->initStream(std::move(copied));
            continue;
        }
        if (v.isArray()) {
            PDFArray *from = v.getArray();
            *task.slot = NullArray(dest, from->getLength());
            PDFArray *to = task.slot->getArray();
            for (int i = 0; i < from->getLength(); ++i) {
                PDFValue e;
                from->at(i).copyTo(&e);
                work.push_back({e, &to->at(i)});
            }
        } else if (v.isDict()) {
            *task.slot = copyDict(v.getDict(), &work);
        } else if (v.isStream()) {
            Stream *from = v.getStream();
            std::vector<CopyTask> entries;
            PDFValue dict = from->getDict() ? copyDict(from->getDict(), &entries) : NewDict();
            CachedBlockStream *copy = CachedBlockStream::fromSharedCache(GetBlockCache(), dict).release();
            // The data stays encoded as in the source (deciphered when the
            // source is encrypted: the destination enciphers it once).
            Stream *raw = from->getUndecodedStream();
            raw->rewind();
            std::vector<char> block(kCopyBlock);
            for (int n; (n = raw->readBlock(block.data(), kCopyBlock)) > 0;) {
                if (copy->write(block.data(), n) < n) break;
            }
            raw->close();
            copy->rewind();
            task.slot->initNull();
            work.push_back({PDFValue(), task.slot, copy});
            for (CopyTask &t : entries) work.push_back(t);
        } else if (v.isRef()) {
            XRefEntry *e = MarkedEntry(source, v.getRefNum());
            if (!e) {
                // outside the source table: null
            } else if (source == dest && e->writerNum == v.getRefNum()) {
                v.copyTo(task.slot);
            } else {
                copyMarked(&e->writerNum, &e->writerGen, v, task.slot, &work);
            }
        } else if (v.isXPDObj()) {
            auto *obj = static_cast<XPDObj *>(v.getXPDObj());
            if (obj->state == xpdNew) {
                copyMarked(&obj->outNum, &obj->outGen, v, task.slot, &work);
            } else if (obj->isLive()) {
                if (XRefEntry *e = MarkedEntry(source, obj->srcNum))
                    copyMarked(&e->writerNum, &e->writerGen, v, task.slot, &work);
            }
        } else {
            v.copyTo(task.slot);
        }
        v.clear();
    }
    return out;
}

PDFValue *CDocUpdateEditor::CopyValue(const PDFValue &value, PDFValue *out, const SkipKeys *skip) {
    out->initNull();
    XRefTable *x = xref();
    struct Task {
        const PDFValue *from;
        PDFValue *slot;
    };
    std::vector<Task> work{{&value, out}};
    while (!work.empty()) {
        const Task t = work.back();
        work.pop_back();
        if (t.from->isArray()) {
            PDFArray *from = t.from->getArray();
            *t.slot = NullArray(x, from->getLength());
            for (int i = 0; i < from->getLength(); ++i) work.push_back({&from->at(i), &t.slot->getArray()->at(i)});
        } else if (t.from->isDict()) {
            PDFDict *from = t.from->getDict();
            t.slot->initDict(x);
            for (int i = 0; i < from->getLength(); ++i) {
                if (!(skip && skip->count(from->getKey(i))))
                    t.slot->getDict()->set(from->getKey(i), *PDFValue().initNull());
            }
            for (int i = 0; i < from->getLength(); ++i) {
                if (skip && skip->count(from->getKey(i))) continue;
                work.push_back({&from->getValueAt(i), &t.slot->getDict()->findEntry(from->getKey(i))->value});
            }
        } else if (!t.from->isStream()) {
            t.from->copyTo(t.slot);
        }
    }
    return out;
}

EngineDocument *CDocUpdateEditor::OpenOtherDocument(const char *path, bool cache) {
    if (!usableDocument() || !path) return nullptr;
    if (cache) {
        auto it = openedDocuments.find(path);
        if (it != openedDocuments.end()) return it->second.get();
    }
    const std::string folder = GetTempFolder();
    const tavro::DynStringPtr temp = folder.empty() ? nullptr : tavro::MakeDynString(folder.c_str());
    auto doc = std::make_unique<EngineDocument>(DynString::fromCStr(path), nullptr, nullptr, temp.get());
    if (!doc->isOk()) return nullptr;
    if (!cache) return doc.release();
    EngineDocument *held = doc.get();
    openedDocuments[path] = std::move(doc);
    return held;
}
