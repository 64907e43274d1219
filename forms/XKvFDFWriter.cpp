#include "forms/XKvFDFWriter.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/DynStringPtr.h"
#include "core/MemStream.h"
#include "core/TextString.h"
#include "core/XRefTable.h"
#include "document/FdfFile.h"
#include "forms/FormText.h"
#include "services/crypto/CryptoUtil.h"
#include "writer/XBuffer.h"

using tavro::ScopedValue;

namespace {

const char kTemplate[] =
    "%FDF-1.4\n%\xE2\xE3\xCF\xD3\r\n1 0 obj\n<</FDF<<>>/Type/Catalog>>\nendobj\ntrailer\n<</Root 1 0 R>>\n%%EOF\n";
static_assert(sizeof(kTemplate) - 1 == XKvFDFWriter::kTemplateLength);

// Field names nest no deeper than this many dots.
constexpr int kMaxNameDepth = 256;

PDFValue TextValue(const std::u16string &text) {
    PDFValue v;
    v.initString(MakePDFTextString(text.c_str(), nullptr));
    return v;
}

}  // namespace

void XPDObjFDFCatalog::Write(XBuffer *buffer) {
    if (!value.isDict()) {
        XPDObj::Write(buffer);
        return;
    }
    buffer->Printf("%d %d obj\n<<", outNum, outGen);
    PDFDict *dict = value.getDict();
    for (int i = 0; i < dict->getLength(); ++i) {
        const char *key = dict->getKey(i);
        if (!key || !*key) continue;
        if (strcmp(key, "FDF") != 0) {
            WriteDictEntry(buffer, dict, i);
            continue;
        }
        WriteName(buffer, "FDF");
        ScopedValue fdf;
        dict->getValueAt(i).resolve(getXRef(), &fdf);
        if (!fdf->isDict()) {
            WriteValue(buffer, fdf.get(), true);
            continue;
        }
        buffer->PutString("<<");
        for (int j = 0; j < fdf->getDict()->getLength(); ++j) {
            const char *k = fdf->getDict()->getKey(j);
            if (k && strcmp(k, "ID") != 0) WriteDictEntry(buffer, fdf->getDict(), j);
        }
        if (!originalId.empty() && !modifiedId.empty()) {
            buffer->PutString("/ID[<");
            buffer->PutString(originalId.c_str());
            buffer->PutString("><");
            buffer->PutString(modifiedId.c_str());
            buffer->PutString(">]");
        }
        buffer->PutString(">>");
    }
    buffer->PutString(">>\nendobj\n");
}

XKvFDFWriter::XKvFDFWriter(const char *folder) : fdfTempFolder(folder ? folder : "") { BuildFromTemplate(); }

XKvFDFWriter::~XKvFDFWriter() { ResetFdf(); }

void XKvFDFWriter::ResetFdf() {
    Reset();
    catalog = nullptr;
    parsed.reset();
    originalId.clear();
    modifiedId.clear();
    haveOriginal = haveModified = false;
}

bool XKvFDFWriter::isOk() const { return parsed && parsed->isOk(); }

int XKvFDFWriter::BuildFromTemplate() {
    char *bytes = static_cast<char *>(malloc(kTemplateLength));
    memcpy(bytes, kTemplate, kTemplateLength);
    const tavro::DynStringPtr folder = fdfTempFolder.empty() ? nullptr : tavro::MakeDynString(fdfTempFolder.c_str());
    // The file takes over the stream.
    auto fdf = std::make_unique<FdfFile>(std::make_unique<MemStream>(bytes, 0, kTemplateLength, PDFValue(), true),
                                         folder.get());
    return AttachFdfDocument(std::move(fdf));
}

int XKvFDFWriter::AttachFdfDocument(std::unique_ptr<FdfFile> fdf) {
    ResetFdf();
    parsed = std::move(fdf);
    if (!parsed) return xwNoDocument;
    if (!parsed->isOk()) return xwBadDocument;
    return CollectObjects();
}

std::unique_ptr<FdfFile> XKvFDFWriter::DetachFdfDocument() { return std::move(parsed); }

