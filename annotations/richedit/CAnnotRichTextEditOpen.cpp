// Opening the editor on a free text or a captured text block, closing it,
// and the read-outs the owner writes the edit back with.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "annotations/edit/EditorLocks.h"
#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/edit/book/EditorAnnotService.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "annotations/model/CTavroAnnotation.h"
#include "annotations/richedit/CAnnotRichTextEdit.h"
#include "annotations/richedit/EditorPageHold.h"
#include "annotations/richedit/RichEditClipboard.h"
#include "annotations/richedit/RichEditText.h"
#include "book/CPDFBook.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/TextString.h"
#include "core/XRefTable.h"
#include "document/AnnotAppearanceFreeTextRich.h"
#include "document/AnnotValues.h"
#include "document/DocCatalog.h"
#include "document/PageAnnotation.h"
#include "document/RichTextStyle.h"
#include "writer/RichTextDoc.h"
#include "writer/fonts/FontManager.h"
#include "writer/update/CDocUpdateEditor.h"

namespace {

constexpr double kPi = std::numbers::pi;
// The smallest margin of a text block's box, points.
constexpr double kMinBlockMargin = 5;

// An angle brought into (-pi, pi].
double NormalisedAngle(double a) {
    while (a > kPi) a -= 2 * kPi;
    while (a <= -kPi) a += 2 * kPi;
    return a;
}

bool IsTypewriterIntent(const PDFDict *d) {
    tavro::ScopedValue it;
    d->getResolved("IT", &it);
    return it->isName("FreeTextTypeWriter") || it->isName("FreeTextTypewriter");
}

double NumberOr(const PDFDict *d, const char *key, double fallback) {
    tavro::ScopedValue v;
    d->getResolved(key, &v);
    return v->isNumber() && std::isfinite(v->getNum()) ? v->getNum() : fallback;
}

}  // namespace

namespace tavro {

std::u16string DecodedText(const DynString *text) {
    if (!text) return {};
    const int units = DecodePDFTextString(text, nullptr, 0);
    std::u16string out(size_t(std::max(units, 0)) + 1, u'\0');
    DecodePDFTextString(text, out.data(), units + 1);
    out.resize(size_t(std::max(units, 0)));
    return out;
}

}  // namespace tavro

// The angle, rotation and matrices of the open annotation; the caller holds
// the document lock.
static void ReadOrientation(PageAnnotation *annot, PDFDict *d, bool hasBaseline, int *rotation, double *baselineAngle,
                            double *toAnnot, double *toText, int *rotated) {
    *rotation = annot->getRotation(d);
    *baselineAngle = hasBaseline ? NumberOr(d, "_ROTARTE_", 0) : 0;
    double angle = 0;
    if (hasBaseline && *baselineAngle != 0)
        angle = *baselineAngle;
    else if (*rotation != 0)
        angle = NormalisedAngle(*rotation * kPi / 180);
    *rotated = angle != 0 ? 1 : 0;
    const double c = std::cos(angle) + 0.0, s = std::sin(angle) + 0.0;
    toAnnot[0] = c, toAnnot[1] = s, toAnnot[2] = -s, toAnnot[3] = c;
    toText[0] = c, toText[1] = -s, toText[2] = s, toText[3] = c;
    if (!*rotated) {
        toAnnot[0] = toAnnot[3] = toText[0] = toText[3] = 1;
        toAnnot[1] = toAnnot[2] = toText[1] = toText[2] = 0;
    }
}

CDocUpdateEditor *CAnnotRichTextEdit::TakeServices() {
    m_lastClick = m_dblClick = {};
    m_service = tavro::AnnotEditorOf(*m_book);
    CDocUpdateEditor *update = m_service ? m_service->updateEditor() : nullptr;
    m_fonts = update ? dynamic_cast<tavro::FontManager *>(update->GetFontManager()) : nullptr;
    return update;
}

void CAnnotRichTextEdit::FinishOpening() {
    m_runToken = tavro::NewEditingRunToken();
    m_baseUndo = std::make_unique<ARTE_Undo>(0, 0);
    m_baseUndo->snapshot.assign(&m_doc->getCell(0), &m_doc->getCell(0) + m_doc->getCount());
    m_currentUndo = m_baseUndo.get();
    m_anchor = m_caret = 0;
    SetCells(nullptr, 0);
    std::copy(m_frameBox, m_frameBox + 4, m_initialFrameBox);
    UpdatePlacement(1);
    m_book->FlushAnnotChanges();
}

