// Compaction (reachability walk, page order, dropping unreached objects),
// object-stream packing, the cross-reference stream and the re-encoding of
// plain and embedded-file streams through temporary block streams.
#include <algorithm>
#include <climits>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "core/CachedBlockStream.h"
#include "core/DynStringPtr.h"
#include "core/EngineErrorCount.h"
#include "core/EngineFiles.h"
#include "core/Stream.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "writer/Encoders.h"
#include "writer/XBuffer.h"
#include "writer/XTavroWriter.h"

namespace {

// Objects per object stream.
constexpr size_t kObjectsPerStream = 100;
constexpr int kTempBlocks = 102;
constexpr int kTempBlockSize = 10240;
constexpr int kCopyBlock = 40960;
// Unfiltered streams up to this size stay as they are.
constexpr int kSmallPlainStream = 16;

// The reachability walk over the document graph, with an explicit work
// list so that the file cannot decide the depth of any recursion.
class ReachWalk {
public:
    ReachWalk(XRefTable *x, int32_t *counterA) : xref(x), counter(counterA) {}
    ~ReachWalk() {
        for (Frame &f : frames) f.held.clear();
    }

    void walk(const PDFValue &root) {
        visit(root, PDFValue());
        while (!frames.empty()) {
            const size_t top = frames.size() - 1;
            if (frames[top].next < frames[top].count) {
                Frame &f = frames[top];
                const int i = f.next++;
                if (f.dict) {
                    if (!f.dict->getKey(i)) continue;
                    visit(f.dict->getValueAt(i), PDFValue());
                } else {
                    visit(f.array->at(i), PDFValue());
                }
                continue;
            }
            frames[top].held.clear();
            frames.pop_back();
        }
    }

private:
    struct Frame {
        PDFValue held;  // a fetched value this walk owns, else none
        PDFDict *dict = nullptr;
        PDFArray *array = nullptr;
        int count = 0;
        int next = 0;
    };

    int32_t nextSequence() { return counter ? (*counter)++ : 0; }

    void pushDict(PDFDict *d, PDFValue held) {
        Frame f;
        f.held = held;
        f.dict = d;
        f.count = d->getLength();
        frames.push_back(f);
    }

    void keepOut(const PDFValue &v) {
        if (v.isRef()) {
            if (XRefEntry *e = xref->getEntry(v.getRefNum())) e->flags |= xrefKeepOutOfObjStm;
        } else if (v.isXPDObj()) {
            XPDObj *o = static_cast<XPDObj *>(v.getXPDObj());
            o->flags |= xpdKeepOutOfObjStm;
            if (XRefEntry *e = o->sourceEntry()) e->flags |= xrefKeepOutOfObjStm;
        }
    }

    // Marks a source entry reached; false when it was already, or is free.
    bool reachEntry(XRefEntry *e) {
        if (!e || (e->flags & (int32_t(xrefReached) | int32_t(xrefDeleted)))) return false;
        e->flags |= xrefReached;
        if (counter) e->writerGen = nextSequence();
        return true;
    }

    // held, when not none, is owned by the walk and v refers to it.
    void visit(const PDFValue &v, PDFValue held) {
        switch (v.getType()) {
            case pdfArray: {
                Frame f;
                f.held = held;
                f.array = v.getArray();
                f.count = f.array->getLength();
                frames.push_back(f);
                return;
            }
            case pdfDict: pushDict(v.getDict(), held); return;
            case pdfStream: {
                PDFDict *d = v.getStream()->getDict();
                if (!d) break;
                if (PDFDictEntry *length = d->findEntry("Length")) keepOut(length->value);
                pushDict(d, held);
                return;
            }
            case pdfRef: visitRef(v.getRefNum(), v.getRefGen()); break;
            case pdfXPDObj: visitObject(static_cast<XPDObj *>(v.getXPDObj())); break;
            default: break;
        }
        held.clear();
    }

