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
    TextLayoutCall call = TextInBox(&used, text, options.flags, box);
    call.comb = options.comb;
    call.rotation = options.rotation;
    const int laid = options.rotation ? (fonts->WriteRotatedTextAppearance(call, &content), content.getLength() > 0)
                                      : fonts->WriteTextAppearance(call, &content);
    fonts->SelectFontByResourceName(nullptr, nullptr, true);
    fonts->SetFontMode(savedMode);
    fonts->SetFontSize(savedSize);
    if (!laid) {
        used.clear();
        return false;
    }

    editor->SetPageResources(page, "Font", used);
    // The text after the page's own content, kept apart from its state.
    return editor->AppendPageContent(page, pageObj->value.getDict(), content.toStdString(), nullptr, false) != nullptr;
}

}  // namespace tavro