void CAnnotRichTextEdit::LoadFromAnnot(PageAnnotation *annot, OwnedPDFValue dict, const double *baseline) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!annot) {
        CloseEditor();
        return;
    }
    if (IsOpen()) CloseEditor();
    CDocUpdateEditor *update = TakeServices();
    EngineDocument *doc = m_service ? m_service->document() : nullptr;
    if (!m_service || !m_fonts || !doc) return;
    m_page = annot->getPageNumber();
    if (baseline) {
        m_baselineBox.reset(new double[4]);
        std::copy(baseline, baseline + 4, m_baselineBox.get());
    }
    const bool given = dict != nullptr;
    {
        tavro::DocumentLock docLock(*doc);
        if (dict) {
            m_dict = std::move(dict);
        } else {
            m_dict.reset(new PDFValue());
            tavro::ScopedValue fetched;
            doc->getXRef()->fetch(annot->ref.num, annot->ref.gen, &fetched);
            if (fetched->isDict()) update->CopyValue(fetched.get(), m_dict.get(), nullptr);
        }
        if (!m_dict->isDict()) m_dict->initDict(doc->getXRef());
        PDFDict *d = m_dict->getDict();
        ReadOrientation(annot, d, m_baselineBox != nullptr, &m_rotation, &m_baselineAngle, m_textToAnnot, m_annotToText,
                        &m_rotated);
        m_typewriter = IsTypewriterIntent(d) ? 1 : 0;
        annot->appearance.copyTo(&m_savedAppearance);
        m_savedRect.reset(new double[4]);
        std::copy(annot->rect, annot->rect + 4, m_savedRect.get());
    }
    m_annot = annot;
    m_annotObjNum = annot->ref.num;
    m_annotIndex = -1;
    auto *manager = dynamic_cast<CTavroAnnotManager *>(m_book->m_annotManager.get());
    if (given) {
        // The book's render lock comes before the hold's locks.
        PageAnnotationList *list = m_book->GetPageAnnotList(m_page);
        tavro::EditorPageHold hold(m_service, m_page);
        if (list) list->addAnnot(list->getCount(), std::unique_ptr<PageAnnotation>(annot));
        annot->flags |= AnnotHiddenInView;
    } else {
        m_model = manager ? manager->GetAnnotation(manager->FindByObjNum(annot->ref.num)) : nullptr;
        m_service->SelectPage(m_page);
        m_annotIndex = m_service->FindAnnotByObjNum(annot->ref.num);
        if (m_annotIndex >= 0) m_service->SetHiddenInView(m_annotIndex, true);
        m_service->ReleasePage();
        if (m_model) m_model->flags |= kAnnotFlagHiddenInView;
    }
    {
        tavro::DocumentLock docLock(*doc);
        m_fonts->SelectFontForEngineFont(nullptr);
        m_doc = tavro::LoadEditedText(m_annot, m_dict->getDict(), m_fonts);
        if (m_typewriter)
            for (int i = 0; i < m_doc->getStyleCount(); ++i) m_doc->getStyle(i)->textAlign = CRichTextStyle::AlignLeft;
        // The layout lays the editor's text out in place of RC: it needs one.
        tavro::ScopedValue rc;
        m_dict->getDict()->getResolved("RC", &rc);
        if (!rc->isString()) m_dict->getDict()->set("RC", tavro::StringValue(DynString::fromBytes("", 0)));
    }
    FinishOpening();
}