    void visitRef(int32_t num, int32_t gen) {
        // A reference of another generation reads as null: it reaches
        // nothing, so the live object is still walked when met.
        XRefEntry *e = tavro::LiveEntryOf(xref, &num, &gen);
        if (!reachEntry(e)) return;
        PDFValue fetched;
        xref->fetch(num, gen, &fetched);
        if (fetched.isStream()) e->flags |= int32_t(xrefIsStream) | int32_t(xrefKeepOutOfObjStm);
        visit(fetched, fetched);
    }

    void visitObject(XPDObj *o) {
        if (o->state == xpdDeleted) return;
        XRefEntry *e = o->sourceEntry();
        if (o->state == xpdNew || !e) {
            if (o->flags & xpdSelected) return;
            o->flags |= xpdSelected;
            if (counter) o->outGen = nextSequence();
        } else if (!reachEntry(e)) {
            return;
        }
        PDFValue current;
        o->value.isNone() ? xref->fetch(o->srcNum, o->srcGen, &current) : o->value.copyTo(&current);
        if (current.isStream()) {
            o->flags |= xpdKeepOutOfObjStm;
            if (e) e->flags |= int32_t(xrefIsStream) | int32_t(xrefKeepOutOfObjStm);
        }
        visit(current, current);
    }

    XRefTable *xref;
    int32_t *counter;
    std::vector<Frame> frames;
};

// Marks an object as reached and kept out of object streams, without
// walking it (pages: their contents are walked in page order later).
void ReachPlain(XRefTable *xref, const PDFValue &v) {
    if (v.isRef()) {
        if (XRefEntry *e = xref->getEntry(v.getRefNum()))
            e->flags |= int32_t(xrefReached) | int32_t(xrefKeepOutOfObjStm);
    } else if (v.isXPDObj()) {
        XPDObj *o = static_cast<XPDObj *>(v.getXPDObj());
        o->flags |= xpdSelected | xpdKeepOutOfObjStm;
        if (XRefEntry *e = o->sourceEntry()) e->flags |= int32_t(xrefReached) | int32_t(xrefKeepOutOfObjStm);
    }
}

int32_t EncoderSinkWrite(void *context, const uint8_t *bytes, int32_t count) {
    return static_cast<CEncoder *>(context)->Put(bytes, count);
}

void EncoderSinkReset(void *context) {
    CEncoder *end = tavro::ChainEnd(static_cast<CEncoder *>(context));
    if (auto *sink = dynamic_cast<CBlockCacheWriter *>(end)) {
        sink->getStream()->setLength(0);
        sink->getStream()->seekTo(0);
    }
}

// Free rows written for a hole in the numbering; a longer hole is a gap
// between /Index runs.
constexpr int32_t kMaxHoleRows = 1024;

// The bytes needed for value (at least 1).
int ByteWidth(int64_t value) {
    int n = 1;
    while (n < 8 && (value >> (8 * n)) != 0) ++n;
    return n;
}

}  // namespace

// ---------------------------------------------------------------------------
// The walk

