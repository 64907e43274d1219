#include "writer/fonts/RichFreeText.h"

#include <memory>
#include <string>

#include "base/Utf16.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/TextString.h"
#include "core/XRefTable.h"
#include "document/AnnotAppearanceFreeTextRich.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "writer/RichTextDoc.h"
#include "writer/XPDObj.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/fonts/FontManager.h"
#include "writer/update/CDocUpdateEditor.h"
#include "writer/update/EditorPages.h"

namespace tavro {
namespace {

constexpr int kPrintFlag = 4;

// The plain text of the cells, without the final line feed.
std::u16string PlainText(const CRichTextDoc &doc) {
    std::u16string text;
    for (int i = 0; i + 1 < doc.getCount() || (i < doc.getCount() && doc.getCell(i).ch != u'\n'); ++i)
        text += char16_t(doc.getCell(i).ch);
    return text;
}

// The default appearance of the first character's style.
std::string DefaultAppearanceOf(const CRichTextStyle *s) {
    return tavro::FormatDynString("{0:.3f} {1:.3f} {2:.3f} rg /Helv {3:.2f} Tf", s ? s->r : 0, s ? s->g : 0,
                                  s ? s->b : 0, s && s->fontSize > 0 ? s->fontSize : 12.0)
        ->toStdString();
}

// Rich contents in their own document, laid out by the manager.
class RichContentsLayout final : public RichFreeTextLayout {
public:
    explicit RichContentsLayout(FontManager *f) : fonts(f) {}
    bool load(const DynString *richContents) { return own.LoadXhtml(fonts, richContents) >= 2; }
    // The in-place editor's text in place of the dictionary's.
    bool borrow(const CRichTextDoc *edited) {
        doc = edited;
        return doc->getCount() > 0;
    }

