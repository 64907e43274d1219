#include "writer/fonts/PageText.h"

#include <cstring>

#include "core/DynString.h"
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
namespace {}  // namespace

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

    // The text after the page's own content, kept apart from its state.
    if (!editor->AppendPageContent(page, pageObj->value.getDict(), content.toStdString(), nullptr, false)) {
        resourcesCopy.clear();
        return false;
    }
    dp->setResources(&resourcesCopy);
    resourcesCopy.clear();
    return true;
}

}  // namespace tavro