int XTavroWriter::PrepareCompaction() {
    XRefTable *x = xref();
    DocCatalog *catalog = document->getCatalog();
    int32_t counter = 1;
    ClearWriteState();
    const int pages = catalog ? catalog->getPageCount() : 0;
    for (int n = 1; n <= pages; ++n) {
        const ObjRef *ref = catalog->getPageRef(n);
        if (!ref) continue;
        tavro::ScopedValue page;
        x->makeRef(ref->num, ref->gen, &page);
        ReachPlain(x, page.get());
        if (XRefEntry *e = x->getEntry(ref->num)) e->flags |= int32_t(xrefReached) | int32_t(xrefKeepOutOfObjStm);
    }
    tavro::ScopedValue root;
    x->makeRef(x->getRootNum(), x->getRootGen(), &root);
    if (root->isReference()) {
        ReachWalk(x, &counter).walk(root.get());
        ReachPlain(x, root.get());
        tavro::ScopedValue catalogDict, metadata;
        root->resolve(x, &catalogDict);
        catalogDict->dictGetRaw("Metadata", &metadata);
        ReachPlain(x, metadata.get());
    }
    ReachWalk(x, &counter).walk(*x->getTrailerDict());
    for (auto &entry : trailerEntries) {
        // Objects named in the trailer (Info, Encrypt) stay plain; what
        // they refer to is kept too.
        ReachWalk(x, &counter).walk(entry.second);
        ReachPlain(x, entry.second);
    }
    for (int n = 1; n <= pages; ++n) {
        const ObjRef *ref = catalog->getPageRef(n);
        if (!ref) continue;
        tavro::ScopedValue page;
        x->fetch(ref->num, ref->gen, &page);
        ReachWalk(x, &counter).walk(page.get());
        tavro::ScopedValue held;
        x->makeRef(ref->num, ref->gen, &held);
        XRefEntry *e = x->getEntry(ref->num);
        if (held->isXPDObj() && (!e || static_cast<XPDObj *>(held->getXPDObj())->state == xpdNew)) {
            static_cast<XPDObj *>(held->getXPDObj())->outGen = counter++;
        } else if (e) {
            e->writerGen = counter++;
        }
    }
    for (XPDObj *o : objectPointers()) {
        XRefEntry *e = o->sourceEntry();
        if ((o->state == xpdUntouched || o->state == xpdChanged) && e) {
            o->offset = e->writerGen;
        } else if (o->state == xpdNew) {
            o->offset = (o->flags & xpdSelected) ? o->outGen : 0;
        } else {
            o->offset = INT64_MAX;
        }
    }
    SortObjects();
    for (XPDObj *o : objectPointers()) {
        if ((o->document && o->document != document) || (o->state != xpdUntouched && o->state != xpdChanged)) continue;
        XRefEntry *e = o->sourceEntry();
        if (e && !(e->flags & xrefReached)) {
            // Never reached: not written.
            o->SetValue(PDFValue());
            o->state = xpdDeleted;
            e->flags |= xrefDeleted;
        }
    }
    return xwOk;
}

// ---------------------------------------------------------------------------
// Temporary streams

std::unique_ptr<CachedBlockStream> XTavroWriter::NewTempStream(const char *prefix, PDFValue dict) {
    const std::string folder = GetTempFolder();
    const tavro::DynStringPtr path(folder.empty() ? nullptr : MakeTempFileName(folder.c_str(), prefix, this));
    return std::make_unique<CachedBlockStream>(nullptr, 0, path ? path->getCString() : nullptr, dict, 0, kTempBlocks,
                                               kTempBlockSize);
}

Stream *XTavroWriter::FinishTempStream(std::unique_ptr<CEncoder> chain) {
    std::unique_ptr<CachedBlockStream> stream = tavro::EndChainStream(std::move(chain));
    if (!stream || stream->getErrorCode() != 0) return nullptr;
    PDFDict *dict = stream->getDict();
    dict->set("Length", tavro::IntValue(stream->getLength()));
    stream->rewind();
    if (!dict->hasKey("Filter")) return stream.release();
    return Stream::buildFilterChain(std::move(stream), dict).release();
}

namespace {

// The value an object has now: held, or as the source holds it.
PDFValue CurrentValue(XPDObj *o) {
    PDFValue v;
    if (!o->value.isNone()) {
        o->value.copyTo(&v);
    } else if (XRefTable *x = o->getXRef()) {
        x->fetch(o->srcNum, o->srcGen, &v);
    }
    // An empty object ("2 0 obj endobj") reads as its closing keyword; in
    // an object stream that keyword would end the stream's parsing.
    if (v.isCmd()) {
        v.clear();
        v.initNull();
    }
    return v;
}

// A new dictionary with the entries of d except the keys named.
PDFValue CopyDictExcept(PDFDict *d, XRefTable *xref, std::initializer_list<const char *> dropped) {
    PDFValue copy;
    copy.initDict(xref);
    for (int i = 0; i < d->getLength(); ++i) {
        const char *key = d->getKey(i);
        if (!key || !*key) continue;
        bool drop = false;
        for (const char *k : dropped) drop = drop || std::strcmp(k, key) == 0;
        if (drop) continue;
        PDFValue v;
        d->getValueAt(i).copyTo(&v);
        copy.getDict()->set(key, v);
    }
    return copy;
}

void CopyAll(Stream *from, CEncoder *to, int blockSize) {
    std::vector<char> block(static_cast<size_t>(blockSize));
    from->rewind();
    for (int n; (n = from->readBlock(block.data(), blockSize)) > 0;)
        to->Put(reinterpret_cast<const uint8_t *>(block.data()), n);
    from->close();
}

}  // namespace

