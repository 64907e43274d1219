#include "document/FdfFile.h"

#include <set>

#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/EngineError.h"
#include "core/EngineFiles.h"
#include "core/FileStream.h"
#include "core/PDFValue.h"
#include "core/Stream.h"
#include "core/XRefTable.h"
#include "document/DictEntries.h"
#include "document/FieldName.h"
#include "document/FileHeader.h"

namespace {

const char kFdfTag[] = "%FDF-";
constexpr double kNewestVersion = 1.7001;
constexpr int kIdCount = 2;

std::unique_ptr<DynString> HexText(const DynString *bytes) {
    auto out = std::make_unique<DynString>();
    for (int i = 0; i < bytes->getLength(); ++i) out->appendFormat("{0:02x}", int(uint8_t(bytes->getChar(i))));
    return out;
}

}  // namespace

FdfFile::FdfFile(const DynString *path, const DynString *tempFolder) {
    fileName = path ? tavro::CopyDynString(path) : nullptr;
    FILE *f = path ? OpenFileUtf8(path->getCString(), "rb") : nullptr;
    if (!f) {
        EmitEngineError(errIO, -1, "Couldn't open file '{0:t}'", path);
        errorCode = 1;
        return;
    }
    PDFValue noDict;
    noDict.initNull();
    stream = FileStream::fromNamedFile(f, DynString::copy(path), noDict);
    read(tempFolder);
}

FdfFile::FdfFile(std::unique_ptr<BaseStream> s, const DynString *tempFolder) : stream(std::move(s)) {
    if (DynString *name = stream ? stream->getFileName() : nullptr) fileName = tavro::CopyDynString(name);
    if (stream) read(tempFolder);
}

FdfFile::~FdfFile() {
    fieldList.reset();
    annotList.reset();
    xref.reset();
    stream.reset();
}

void FdfFile::checkHeader() {
    const tavro::FileHeader header = tavro::ReadFileHeader(stream.get(), kFdfTag);
    if (!header.found || header.token.empty()) {
        EmitEngineError(errSyntaxWarning, -1, "May not be a FDF file (continuing anyway)");
        return;
    }
    version = header.version;
    if (!header.digitFirst || version > kNewestVersion)
        EmitEngineError(errSyntaxWarning, -1, "FDF version {0:s} -- pellix supports version {1:s} (continuing anyway)",
                        header.token.c_str(), "1.7");
}

void FdfFile::read(const DynString *tempFolder) {
    stream->rewind();
    checkHeader();
    xref = std::make_unique<XRefTable>(stream.get(), true, tempFolder ? tempFolder->getCString() : nullptr);
    if (!xref->isOk()) {
        EmitEngineError(errSyntaxError, -1, "Couldn't read xref table");
        errorCode = xref->getErrorCode();
        xref.reset();
        return;
    }
    tavro::ScopedValue root, fdf;
    xref->fetch(xref->getRootNum(), xref->getRootGen(), &root);
    if (root->isDict()) root->dictGetResolved("FDF", &fdf);
    if (fdf->isDict()) {
        DynString *target = tavro::CopyStringEntry(&fdf.get(), "UF");
        targetFile.reset(target ? target : tavro::CopyStringEntry(&fdf.get(), "F"));
        tavro::ScopedValue id, fields, annots;
        fdf->dictGetResolved("ID", &id);
        if (id->isArray() && id->arrayGetLength() == kIdCount) {
            std::unique_ptr<DynString> *slots[kIdCount] = {&firstId, &secondId};
            for (int i = 0; i < kIdCount; ++i) {
                tavro::ScopedValue e;
                id->arrayGetResolved(i, &e);
                if (e->isString()) *slots[i] = HexText(e->getString());
            }
        }
        fdf->dictGetResolved("Fields", &fields);
        if (fields->isArray()) readFields(&fields.get());
        fdf->dictGetResolved("Annots", &annots);
        if (annots->isArray()) readAnnots(&annots.get());
    }
    ok = 1;
}

void FdfFile::readFields(const PDFValue *fields) {
    fieldList = std::make_unique<FdfFieldList>();
    const DynString empty;
    std::set<int32_t> visited;
    walkKids(fields, &empty, 0, &visited);
}

void FdfFile::walkKids(const PDFValue *kids, const DynString *nameSoFar, int depth, std::set<int32_t> *visited) {
    for (int i = 0; i < kids->arrayGetLength(); ++i) {
        tavro::ScopedValue raw, kid;
        kids->arrayGetRaw(i, &raw);
        // An object named again (a kid listing itself or a shared subtree)
        // is walked once: repeated kids would otherwise double the work at
        // every level.
        if (raw->isReference() && !visited->insert(raw->getRefNum()).second) continue;
        kids->arrayGetResolved(i, &kid);
        if (kid->isDict()) walkField(&kid.get(), nameSoFar, depth, visited);
    }
}

void FdfFile::walkField(const PDFValue *dict, const DynString *nameSoFar, int depth, std::set<int32_t> *visited) {
    // Direct kids nested past the bound end there.
    if (depth >= tavro::kMaxFieldDepth) return;
    tavro::DynStringPtr name = tavro::CopyDynString(nameSoFar);
    tavro::ScopedValue t, kids;
    dict->dictGetResolved("T", &t);
    if (t->isString()) tavro::AppendPartialFieldName(name.get(), t->getString());
    dict->dictGetResolved("Kids", &kids);
    if (kids->isArray()) {
        walkKids(&kids.get(), name.get(), depth + 1, visited);
        return;
    }
    auto field = std::make_unique<FdfField>();
    field->fullName.reset(name.release());
    field->value.reset(tavro::CopyStringEntry(dict, "V"));
    if (!field->value) field->value = std::make_unique<DynString>();
    fieldList->fields.push_back(std::move(field));
}

void FdfFile::readAnnots(const PDFValue *annots) {
    annotList = std::make_unique<FdfAnnotList>(xref.get());
    for (int i = 0; i < annots->arrayGetLength(); ++i) {
        tavro::ScopedValue raw, dict;
        annots->arrayGetRaw(i, &raw);
        annots->arrayGetResolved(i, &dict);
        if (!dict->isDict()) continue;
        auto a = std::make_unique<FdfAnnot>();
        a->xref = xref.get();
        if (raw->isRef()) {
            a->num = raw->getRefNum();
            a->gen = raw->getRefGen();
        }
        tavro::ScopedValue subtype, f, page;
        dict->dictGetResolved("Subtype", &subtype);
        if (subtype->isName()) {
            a->subtype = tavro::MakeDynString(subtype->getName());
            a->valid = true;
        }
        double rect[4];
        if (tavro::ReadRectEntry(&dict.get(), "Rect", rect)) {
            a->x1 = rect[0];
            a->y1 = rect[1];
            a->x2 = rect[2];
            a->y2 = rect[3];
        } else {
            EmitEngineError(errSyntaxError, -1, "Bad bounding box for annotation");
            a->valid = false;
        }
        dict->dictGetResolved("F", &f);
        if (f->isInt()) a->flags = f->getInt();
        dict->dictGetResolved("Page", &page);
        if (page->isInt() && page->getInt() < INT32_MAX) a->page = page->getInt() + 1;
        a->name.reset(tavro::CopyStringEntry(&dict.get(), "NM"));
        a->inReplyTo.reset(tavro::CopyStringEntry(&dict.get(), "IRT"));
        if (a->valid) annotList->annots.push_back(std::move(a));
    }
}
