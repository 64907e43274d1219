// Document-level data kept through the editor: the Info dictionary, the
// XMP packet, application data under PieceInfo, thumbnails and metadata
// streams.
#include <cstring>
#include <vector>

#include "core/CachedBlockStream.h"
#include "core/DynString.h"
#include "core/IntHash.h"
#include "core/Stream.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"
#include "writer/update/EditorPages.h"
#include "writer/update/XmpPacket.h"

using tavro::ScopedValue;

namespace {

// The current value of an object a reference or writer object names.
PDFValue Resolved(const PDFValue &v, XRefTable *x) {
    PDFValue out;
    v.resolve(x, &out);
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Info

XPDObj *CDocUpdateEditor::InfoObject() {
    XPDObj *info = writer->GetInfoDict();
    if (info && info->state == xpdUntouched && info->document == document && info->srcGen >= 0) {
        // Made editable with the entries it has.
        info = writer->EditObject(info->srcNum, info->srcGen);
    }
    if (!info) {
        PDFValue *trailer = xref()->getTrailerDict();
        ScopedValue raw;
        if (trailer->isDict()) trailer->dictGetRaw("Info", &raw);
        if (raw->isReference()) info = writer->GetObject(raw.get());
        if (!info) {
            ScopedValue current;
            current.get() = Resolved(raw.get(), xref());
            info = writer->NewObject();
            if (current->isDict()) {
                info->SetValue(current.release());
            } else {
                info->SetValue(NewDict());
            }
            PDFValue ref;
            writer->SetTrailerEntry("Info", *ref.initXPDObj(info));
            if (trailer->isDict()) trailer->getDict()->set("Info", *ref.initXPDObj(info));
        }
    }
    return info && info->value.isDict() ? info : nullptr;
}

int CDocUpdateEditor::SetInfoEntry(const char *key, const DynString *value) {
    if (!usableDocument() || !key || !value) return 0;
    XPDObj *info = InfoObject();
    if (!info) return 0;
    PDFValue s;
    info->value.getDict()->set(key, *s.initString(DynString::copy(value)));
    return 1;
}

// ---------------------------------------------------------------------------
// The XMP packet

int CDocUpdateEditor::UpdateXmpMetadata(const DynString *packet) {
    if (!usableDocument()) return 0;
    tavro::XmpIds ids = tavro::XmpIdsFromPacket(packet);
    if (ids.document.empty()) ids = tavro::XmpIdsFromFileIds(writer->getFileId1(), writer->getFileId2());
    XPDObj *held = writer->GetInfoDict();
    ScopedValue info;
    if (held) {
        held->value.copyTo(&info);
    } else if (xref()->getTrailerDict()->isDict()) {
        xref()->getTrailerDict()->dictGetResolved("Info", &info);
    }
    if (!info->isDict()) return 0;
    ScopedValue catalog;
    catalog.get() = FetchCatalog();
    if (!catalog->isDict()) return 0;
    const std::string text = tavro::BuildXmpPacket(info->getDict(), ids);

    ScopedValue raw;
    catalog->dictGetRaw("Metadata", &raw);
    // A packet written before in this attachment is replaced, not doubled.
    XPDObj *target = raw->isReference() ? writer->GetObject(raw.get()) : nullptr;
    if (!target) {
        target = writer->NewObject();
        const ObjRef root = xref()->getRoot();
        XPDObj *cat = writer->EditObject(root.num, root.gen);
        if (!cat || !cat->value.isDict()) return 0;
        PDFValue ref;
        cat->value.getDict()->set("Metadata", *ref.initXPDObj(target));
    }
    PDFValue dict = NewDict();
    dict.getDict()->set("Subtype", tavro::NameValue("XML"));
    dict.getDict()->set("Type", tavro::NameValue("Metadata"));
    std::unique_ptr<CachedBlockStream> stream = CachedBlockStream::fromSharedCache(GetBlockCache(), dict);
    stream->write(text.data(), int(text.size()));
    stream->getDict()->set("Length", tavro::IntValue(stream->getLength()));
    stream->rewind();
    PDFValue value;
    target->SetValue(*value.initStream(std::move(stream)));
    document->getCatalog()->reloadMetadata();
    return 1;
}

// ---------------------------------------------------------------------------
// Thumbnails and metadata streams

int CDocUpdateEditor::RemoveThumbnails() {
    if (!usableDocument()) return 0;
    int removed = 0;
    for (int n = 1; n <= document->getPageCount(); ++n) {
        if (!tavro::LoadedPage(document, n)) continue;
        const ObjRef *ref = document->getCatalog()->getPageRef(n);
        ScopedValue page, thumb;
        xref()->fetch(ref->num, ref->gen, &page);
        if (!page->isDict()) continue;
        page->dictGetRaw("Thumb", &thumb);
        if (!thumb->isReference()) continue;  // a direct thumbnail stays
        XPDObj *obj = writer->EditObject(ref->num, ref->gen);
        if (!obj || !obj->value.isDict()) continue;
        obj->value.getDict()->remove("Thumb");
        writer->DeleteObject(thumb.get());
        ++removed;
    }
    return removed;
}

namespace {

struct MetadataSweep {
    XTavroIncrementalWriter *writer;
    XRefTable *xref;
    IntHash *visited;
    IntHash *deleted;

    // Deletes a metadata object once, however many holders it has.
    void deleteOnce(const PDFValue &metadata) {
        const int32_t num = metadata.getRefNum();
        if (deleted->lookup(num)) return;
        deleted->add(num, reinterpret_cast<void *>(1));
        writer->DeleteObject(metadata);
    }
};

}  // namespace

void RemoveResourceMetadata(XTavroIncrementalWriter *writer, XRefTable *xref, IntHash *visited, IntHash *deleted,
                            const PDFValue &object, bool keepOwnMetadata) {
    MetadataSweep sweep{writer, xref, visited, deleted};
    struct Item {
        PDFValue ref;
        bool keep;
    };
    // A work list: resources reach forms inside forms as deep as the file.
    std::vector<Item> work{{object, keepOwnMetadata}};
    while (!work.empty()) {
        const Item item = work.back();
        work.pop_back();
        const int32_t num = item.ref.getRefNum();
        if (visited->lookup(num)) continue;
        ScopedValue value;
        value.get() = Resolved(item.ref, xref);
        PDFDict *dict = value->isDict()     ? value->getDict()
                        : value->isStream() ? value->getStream()->getDict()
                                            : nullptr;
        if (!dict) continue;
        visited->add(num, reinterpret_cast<void *>(1));
        XPDObj *edited = nullptr;
        ScopedValue own;
        dict->getRaw("Metadata", &own);
        if (!item.keep && own->isReference()) {
            edited = writer->GetObject(item.ref);
            if (edited && edited->value.isDict()) edited->value.getDict()->remove("Metadata");
            if (edited && edited->value.isStream()) edited->value.getStream()->getDict()->remove("Metadata");
            sweep.deleteOnce(own.get());
        }
        ScopedValue subtype;
        dict->getResolved("Subtype", &subtype);
        if (subtype->isName("Image")) {
            for (const char *key : {"Mask", "SMask"}) {
                ScopedValue raw, resolved;
                dict->getRaw(key, &raw);
                if (!raw->isReference()) continue;
                resolved.get() = Resolved(raw.get(), xref);
                if (resolved->isStream()) work.push_back({raw.get(), false});
            }
            continue;
        }
        ScopedValue resources, xobjects, states, properties;
        dict->getResolved("Resources", &resources);
        if (!resources->isDict()) continue;
        resources->dictGetResolved("XObject", &xobjects);
        for (int i = 0; xobjects->isDict() && i < xobjects->getDict()->getLength(); ++i) {
            const PDFValue &entry = xobjects->getDict()->getValueAt(i);
            if (entry.isReference()) work.push_back({entry, false});
        }
        resources->dictGetResolved("ExtGState", &states);
        for (int i = 0; states->isDict() && i < states->getDict()->getLength(); ++i) {
            ScopedValue state, mask, group;
            states->dictGetResolvedAt(i, &state);
            if (!state->isDict()) continue;
            state->dictGetResolved("SMask", &mask);
            if (!mask->isDict()) continue;
            mask->dictGetRaw("G", &group);
            if (group->isReference()) work.push_back({group.get(), false});
        }
        resources->dictGetResolved("Properties", &properties);
        bool changed = false;
        for (int i = 0; properties->isDict() && i < properties->getDict()->getLength(); ++i) {
            ScopedValue property, metadata;
            properties->dictGetResolvedAt(i, &property);
            if (!property->isDict()) continue;
            property->dictGetRaw("Metadata", &metadata);
            if (!metadata->isReference()) continue;
            sweep.deleteOnce(metadata.get());
            property->getDict()->remove("Metadata");
            const char *key = properties->getDict()->getKey(i);
            properties->getDict()->set(key, property.release());
            changed = true;
        }
        if (!changed) continue;
        resources->getDict()->set("Properties", properties.release());
        if (!edited) edited = writer->GetObject(item.ref);
        PDFDict *target = !edited                    ? nullptr
                          : edited->value.isDict()   ? edited->value.getDict()
                          : edited->value.isStream() ? edited->value.getStream()->getDict()
                                                     : nullptr;
        if (target) target->set("Resources", resources.release());
    }
}

int CDocUpdateEditor::RemoveMetadataStreams() {
    if (!usableDocument()) return 0;
    IntHash visited, deleted;
    for (int n = 1; n <= document->getPageCount(); ++n) {
        DocPage *page = tavro::LoadedPage(document, n);
        if (!page) continue;
        const ObjRef *ref = document->getCatalog()->getPageRef(n);
        ScopedValue dict, metadata;
        xref()->fetch(ref->num, ref->gen, &dict);
        if (!dict->isDict()) continue;
        dict->dictGetRaw("Metadata", &metadata);
        if (!metadata->isNone() && !metadata->isNull()) {
            if (XPDObj *obj = writer->EditObject(ref->num, ref->gen); obj && obj->value.isDict())
                obj->value.getDict()->remove("Metadata");
            if (metadata->isReference() && !deleted.lookup(metadata->getRefNum())) {
                deleted.add(metadata->getRefNum(), reinterpret_cast<void *>(1));
                writer->DeleteObject(metadata.get());
            }
            page->setMetadata(nullptr);
        }
        PDFValue pageRef;
        pageRef.initRef(ref->num, ref->gen);
        RemoveResourceMetadata(writer, xref(), &visited, &deleted, pageRef, true);
    }
    return deleted.getLength();
}

// ---------------------------------------------------------------------------
// PieceInfo

PDFValue *CDocUpdateEditor::GetPlayerSetting(const char *key, PDFValue *out) {
    out->initNull();
    if (!document || !document->isOk() || !key) return out;
    ScopedValue catalog, piece, player, settings;
    catalog.get() = FetchCatalog();
    if (!catalog->isDict()) return out;
    catalog->dictGetResolved("PieceInfo", &piece);
    if (!piece->isDict()) return out;
    piece->dictGetResolved("TavroPlayer", &player);
    if (!player->isDict()) return out;
    player->dictGetResolved("Private", &settings);
    if (!settings->isDict()) return out;
    ScopedValue value;
    settings->dictGetResolved(key, &value);
    if (!value->isNone()) *out = value.release();
    return out;
}

namespace {

// The object PieceInfo lives in: page p or, for 0, the catalog.
bool PieceInfoOwner(EngineDocument *doc, int page, ObjRef *out) {
    if (page == 0) {
        *out = doc->getXRef()->getRoot();
        return true;
    }
    if (!tavro::LoadedPage(doc, page)) return false;
    *out = *doc->getCatalog()->getPageRef(page);
    return true;
}

}  // namespace

XPDObj *CDocUpdateEditor::GetPieceInfoDict(int page, const char *name) {
    if (!usableDocument()) return nullptr;
    ObjRef owner;
    if (!PieceInfoOwner(document, page, &owner)) return nullptr;
    ScopedValue ownerValue, raw, piece;
    xref()->fetch(owner.num, owner.gen, &ownerValue);
    if (!ownerValue->isDict()) return nullptr;
    ownerValue->dictGetRaw("PieceInfo", &raw);
    if (name) {
        piece.get() = Resolved(raw.get(), xref());
        ScopedValue entry;
        if (piece->isDict()) piece->dictGetRaw(name, &entry);
        if (entry->isReference()) {
            if (XPDObj *app = writer->GetObject(entry.get())) return app;
        }
    }
    XPDObj *pieceObject = raw->isReference() ? writer->GetObject(raw.get()) : nullptr;
    if (!pieceObject) {
        ScopedValue current;
        current.get() = Resolved(raw.get(), xref());
        pieceObject = writer->NewObject();
        pieceObject->SetValue(current->isDict() ? current.release() : NewDict());
        XPDObj *ownerObject = writer->EditObject(owner.num, owner.gen);
        if (!ownerObject || !ownerObject->value.isDict()) return nullptr;
        PDFValue ref;
        ownerObject->value.getDict()->set("PieceInfo", *ref.initXPDObj(pieceObject));
    }
    if (!name || !pieceObject->value.isDict()) return pieceObject;
    ScopedValue current;
    pieceObject->value.dictGetResolved(name, &current);
    XPDObj *app = writer->NewObject();
    app->SetValue(current->isDict() ? current.release() : NewDict());
    PDFValue ref;
    pieceObject->value.getDict()->set(name, *ref.initXPDObj(app));
    return app;
}

int CDocUpdateEditor::RemovePieceInfo(int page, const char *name) {
    if (!usableDocument() || page < 0 || page > document->getPageCount()) return 0;
    ObjRef owner;
    if (!PieceInfoOwner(document, page, &owner)) return 0;
    ScopedValue ownerValue, piece;
    xref()->fetch(owner.num, owner.gen, &ownerValue);
    if (!ownerValue->isDict()) return 0;
    ownerValue->dictGetResolved("PieceInfo", &piece);
    if (!piece->isDict()) return 0;
    bool wholePiece = !name;
    if (name) {
        ScopedValue entry;
        piece->dictGetResolved(name, &entry);
        if (!entry->isDict()) return 0;
        if (piece->getDict()->getLength() == 1) {
            wholePiece = true;
        } else if (XPDObj *pieceObject = GetPieceInfoDict(page, nullptr); pieceObject && pieceObject->value.isDict()) {
            pieceObject->value.getDict()->remove(name);
        }
    }
    if (wholePiece) {
        XPDObj *ownerObject = writer->EditObject(owner.num, owner.gen);
        if (!ownerObject || !ownerObject->value.isDict()) return 0;
        ScopedValue raw;
        ownerObject->value.dictGetRaw("PieceInfo", &raw);
        if (raw->isReference()) writer->DeleteObject(raw.get());
        ownerObject->value.getDict()->remove("PieceInfo");
    }
    if (page > 0) {
        // The page keeps its own PieceInfo as the file now holds it.
        PageProperties *props = document->getPage(page)->getProperties();
        ScopedValue fresh;
        xref()->fetch(owner.num, owner.gen, &fresh);
        props->pieceInfo.clear();
        if (fresh->isDict()) fresh->dictGetResolved("PieceInfo", &props->pieceInfo);
        if (props->pieceInfo.isNone()) props->pieceInfo.initNull();
    }
    return 1;
}