namespace {

// Whether a filter chain is only of general lossless filters with at least
// one that Flate does better (text encodings, LZW, run lengths): such data
// is decoded and Flate-compressed anew. Image codecs stay as they are.
// Whether a filter chain is Flate alone.
bool FlateOnly(const PDFValue &filter) {
    if (filter.isName()) return filter.isName("FlateDecode") || filter.isName("Fl");
    if (!filter.isArray() || filter.arrayGetLength() != 1) return false;
    tavro::ScopedValue f;
    filter.arrayGetResolved(0, &f);
    return FlateOnly(f.get());
}

bool WeakLosslessFilters(const PDFValue &filter) {
    static const char *const kWeak[] = {"ASCIIHexDecode", "AHx", "ASCII85Decode",   "A85",
                                        "LZWDecode",      "LZW", "RunLengthDecode", "RL"};
    auto weak = [](const PDFValue &name) {
        for (const char *k : kWeak)
            if (name.isName(k)) return true;
        return false;
    };
    auto general = [&](const PDFValue &name) { return weak(name) || name.isName("FlateDecode") || name.isName("Fl"); };
    if (filter.isName()) return weak(filter);
    if (!filter.isArray() || filter.arrayGetLength() == 0) return false;
    bool anyWeak = false;
    for (int i = 0; i < filter.arrayGetLength(); ++i) {
        tavro::ScopedValue f;
        filter.arrayGetResolved(i, &f);
        if (!general(f.get())) return false;
        anyWeak = anyWeak || weak(f.get());
    }
    return anyWeak;
}

}  // namespace

Stream *XTavroWriter::CompressPlainStream(XPDObj *obj) {
    tavro::ScopedValue v;
    v.get() = CurrentValue(obj);
    if (!v->isStream()) return nullptr;
    tavro::ScopedValue filter, length;
    v->getStream()->getDict()->getResolved("Filter", &filter);
    v->getStream()->getDict()->getResolved("Length", &length);
    PDFValue dictValue;
    Stream *s = v->getStream();
    s->getDict()->addRef();
    dictValue.initDictTake(s->getDict());
    const bool plain = compressPlainStreams != 0 && (filter->isNull() || filter->isNone());
    const bool weak = compressPlainStreams != 0 && !plain && WeakLosslessFilters(filter.get());
    // In a damaged file a Flate stream may break off (a file cut short):
    // it is written as what decodes of it, which is all any reader gets.
    const bool broken = !weak && xref()->isRebuilt() && FlateOnly(filter.get());
    const bool eligible = (broken || ((plain || weak) && length->isInt() && length->getInt() > kSmallPlainStream)) &&
                          !dictValue.dictHasType("Metadata");
    dictValue.clear();
    if (!eligible) return nullptr;
    std::unique_ptr<CEncoder> chain = OpenStreamEncoder(
        NewTempStream("_tmpplainstrm_", CopyDictExcept(s->getDict(), xref(), {"Length", "Filter", "DecodeParms"})),
        true);
    if (plain) {
        CopyAll(s->getUndecodedStream(), chain.get(), kCopyBlock);
        return FinishTempStream(std::move(chain));
    }
    // Data that does not decode cleanly is kept as the source has it (what
    // decodes of it is not all it holds), and a Flate stream that decodes
    // cleanly needs nothing done.
    const uint64_t errors = EngineErrorsOnThisThread();
    CopyAll(s, chain.get(), kCopyBlock);
    Stream *made = FinishTempStream(std::move(chain));
    if (made && (EngineErrorsOnThisThread() != errors) != broken) {
        delete made;
        return nullptr;
    }
    return made;
}