void CAnnotRichTextEdit::OpenTextBlock(int page, double *rect, const double *baseline, int rotation,
                                       std::unique_ptr<CRichTextDoc> text) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (IsOpen()) CloseEditor();
    TakeServices();
    EngineDocument *doc = m_service ? m_service->document() : nullptr;
    DocCatalog *catalog = doc ? doc->getCatalog() : nullptr;
    const ObjRef *pageRef =
        catalog && page >= 1 && page <= catalog->getPageCount() ? catalog->getPageRef(page) : nullptr;
    if (!m_fonts || !pageRef || !text || text->getCount() == 0 || !rect) return;
    m_page = page;
    XRefTable *xref = doc->getXRef();
    OwnedPDFValue dict(new PDFValue());
    std::unique_ptr<PageAnnotation> annot;
    {
        tavro::DocumentLock docLock(*doc);
        m_doc = std::move(text);
        double largest = 0;
        for (int i = 0; i + 1 < m_doc->getCount(); ++i)
            if (const CRichTextStyle *s = m_doc->getCell(i).style) largest = std::max(largest, s->fontSize);
        const double m = std::max(largest / 2, kMinBlockMargin);
        dict->initDict(xref);
        PDFDict *d = dict->getDict();
        d->set("Type", tavro::NameValue("Annot"));
        d->set("Subtype", tavro::NameValue("FreeText"));
        if (!m_keepAsFreeText) d->set("IT", tavro::NameValue("FreeTextTypeWriter"));
        // A paragraph re-wraps at its own right margin, not at the page's.
        if (m_multiLine) d->set(tavro::kWrapInBoxKey, tavro::BoolValue(true));
        rect[0] -= m, rect[1] -= m, rect[2] += m, rect[3] += m;
        const double rd[4] = {m, m, m, m};
        d->set("RD", tavro::MakeRealArray(xref, rd, 4));
        d->set("F", tavro::IntValue(AnnotPrint));
        PDFValue p;
        d->set("P", *xref->makeRef(pageRef->num, pageRef->gen, &p));
        d->set("Rect", tavro::MakeRealArray(xref, rect, 4));
        d->set("Rotate", tavro::IntValue(rotation / 90 % 4 * 90));
        if (rotation % 90 != 0 && baseline) {
            d->set("Rotate", tavro::IntValue(0));
            d->set("_BASELINE_", tavro::MakeRealArray(xref, baseline, 4));
            d->set("_ROTARTE_", tavro::RealValue(tavro::BaselineAngle(baseline)));
        }
        // An identity that names no object of the file: lookups and
        // invalidation by number never reach another object.
        annot = std::make_unique<PageAnnotation>(doc, dict.get(),
                                                 ObjRef{tavro::kTextBlockObjNum, tavro::kEditorObjectGen}, page, true);
        PDFValue bs;
        bs.initDict(xref);
        bs.getDict()->set("Type", tavro::NameValue("Border"));
        bs.getDict()->set("S", tavro::NameValue("S"));
        bs.getDict()->set("W", tavro::IntValue(0));
        d->set("BS", bs);
        annot->readBorder(d, false);
        if (baseline) {
            m_baselineBox.reset(new double[4]);
            std::copy(baseline, baseline + 4, m_baselineBox.get());
            tavro::BookPoint ends[2];
            m_book->PagePointsToDevice(page, baseline, ends, 2);
            m_verticalBaseline = std::abs(ends[1].y - ends[0].y) > std::abs(ends[1].x - ends[0].x) ? 1 : 0;
        }
        ReadOrientation(annot.get(), d, m_baselineBox != nullptr, &m_rotation, &m_baselineAngle, m_textToAnnot,
                        m_annotToText, &m_rotated);
        m_typewriter = IsTypewriterIntent(d) ? 1 : 0;
        m_savedRect.reset(new double[4]);
        std::copy(annot->rect, annot->rect + 4, m_savedRect.get());
        d->set("RC", tavro::StringValue(DynString::fromBytes("", 0)));
    }
    m_dict = std::move(dict);
    m_annotIndex = -1;
    {
        PageAnnotationList *list = m_book->GetPageAnnotList(m_page);
        tavro::EditorPageHold hold(m_service, m_page);
        if (!list) {
            m_doc.reset();
            m_dict.reset();
            return;
        }
        annot->flags |= AnnotHiddenInView;
        m_annot = list->addAnnot(list->getCount(), std::move(annot));
    }
    // The block's styles name the document's fonts by index until it closes.
    m_fonts->HoldDocumentFonts(true);
    FinishOpening();
}