int XKvFDFWriter::CollectObjects() {
    fdfVersion = parsed->getVersion();
    XRefTable *xref = parsed->getXRef();
    // The entries that exist, in order: never every number up to the
    // highest, which a damaged file may put near the top of the range.
    takenNumbers.clear();
    for (int32_t n : xref->entryNumbers()) {
        const XRefEntry *e = xref->getEntry(n);
        if (n < 1 || !e || e->type == xrefFree) continue;
        std::unique_ptr<XPDObj> obj;
        if (n == xref->getRootNum()) {
            auto root = std::make_unique<XPDObjFDFCatalog>();
            catalog = root.get();
            obj = std::move(root);
        } else {
            obj = std::make_unique<XPDObj>();
        }
        obj->srcNum = n;
        obj->srcGen = 0;
        obj->state = xpdNew;
        ScopedValue v;
        xref->fetch(n, 0, &v);
        obj->SetValue(v.release());
        addObject(std::move(obj));
        takenNumbers.push_back(n);
    }
    objectCount = int32_t(objects.size());
    // New objects follow the highest number; from the bottom of the range
    // when that is the last number there is.
    const int32_t highestTaken = takenNumbers.empty() ? 0 : takenNumbers.back();
    nextFdfNumber = highestTaken < INT32_MAX ? highestTaken + 1 : 1;
    return 0;
}

XPDObj *XKvFDFWriter::NewObject() {
    while (nextFdfNumber < INT32_MAX && std::binary_search(takenNumbers.begin(), takenNumbers.end(), nextFdfNumber))
        ++nextFdfNumber;
    auto obj = std::make_unique<XPDObj>();
    obj->srcNum = nextFdfNumber < INT32_MAX ? nextFdfNumber++ : nextFdfNumber;
    obj->srcGen = -1;
    obj->state = xpdNew;
    return addObject(std::move(obj));
}

// Objects keep their numbers: references in the parsed values are written
// as the file has them.
int XKvFDFWriter::NumberObjects() {
    for (XPDObj *o : objectPointers()) {
        o->outNum = o->srcNum;
        o->outGen = 0;
    }
    objectCount = int32_t(objects.size());
    return 0;
}

PDFDict *XKvFDFWriter::GetFdfDict() {
    if (!catalog || !catalog->value.isDict()) return nullptr;
    ScopedValue fdf;
    catalog->value.dictGetResolved("FDF", &fdf);
    if (fdf->isDict()) {
        // The catalog holds the dictionary directly: hand out that one.
        ScopedValue raw;
        catalog->value.dictGetRaw("FDF", &raw);
        if (raw->isDict()) return raw->getDict();
    }
    PDFValue fresh;
    fresh.initDict(parsed->getXRef());
    PDFDict *d = fresh.getDict();
    catalog->value.getDict()->set("FDF", fresh);
    return d;
}

void XKvFDFWriter::SetFileName(const char16_t *name) {
    if (PDFDict *fdf = GetFdfDict()) fdf->set("F", TextValue(name ? name : u""));
}

PDFDict *XKvFDFWriter::FindOrAddFieldNode(PDFValue *array, std::u16string name, int depth) {
    const size_t dot = name.find(u'.');
    const std::u16string partial = dot == std::u16string::npos ? name : name.substr(0, dot);
    const std::u16string rest = dot == std::u16string::npos ? u"" : name.substr(dot + 1);
    XRefTable *xref = parsed->getXRef();
    for (int i = 0; i < array->arrayGetLength(); ++i) {
        ScopedValue node, t;
        array->arrayGetRaw(i, &node);
        if (!node->isDict()) continue;
        node->dictGetRaw("T", &t);
        if (!t->isString() || tavro::TextStringToU16(t->getString()) != partial) continue;
        if (rest.empty() || depth >= kMaxNameDepth) return node->getDict();
        ScopedValue kids;
        node->dictGetRaw("Kids", &kids);
        if (!kids->isArray()) {
            kids.get().clear();
            kids->initArray(xref);
            PDFValue shared;
            kids->copyTo(&shared);
            node->getDict()->set("Kids", shared);
        }
        return FindOrAddFieldNode(&kids.get(), rest, depth + 1);
    }
    PDFValue created;
    created.initDict(xref);
    PDFDict *result = created.getDict();
    created.getDict()->set("T", TextValue(partial));
    if (!rest.empty() && depth < kMaxNameDepth) {
        PDFValue kids;
        kids.initArray(xref);
        PDFValue shared;
        kids.copyTo(&shared);
        created.getDict()->set("Kids", shared);
        result = FindOrAddFieldNode(&kids, rest, depth + 1);
        kids.clear();
    }
    array->arrayAppend(created);
    return result;
}