Stream *XTavroWriter::DecodeFlateStream(XPDObj *obj) {
    tavro::ScopedValue v;
    v.get() = CurrentValue(obj);
    if (!v->isStream()) return nullptr;
    PDFDict *d = v->getStream()->getDict();
    tavro::ScopedValue filter, subtype;
    d->getResolved("Filter", &filter);
    d->getResolved("Subtype", &subtype);
    if (!filter->isName("FlateDecode") || subtype->isName("Image")) return nullptr;
    std::unique_ptr<CEncoder> chain = OpenStreamEncoder(
        NewTempStream("_tmpplainstrm_", CopyDictExcept(d, xref(), {"Filter", "Length", "DecodeParms"})), false);
    CopyAll(v->getStream(), chain.get(), kCopyBlock);
    return FinishTempStream(std::move(chain));
}

int XTavroWriter::WriteObjectFromTempStream(XPDObj *obj, XBuffer *out, int mode) {
    Stream *s = nullptr;
    if (mode < 0) {
        s = DecodeFlateStream(obj);
    } else if (mode > 0) {
        XRefEntry *e = obj->sourceEntry();
        XRefTable *x = xref();
        // Compaction's walk marked the streams; a plain rewrite has not
        // walked, so each object is looked at.
        const bool walked = compact || (useXRefStream && useObjectStreams);
        if (e && (!walked || (e->flags & xrefIsStream)) && !x->isEncrypted()) s = CompressPlainStream(obj);
    }
    if (!s) return 0;
    PDFValue v;
    v.initStream(s);
    out->Printf("%d %d obj\n", obj->outNum, obj->outGen);
    obj->WriteValue(out, v, false);
    out->PutString("endobj\n");
    v.clear();
    return 1;
}

void XTavroWriter::MarkEmbeddedFileStreams() {
    XRefTable *x = xref();
    DocCatalog *catalog = document->getCatalog();
    std::unordered_set<int32_t> seen;
    for (int n = 1; catalog && n <= catalog->getPageCount(); ++n) {
        const ObjRef *ref = catalog->getPageRef(n);
        if (!ref) continue;
        tavro::ScopedValue page, annots;
        x->fetch(ref->num, ref->gen, &page);
        page->dictGetResolved("Annots", &annots);
        for (int i = 0; annots->isArray() && i < annots->arrayGetLength(); ++i) {
            tavro::ScopedValue annot, subtype, fs, spec, ef, file;
            annots->arrayGetResolved(i, &annot);
            annot->dictGetResolved("Subtype", &subtype);
            if (!subtype->isName("FileAttachment")) continue;
            annot->dictGetRaw("FS", &fs);
            if (!fs->isReference() || !seen.insert(fs->getRefNum()).second) continue;
            fs->resolve(x, &spec);
            spec->dictGetResolved("EF", &ef);
            ef->dictGetRaw("F", &file);
            XPDObj *target = file->isXPDObj() ? static_cast<XPDObj *>(file->getXPDObj())
                             : file->isRef()  ? FindObjectByRef(file.get())
                                              : nullptr;
            if (target) target->flags |= xpdWriteDecoded;
        }
    }
}

// ---------------------------------------------------------------------------
// Object streams

