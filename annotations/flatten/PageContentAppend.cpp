#include "annotations/flatten/PageContentAppend.h"

#include "core/PDFValue.h"
#include "core/Stream.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "writer/XPDObj.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"
#include "writer/update/StreamEncoders.h"

namespace tavro {

namespace {

constexpr const char *kSaveMarker = "q %%TAVRO_SAVE_STATE\n";
constexpr const char *kRestoreMarker = "Q %%TAVRO_RESTORE_STATE\n";

XPDObj *NewContentStream(CDocUpdateEditor *editor, const std::string &bytes) {
    CEncoder *chain = editor->NewStreamEncoder(PDFValue(), true);
    if (!chain) return nullptr;
    if (chain->Put(reinterpret_cast<const uint8_t *>(bytes.data()), int(bytes.size())) != int(bytes.size())) {
        AbortStreamEncoder(chain);
        return nullptr;
    }
    Stream *stream = editor->CloseStreamEncoder(chain);
    if (!stream) return nullptr;
    XPDObj *obj = editor->GetWriter()->NewObject();
    PDFValue v;
    obj->SetValue(*v.initStream(stream));
    return obj;
}

}  // namespace

XPDObj *AppendPageContent(CDocUpdateEditor *editor, int page, const std::string &content, const char *tag) {
    EngineDocument *doc = editor ? editor->GetDocument() : nullptr;
    XTavroIncrementalWriter *writer = editor ? editor->GetWriter() : nullptr;
    const ObjRef *ref = doc && doc->getCatalog() ? doc->getCatalog()->getPageRef(page) : nullptr;
    if (!ref || !writer) return nullptr;
    XPDObj *pageObj = writer->EditObject(ref->num, ref->gen);
    if (!pageObj || !pageObj->value.isDict()) return nullptr;
    std::string body;
    if (tag && *tag) body += "/" + std::string(tag) + " BMC\n";
    body += content;
    if (!body.empty() && body.back() != '\n') body += '\n';
    if (tag && *tag) body += "EMC\n";
    XPDObj *save = NewContentStream(editor, kSaveMarker);
    XPDObj *restore = save ? NewContentStream(editor, kRestoreMarker) : nullptr;
    XPDObj *added = restore ? NewContentStream(editor, body) : nullptr;
    if (!added) {
        for (XPDObj *o : {save, restore})
            if (o) writer->MarkDeleted(o);
        return nullptr;
    }
    ScopedValue old;
    pageObj->value.dictGetRaw("Contents", &old);
    PDFValue contents, item;
    contents.initArray(doc->getXRef());
    contents.arrayAppend(*item.initXPDObj(save));
    if (old->isArray()) {
        for (int i = 0; i < old->arrayGetLength(); ++i) {
            PDFValue part;
            old->getArray()->at(i).copyTo(&part);
            contents.arrayAppend(part);
        }
    } else if (old->isRef() || old->isXPDObj()) {
        PDFValue part;
        old->copyTo(&part);
        contents.arrayAppend(part);
    }
    contents.arrayAppend(*item.initXPDObj(restore));
    contents.arrayAppend(*item.initXPDObj(added));
    PDFValue shown;
    contents.copyTo(&shown);
    pageObj->value.getDict()->set("Contents", contents);
    if (DocPage *p = doc->getCatalog()->getPage(page)) p->setContents(&shown);
    shown.clear();
    return added;
}

}  // namespace tavro