int XKvFDFWriter::AddField(const char16_t *name, const char16_t *value) {
    PDFDict *fdf = GetFdfDict();
    if (!fdf) return 0;
    ScopedValue fields;
    fdf->getRaw("Fields", &fields);
    if (!fields->isArray()) {
        fields.get().clear();
        fields->initArray(parsed->getXRef());
        PDFValue shared;
        fields->copyTo(&shared);
        fdf->set("Fields", shared);
    }
    PDFDict *node = FindOrAddFieldNode(&fields.get(), name ? name : u"", 0);
    if (!node) return 0;
    node->set("V", TextValue(value ? value : u""));
    return 1;
}

XPDObj *XKvFDFWriter::AddAnnotation(const PDFValue *annotation) {
    PDFDict *fdf = GetFdfDict();
    if (!fdf || !annotation) return nullptr;
    ScopedValue annots;
    fdf->getRaw("Annots", &annots);
    if (!annots->isArray()) {
        annots.get().clear();
        annots->initArray(parsed->getXRef());
        PDFValue shared;
        annots->copyTo(&shared);
        fdf->set("Annots", shared);
    }
    XPDObj *obj = NewObject();
    PDFValue copy;
    annotation->copyTo(&copy);
    obj->SetValue(copy);
    PDFValue ref;
    ref.initXPDObj(obj);
    annots->arrayAppend(ref);
    return obj;
}

int XKvFDFWriter::Write() {
    XBuffer *out = getOutput();
    if (!out) return xwCannotOpen;
    // FDF data is always written in the clear.
    out->clearHooks();
    if (catalog) {
        if (!haveOriginal || !haveModified) {
            char hex[kEncRandomIdHexSize];
            EncRandomIdHex(hex);
            if (!haveOriginal) originalId = hex;
            if (!haveModified) modifiedId = hex;
            haveOriginal = haveModified = true;
        }
        catalog->originalId = originalId;
        catalog->modifiedId = modifiedId;
    }
    int64_t last = 0;
    int result = WriteHeader();
    if (result == 0) result = WriteObjects(&last);
    if (result == 0) result = WriteXRefTable();
    if (result == 0) result = WriteTrailer(last);
    // A failed write is a failed export.
    if (result == 0 && out->getStatus() != 0) result = xwWriteFailed;
    return result;
}

int XKvFDFWriter::WriteHeader() {
    char buffer[tavro::kNumberBufferSize];
    const char *text;
    int length;
    FormatNumber(buffer, 1, false, true, &text, &length, fdfVersion);
    XBuffer *out = getOutput();
    out->PutString("%FDF-");
    out->PutData(text, length);
    out->PutString("\n");
    out->PutData("%\xE2\xE3\xCF\xD3\r\n", 7);
    return 0;
}

int XKvFDFWriter::WriteObjects(int64_t *lastOffset) {
    NumberObjects();
    XBuffer *out = getOutput();
    for (XPDObj *o : objectPointers()) {
        o->offset = out->getPosition();
        o->Write(out);
    }
    if (lastOffset) *lastOffset = out->getPosition();
    return 0;
}

int XKvFDFWriter::WriteXRefTable() { return 0; }

int XKvFDFWriter::WriteTrailer(int64_t) {
    XBuffer *out = getOutput();
    XRefTable *xref = parsed ? parsed->getXRef() : nullptr;
    out->Printf("trailer\n<</Root %d %d R>>\n%%%%EOF\n", xref ? xref->getRootNum() : 1, xref ? xref->getRootGen() : 0);
    return 0;
}