XPDObj *XTavroWriter::WriteObjectStream(std::vector<XPDObj *> &pending) {
    PDFValue emptyDict;
    emptyDict.initDict(xref());
    std::unique_ptr<CEncoder> bodyChain = OpenStreamEncoder(NewTempStream("_tmpobjstrm_", emptyDict), false);
    XBuffer bodyBuffer;
    bodyBuffer.InitCallback(XBufferSink{EncoderSinkWrite, EncoderSinkReset, bodyChain.get()});
    XBuffer header;
    header.InitMemory(1000, XBuffer::kDefaultGrowStep);
    const int32_t streamNum = highest + 1;
    for (size_t k = 0; k < pending.size(); ++k) {
        XPDObj *o = pending[k];
        header.Printf("%d %lld ", o->outNum, static_cast<long long>(bodyBuffer.getLength()));
        PDFValue v = CurrentValue(o);
        o->WriteValue(&bodyBuffer, v, false);
        if (!v.isString() && !v.isArray() && !v.isDict()) bodyBuffer.PutData(" ", 1);
        v.clear();
        o->flags |= xpdInObjStm;
        o->offset = streamNum;
        o->outGen = int32_t(k);
        if (XRefEntry *e = o->sourceEntry()) e->flags |= xrefInObjStm;
    }
    bodyBuffer.Close();
    std::unique_ptr<Stream> bodyStream(FinishTempStream(std::move(bodyChain)));

    PDFValue dict;
    dict.initDict(xref());
    std::unique_ptr<CEncoder> chain = OpenStreamEncoder(NewTempStream("_tmpobjstrm_", dict), true);
    chain->Put(header.getData(), header.getLength());
    if (bodyStream) CopyAll(bodyStream.get(), chain.get(), kTempBlockSize);
    const bool haveBody = bodyStream != nullptr;
    bodyStream.reset();
    PDFDict *d = tavro::ChainStream(chain.get())->getDict();
    d->set("Type", tavro::NameValue("ObjStm"));
    d->set("N", tavro::IntValue(int32_t(pending.size())));
    d->set("First", tavro::IntValue(header.getLength()));
    std::unique_ptr<Stream> s(FinishTempStream(std::move(chain)));
    if (!s || !haveBody) {
        // Without the stream its members are written as plain objects.
        for (XPDObj *o : pending) {
            o->flags &= ~uint32_t(xpdInObjStm);
            o->outGen = 0;
        }
        return nullptr;
    }
    auto made = std::make_unique<XPDObj>();
    XPDObj *obj = made.get();
    obj->outNum = ++highest;
    obj->outGen = 0;
    obj->flags = xpdIsObjStm;
    PDFValue v;
    v.initStream(s.release());
    obj->SetValue(v);
    objects.push_back(std::move(made));
    return obj;
}

int XTavroWriter::WriteObjectsPacked() {
    DocCatalog *catalog = document->getCatalog();
    const int pages = catalog ? catalog->getPageCount() : 0;
    int expected = 1;
    const ObjRef *pageRef = pages > 0 ? catalog->getPageRef(1) : nullptr;
    std::vector<XPDObj *> pending;
    const int32_t count = int32_t(objects.size());
    auto flush = [&]() {
        if (pending.empty()) return;
        XPDObj *stream = WriteObjectStream(pending);
        if (stream) {
            stream->offset = output->getLength();
            stream->Write(output.get());
            stream->SetValue(PDFValue());
        } else {
            for (XPDObj *o : pending) WriteOneObject(o);
        }
        pending.clear();
    };
    for (int32_t i = 0; i < count; ++i) {
        if (progressStop(i, count)) return xwStopped;
        XPDObj *o = objects[size_t(i)].get();
        if (!o->isLive() || (o->flags & xpdIsObjStm)) continue;
        const bool ours = !o->document || o->document == document;
        bool due = false;
        bool appended = false;
        if (pageRef && o->document == document && o->srcNum == pageRef->num) {
            ++expected;
            pageRef = expected <= pages ? catalog->getPageRef(expected) : nullptr;
            due = true;
        } else if (ours && o->document &&
                   (o->state == xpdUntouched || (o->state == xpdChanged && !o->value.isNone()))) {
            XRefEntry *e = o->sourceEntry();
            if (e && !(e->flags & xrefKeepOutOfObjStm) && !(o->flags & xpdKeepOutOfObjStm)) {
                pending.push_back(o);
                appended = true;
            }
        }
        if (pending.size() >= kObjectsPerStream || due) flush();
        if (!appended) WriteOneObject(o);
        if (output->getStatus() != 0) return output->getStatus();
    }
    flush();
    if (output->getStatus() != 0) return output->getStatus();
    if (progressStop(count, count)) return xwStopped;
    return xwOk;
}

// ---------------------------------------------------------------------------
// The cross-reference stream

