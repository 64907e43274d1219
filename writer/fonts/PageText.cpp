#include "writer/fonts/PageText.h"

#include <cstring>

#include "core/DynString.h"
#include "core/MemStream.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "writer/XPDObj.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/fonts/FontManager.h"
#include "writer/update/CDocUpdateEditor.h"
#include "writer/update/EditorPages.h"

namespace tavro {
namespace {

constexpr const char *kSaveState = "q %%TAVRO_SAVE_STATE\n";
constexpr const char *kRestoreState = "Q %%TAVRO_RESTORE_STATE\n";

// A new writer object holding an unfiltered content stream.
PDFValue ContentObject(CDocUpdateEditor *editor, const std::string &content) {
    XRefTable *x = editor->xref();
    PDFValue dict, stream;
    dict.initDict(x);
    dict.getDict()->set("Length", IntValue(int32_t(content.size())));
    char *bytes = static_cast<char *>(malloc(content.size() + 1));
    memcpy(bytes, content.data(), content.size());
    stream.initStream(new MemStream(bytes, 0, int(content.size()), dict, true));
    PDFValue ref;
    ref.initXPDObj(editor->GetWriter()->NewObjectFrom(&stream));
    return ref;
}

}  // namespace

bool WritePageText(CDocUpdateEditor *editor, int page, const double box[4], const std::u16string &text,
                   const PageTextOptions &options) {
    auto *fonts = editor ? dynamic_cast<FontManager *>(editor->GetFontManager()) : nullptr;
    EngineDocument *doc = editor ? editor->GetDocument() : nullptr;
    DocPage *dp = doc ? LoadedPage(doc, page) : nullptr;
    const ObjRef *ref = dp ? doc->getCatalog()->getPageRef(page) : nullptr;
    XTavroIncrementalWriter *writer = editor ? editor->GetWriter() : nullptr;
    if (!fonts || !ref || !writer || text.empty()) return false;
    XPDObj *pageObj = writer->EditObject(ref->num, ref->gen);
    if (!pageObj || !pageObj->value.isDict()) return false;
    XRefTable *x = editor->xref();

    const int savedMode = fonts->GetFontMode();
    const double savedSize = fonts->GetFontSize();
    fonts->SetFontMode(options.mode);
    fonts->SetFontSize(options.size);
    fonts->SelectFontByResourceName(nullptr, options.font.c_str(), true);
    PDFValue used;
    used.initDict(x);
    DynString content;
    const double x1 = box[0], y1 = box[1], x2 = box[2], y2 = box[3];
    const int laid =
        options.rotation
            ? (fonts->WriteRotatedTextAppearance(&used, &content, text.data(), int(text.size()), options.rotation,
                                                 options.flags, options.comb, x1, y1, x2, y2),
               content.getLength() > 0)
            : fonts->WriteTextAppearance(&used, &content, text.data(), int(text.size()), options.flags, nullptr,
                                         nullptr, nullptr, options.comb, x1, y1, x2, y2);
    fonts->SelectFontByResourceName(nullptr, nullptr, true);
    fonts->SetFontMode(savedMode);
    fonts->SetFontSize(savedSize);
    if (!laid) {
        used.clear();
        return false;
    }

    // Resources: the page's own (inherited ones copied), with the fonts.
    PDFValue resources;
    if (const PDFValue *held = dp->getResourceDict(); held && held->isDict())
        held->copyTo(&resources);
    else
        resources.initDict(x);
    PDFValue rebuilt;
    rebuilt.initDict(x);
    for (int i = 0; i < resources.getDict()->getLength(); ++i) {
        PDFValue e;
        resources.getDict()->getValueAt(i).copyTo(&e);
        rebuilt.getDict()->set(resources.getDict()->getKey(i), e);
    }
    resources.clear();
    ScopedValue oldFonts;
    rebuilt.dictGetResolved("Font", &oldFonts);
    PDFValue fontDict;
    fontDict.initDict(x);
    for (int i = 0; oldFonts->isDict() && i < oldFonts->getDict()->getLength(); ++i) {
        PDFValue e;
        oldFonts->getDict()->getValueAt(i).copyTo(&e);
        fontDict.getDict()->set(oldFonts->getDict()->getKey(i), e);
    }
    for (int i = 0; i < used.getDict()->getLength(); ++i) {
        PDFValue e;
        used.getDict()->getValueAt(i).copyTo(&e);
        fontDict.getDict()->set(used.getDict()->getKey(i), e);
    }
    used.clear();
    rebuilt.getDict()->set("Font", fontDict);
    PDFValue resourcesCopy;
    rebuilt.copyTo(&resourcesCopy);
    pageObj->value.getDict()->set("Resources", rebuilt);

    // Contents: save, the page's own, restore, the text.
    ScopedValue contents, resolved;
    pageObj->value.dictGetRaw("Contents", &contents);
    contents->resolve(x, &resolved);
    PDFValue list;
    list.initArray(x);
    list.arrayAppend(ContentObject(editor, kSaveState));
    if (resolved->isArray()) {
        for (int i = 0; i < resolved->arrayGetLength(); ++i) {
            PDFValue e;
            resolved->arrayGetRaw(i, &e);
            list.arrayAppend(e);
        }
    } else if (contents->isReference()) {
        PDFValue e;
        list.arrayAppend(*contents->copyTo(&e));
    }
    list.arrayAppend(ContentObject(editor, kRestoreState));
    list.arrayAppend(ContentObject(editor, content.toStdString()));
    pageObj->value.getDict()->set("Contents", list);
    ScopedValue now;
    pageObj->value.dictGetRaw("Contents", &now);
    dp->setContents(&now.get());
    dp->setResources(&resourcesCopy);
    resourcesCopy.clear();
    return true;
}

}  // namespace tavro