    double firstSize() const override {
        const CRichTextStyle *s = doc->getCell(0).style;
        return s ? s->fontSize : 0;
    }
    void write(PDFValue *fontsUsed, DynString *out, int flags, double x1, double y1, double x2, double y2,
               double *usedWidth, double *usedHeight, double reach[2]) override {
        RichTextLayoutCall call = cellsInBox(fontsUsed, flags, x1, y1, x2, y2);
        fonts->WriteRichTextAppearance(call, out);
        if (usedWidth) *usedWidth = call.usedWidth;
        if (usedHeight) *usedHeight = call.usedHeight;
        if (reach) reach[0] = call.overhang[0], reach[1] = call.overhang[2];
    }
    void writeRotated(PDFValue *fontsUsed, DynString *out, int rotation, int flags, double x1, double y1, double x2,
                      double y2) override {
        RichTextLayoutCall call = cellsInBox(fontsUsed, flags, x1, y1, x2, y2);
        call.rotation = rotation;
        fonts->WriteRotatedRichTextAppearance(call, out);
    }
    RichTextLayoutCall cellsInBox(PDFValue *fontsUsed, int flags, double x1, double y1, double x2, double y2) const {
        RichTextLayoutCall call;
        call.fontsUsed = fontsUsed;
        call.cells = &doc->getCell(0);
        call.count = doc->getCount();
        call.flags = flags;
        call.x1 = x1, call.y1 = y1, call.x2 = x2, call.y2 = y2;
        return call;
    }

private:
    FontManager *fonts;
    CRichTextDoc own;
    const CRichTextDoc *doc = &own;
};

std::unique_ptr<RichFreeTextLayout> MakeRichLayout(CFontManager *fonts, const DynString *richContents) {
    auto *manager = dynamic_cast<FontManager *>(fonts);
    if (!manager || !richContents) return nullptr;
    auto layout = std::make_unique<RichContentsLayout>(manager);
    if (manager->editedText ? !layout->borrow(manager->editedText) : !layout->load(richContents)) return nullptr;
    return layout;
}

bool BaselineRequest(CFontManager *fonts, double *ox, double *oy) {
    auto *manager = dynamic_cast<FontManager *>(fonts);
    if (!manager || !manager->baselineRequest) return false;
    *ox = manager->baselineBox.left;
    *oy = manager->baselineBox.bottom;
    return true;
}

void AddBox(CFontManager *fonts, double x1, double y1, double x2, double y2) {
    auto *manager = dynamic_cast<FontManager *>(fonts);
    if (manager && manager->bounds) manager->bounds->push_back({x1, y1, x2, y2});
}

}  // namespace

void InstallRichFreeTextLayout() {
    static const FreeTextWriterHooks hooks{MakeRichLayout, BaselineRequest, AddBox};
    SetFreeTextWriterHooks(&hooks);
}

bool AddRichFreeText(CDocUpdateEditor *editor, int page, const double rect[4], const std::string &xhtml) {
    auto *fonts = editor ? dynamic_cast<FontManager *>(editor->GetFontManager()) : nullptr;
    EngineDocument *doc = editor ? editor->GetDocument() : nullptr;
    DocPage *dp = doc ? LoadedPage(doc, page) : nullptr;
    const ObjRef *pageRef = dp ? doc->getCatalog()->getPageRef(page) : nullptr;
    XTavroIncrementalWriter *writer = editor ? editor->GetWriter() : nullptr;
    const double W = rect[2] - rect[0], H = rect[3] - rect[1];
    if (!fonts || !pageRef || !writer || !(W > 0) || !(H > 0)) return false;
    XPDObj *pageObj = writer->EditObject(pageRef->num, pageRef->gen);
    if (!pageObj || !pageObj->value.isDict()) return false;
    XRefTable *x = editor->xref();

    const std::u16string wide = plat::Utf8ToUtf16(xhtml);
    tavro::DynStringPtr rc(MakePDFTextString(wide.c_str(), nullptr));
    CRichTextDoc rich;
    fonts->SelectFontByResourceName(nullptr, nullptr, true);
    const int count = rich.LoadXhtml(fonts, rc.get());
    if (count < 2) return false;
    // The text from the box's top-left corner.
    PDFValue used;
    used.initDict(x);
    DynString text;
    text.appendFormat("q\n1 0 0 1 0 {0:.4f} cm\n", H);
    RichTextLayoutCall call;
    call.fontsUsed = &used;
    call.cells = &rich.getCell(0);
    call.count = count;
    call.y1 = -H, call.x2 = W;
    fonts->WriteRichTextAppearance(call, &text);
    text.appendCStr("Q\n");
    fonts->SelectFontByResourceName(nullptr, nullptr, true);
    PDFValue resources;
    resources.initDict(x);
    resources.getDict()->set("Font", used);
    const double box[4] = {0, 0, W, H};
    XPDObj *form = NewFormXObject(editor, box, resources, text.toStdString());
    if (!form) return false;

    PDFValue annot, r, ap, n, rcValue, contents, p;
    annot.initDict(x);
    PDFDict *a = annot.getDict();
    a->set("Type", NameValue("Annot"));
    a->set("Subtype", NameValue("FreeText"));
    r.initArray(x);
    for (int i = 0; i < 4; ++i) r.arrayAppend(RealValue(rect[i]));
    a->set("Rect", r);
    const std::u16string plain = PlainText(rich);
    a->set("Contents", *contents.initString(MakePDFTextString(plain.c_str(), nullptr)));
    a->set("RC", *rcValue.initString(rc.release()));
    const std::string da = DefaultAppearanceOf(rich.getCell(0).style);
    a->set("DA", StringValue(da.data(), int(da.size())));
    a->set("F", IntValue(kPrintFlag));
    a->set("P", *x->makeRef(pageRef->num, pageRef->gen, &p));
    ap.initDict(x);
    ap.getDict()->set("N", *n.initXPDObj(form));
    a->set("AP", ap);
    XPDObj *annotObj = writer->NewObjectFrom(&annot);

    // Into the page's Annots, kept where it is stored.
    ScopedValue raw, list;
    pageObj->value.dictGetRaw("Annots", &raw);
    pageObj->value.dictGetResolved("Annots", &list);
    PDFValue ref, updated;
    updated.initArray(x);
    for (int i = 0; list->isArray() && i < list->arrayGetLength(); ++i) {
        PDFValue e;
        updated.arrayAppend(*list->arrayGetRaw(i, &e));
    }
    updated.arrayAppend(*ref.initXPDObj(annotObj));
    XPDObj *holder = raw->isReference() && list->isArray() ? writer->GetObject(raw.get()) : nullptr;
    if (holder)
        holder->SetValue(updated);
    else
        pageObj->value.getDict()->set("Annots", updated);
    ScopedValue held;
    pageObj->value.dictGetRaw("Annots", &held);
    dp->setAnnotsValue(&held.get());
    return true;
}

}  // namespace tavro