int XTavroWriter::WriteXRefStream(int64_t xrefStart) {
    std::vector<XPDObj *> live;
    for (XPDObj *o : objectPointers()) {
        if (o->isLive() && o->outNum > 0) live.push_back(o);
    }
    std::stable_sort(live.begin(), live.end(), [](const XPDObj *a, const XPDObj *b) { return a->outNum < b->outNum; });
    std::vector<XRefRow> rows;
    int32_t expectedNum = 1;
    for (const XPDObj *o : live) {
        if (o->outNum < expectedNum) continue;  // a number given twice keeps its first object
        // A short hole is listed as free rows; a long one (object numbers
        // far apart) is left out of /Index, so the rows follow the objects.
        if (o->outNum - expectedNum > kMaxHoleRows) expectedNum = o->outNum;
        for (; expectedNum < o->outNum; ++expectedNum) rows.push_back({expectedNum, 0, 0, 1});
        rows.push_back({o->outNum, (o->flags & xpdInObjStm) ? 2 : 1, o->offset, uint32_t(o->outGen)});
        ++expectedNum;
    }
    const int result = WriteXRefStreamRows(std::move(rows), xrefStart, 0, 0);
    // The object streams made for this save are gone with it.
    std::erase_if(objects, [](const std::unique_ptr<XPDObj> &o) { return (o->flags & xpdIsObjStm) != 0; });
    return result;
}

int XTavroWriter::WriteXRefStreamRows(std::vector<XRefRow> rows, int64_t xrefStart, int64_t base, int64_t prev) {
    // No number is left for the stream itself.
    if (highest == INT32_MAX) return xwBadDocument;
    const int32_t selfNum = ++highest;
    for (const XRefRow &r : rows) {
        if (r.num >= selfNum) return xwBadDocument;
    }
    rows.push_back({selfNum, 1, base + xrefStart, 0});
    output->Printf("%d 0 obj\n", selfNum);
    output->Printf("<</Size %lld", static_cast<long long>(TrailerSize()));
    if (prev > 0) output->Printf("/Prev %lld", static_cast<long long>(prev));
    {
        // Strings of the cross-reference stream's dictionary are never enciphered.
        auto saved = output->stringHook;
        output->stringHook = nullptr;
        WriteTrailerEntries();
        output->stringHook = saved;
    }
    // Field widths from the largest value of each column.
    int64_t maxField2 = 0;
    int64_t maxField3 = 1;
    for (const XRefRow &r : rows) {
        maxField2 = std::max(maxField2, r.field2);
        maxField3 = std::max(maxField3, r.field3);
    }
    const int w2 = ByteWidth(maxField2);
    const int w3 = ByteWidth(maxField3);
    const int rowLength = 1 + w2 + w3;

    XBuffer data;
    data.InitMemory(1024, XBuffer::kDefaultGrowStep);
    CFlateEncoder flate(std::make_unique<CXBufferWriter>(&data), 9);
    flate.Begin();
    const size_t rowBytes = static_cast<size_t>(rowLength);
    std::vector<uint8_t> previous(rowBytes, 0), row(rowBytes), filtered(rowBytes + 1);
    std::string indexArray;
    size_t runStart = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const XRefRow &r = rows[i];
        row[0] = uint8_t(r.type);
        for (int b = 0; b < w2; ++b) row[size_t(1 + b)] = uint8_t(r.field2 >> (8 * (w2 - 1 - b)));
        for (int b = 0; b < w3; ++b) row[size_t(1 + w2 + b)] = uint8_t(r.field3 >> (8 * (w3 - 1 - b)));
        // PNG Up predictor.
        filtered[0] = 2;
        for (int c = 0; c < rowLength; ++c) filtered[size_t(c + 1)] = uint8_t(row[size_t(c)] - previous[size_t(c)]);
        flate.Put(filtered.data(), rowLength + 1);
        previous = row;
        if (i + 1 == rows.size() || rows[i + 1].num != r.num + 1) {
            if (!indexArray.empty()) indexArray += ' ';
            indexArray += std::to_string(rows[runStart].num) + " " + std::to_string(i - runStart + 1);
            runStart = i + 1;
        }
    }
    flate.End();

    output->Printf("/W[1 %d %d]/Index[%s]/DecodeParms<</Columns %d/Predictor 12>>/Filter/FlateDecode/Length %lld"
                   "/Type/XRef>>\nstream\r\n",
                   w2, w3, indexArray.c_str(), rowLength, static_cast<long long>(data.getLength()));
    output->PutData(data.getData(), data.getLength());
    output->PutString("\r\nendstream\nendobj\n");
    output->Printf("startxref\n%lld\n%%%%EOF\n", static_cast<long long>(base + xrefStart));
    return output->getStatus();
}