void CAnnotRichTextEdit::CloseEditor() {
    StopBlink();
    if (m_fonts) m_fonts->HoldDocumentFonts(false);
    if (m_annot && m_service) {
        if (m_annotIndex >= 0) {
            m_service->SelectPage(m_page);
            // By the number kept at opening: the owner's commit may have
            // removed the annotation and its model (a typewriter left
            // empty).
            const int index = m_service->FindAnnotByObjNum(m_annotObjNum);
            if (index >= 0) m_service->SetHiddenInView(index, false);
            m_service->ReleasePage();
            m_book->FlushAnnotChanges();
            auto *manager = dynamic_cast<CTavroAnnotManager *>(m_book->m_annotManager.get());
            if (CTavroAnnotation *model =
                    manager ? manager->GetAnnotation(manager->FindByObjNum(m_annotObjNum)) : nullptr)
                model->flags &= ~kAnnotFlagHiddenInView;
        } else {
            PageAnnotationList *list = m_book->GetPageAnnotList(m_page);
            tavro::EditorPageHold hold(m_service, m_page);
            if (list) list->removeAnnot(m_annot);
            if (m_fonts) m_fonts->SelectFontForEngineFont(nullptr);
        }
    }
    ClearUndo();
    m_fonts = nullptr;
    ResetLayoutLists();
    std::fill(m_textBox, m_textBox + 4, 0.0);
    std::fill(m_firstLineBox, m_firstLineBox + 4, 0.0);
    std::fill(m_frameBox, m_frameBox + 4, 0.0);
    std::fill(m_initialFrameBox, m_initialFrameBox + 4, 0.0);
    m_baselineBox.reset();
    m_dict.reset();
    m_savedAppearance.clear();
    m_savedRect.reset();
    m_service = nullptr;
    m_annotIndex = -1;
    m_composing = 0;
    m_anchor = m_caret = 0;
    m_caretAtLineEnd = 0;
    m_dragMode = 0;
    m_doc.reset();
    m_pendingStyle.reset();
    m_pendingPos = -1;
    m_annot = nullptr;
    m_annotObjNum = 0;
    m_model = nullptr;
    m_typewriter = 0;
    m_closing = 0;
    m_rotated = 0;
    m_baselineAngle = 0;
}

void CAnnotRichTextEdit::RestoreSavedAppearance() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!IsOpen()) return;
    {
        tavro::EditorPageHold hold(m_service, m_page);
        m_annot->dropAppearanceForm();
        m_annot->appearance.clear();
        if (!m_savedAppearance.isNull()) m_savedAppearance.copyTo(&m_annot->appearance);
        if (!(m_annot->flags & PageAnnotEditor::kUnrecordedMask & ~AnnotHiddenInView)) {
            const double *r = m_annot->rect;
            m_service->AddChange(m_page, m_annotIndex < 0 ? 0 : 1, r[0], r[1], r[2], r[3]);
        }
        if (m_annotIndex >= 0 && m_savedRect) {
            const double *s = m_savedRect.get();
            m_annot->setRect(m_dict->getDict(), s[0], s[1], s[2], s[3]);
            std::copy(s, s + 4, m_annotRect);
        }
        if (m_fonts) m_fonts->SelectFontForEngineFont(nullptr);
    }
    UpdatePlacement(0);
    if (m_annotIndex >= 0 && m_model && m_savedRect) std::copy(m_savedRect.get(), m_savedRect.get() + 4, m_model->rect);
}

std::u16string CAnnotRichTextEdit::GetPlainText() const {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    std::u16string text;
    if (!m_doc) return text;
    for (int i = 0; i + 1 < m_doc->getCount(); ++i) {
        const char16_t c = m_doc->getCell(i).ch;
        text += c == u'\r' ? u'\n' : c;
    }
    return text;
}

TQuad CAnnotRichTextEdit::GetTextBounds() const {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!IsOpen() || m_cellBoxes.empty()) return TQuad();
    double r[4] = {INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (size_t i = 0; i < m_cellBoxes.size(); ++i) {
        const Box b = CellBox(int(i));
        r[0] = std::min(r[0], b[0]), r[1] = std::min(r[1], b[1]);
        r[2] = std::max(r[2], b[2]), r[3] = std::max(r[3], b[3]);
    }
    return TextRectToAnnotQuad(r);
}
