#include "annotations/fieldedit/CAnnotTextEdit.h"

#include <algorithm>

#include "annotations/fieldedit/SavedAppearance.h"
#include <cmath>
#include <numbers>

#include "annotations/edit/EditorLocks.h"
#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/edit/book/EditorAnnotService.h"
#include "annotations/model/AnnotDrawing.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "annotations/model/CTavroAnnotation.h"
#include "annotations/richedit/EditorCaret.h"
#include "annotations/richedit/EditorPageHold.h"
#include "annotations/richedit/EditorPixels.h"
#include "annotations/richedit/RichEditLayoutEditor.h"
#include "annotations/richedit/RichEditText.h"
#include "book/BookPaint.h"
#include "book/BookRenderer.h"
#include "book/CPDFBook.h"
#include "bookscripts/BookFormModel.h"
#include "core/DynStringPtr.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/FieldFlags.h"
#include "document/PageAnnotation.h"
#include "forms/CFormModel.h"
#include "forms/FormText.h"
#include "gdiplus/GpBitmap.h"
#include "gdiplus/GpGraphics.h"
#include "ui/core/Services.h"
#include "ui/core/Window.h"
#include "writer/fonts/FontManager.h"
#include "writer/update/CDocUpdateEditor.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kPointsPerInch = 72;
// The editor's rectangle around the widget, and what a change repaints
// around it.
constexpr int kPlacementMargin = 10;
constexpr int kRepaintMargin = 2;
// The caret is this many device pixels wide.
constexpr int kCaretPixels = 2;
// A field value longer than this is cut when loaded: an outside file may
// hold any length, and every keystroke lays the whole text out again.
constexpr size_t kMaxEditedUnits = 1 << 16;

double NormalisedAngle(double a) {
    while (a > kPi) a -= 2 * kPi;
    while (a <= -kPi) a += 2 * kPi;
    return a;
}

// The widget's stored display text (a format's) set aside for a build, so
// that the raw text shows while editing, and put back after it.
class RawValueScope {
public:
    explicit RawValueScope(PageAnnotation *annot)
        : annot_(annot), value_(std::move(annot->pendingValue)), mode_(annot->pendingValueMode),
          editor_(annot->updateEditor) {
        annot_->pendingValueMode = 0;
    }
    ~RawValueScope() {
        annot_->pendingValue = std::move(value_);
        annot_->pendingValueMode = mode_;
        annot_->updateEditor = editor_;
    }
    RawValueScope(const RawValueScope &) = delete;
    RawValueScope &operator=(const RawValueScope &) = delete;

private:
    PageAnnotation *annot_;
    tavro::DynStringPtr value_;
    int mode_;
    AnnotAppearanceEditor *editor_;
};

}  // namespace

CAnnotTextEdit::CAnnotTextEdit(CPDFBook *book) : m_book(book) {}

CAnnotTextEdit::~CAnnotTextEdit() {
    StopBlink();
    LoadFromField(nullptr);
}

void CAnnotTextEdit::Create(plat::Window *view, const plat::ui::Rect &rect) {
    m_view = view;
    m_windowRect = rect;
}

void CAnnotTextEdit::Show(bool show) {
    if (m_visible == show) return;
    if (!show) InvalidateBox(kRepaintMargin, false);
    m_visible = show;
    if (show) {
        InvalidateBox(kRepaintMargin, false);
    } else {
        StopBlink();
        m_focused = false;
    }
}

intptr_t CAnnotTextEdit::SendToParent(int code, intptr_t lParam) { return m_view ? m_view->send(code, lParam) : 0; }

void CAnnotTextEdit::PostToParent(int code, intptr_t lParam) {
    if (m_view) m_view->post(code, lParam);
}

// --- loading

void CAnnotTextEdit::Unload() {
    StopBlink();
    if (m_annot && m_service && m_annotIndex >= 0) {
        m_service->SelectPage(m_page);
        const int index = m_service->FindAnnotByObjNum(m_annot->ref.num);
        if (index >= 0) m_service->SetHiddenInView(index, false);
        m_service->ReleasePage();
        m_book->FlushAnnotChanges();
        if (m_model) m_model->flags &= ~kAnnotFlagHiddenInView;
    }
    ClearUndo();
    m_charBoxes.clear();
    m_lineRanges.clear();
    std::fill(m_layoutBox, m_layoutBox + 4, 0.0);
    std::fill(m_textArea, m_textArea + 4, 0.0);
    std::fill(m_initialTextArea, m_initialTextArea + 4, 0.0);
    m_dict.reset();
    m_savedAppearance.clear();
    m_savedRect.reset();
    m_fieldIndex = m_widgetIndex = m_annotIndex = -1;
    m_multiline = m_readOnly = m_password = m_maxLen = 0;
    m_fieldFlags = 0;
    m_rotation = m_rotated = 0;
    m_composing = m_tracking = 0;
    m_anchor = m_caret = 0;
    m_pressAnchor = -1;
    m_text.clear();
    m_annot = nullptr;
    m_model = nullptr;
    m_fonts = nullptr;
    m_service = nullptr;
    m_formModel = nullptr;
}

void CAnnotTextEdit::LoadFromField(PageAnnotation *annot) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    Unload();
    if (!annot) return;
    m_service = tavro::AnnotEditorOf(*m_book);
    m_formModel = tavro::FormModelOf(*m_book);
    CDocUpdateEditor *update = m_service ? m_service->updateEditor() : nullptr;
    m_fonts = update ? dynamic_cast<tavro::FontManager *>(update->GetFontManager()) : nullptr;
    EngineDocument *doc = m_service ? m_service->document() : nullptr;
    if (!m_fonts || !doc) {
        m_service = nullptr;
        m_fonts = nullptr;
        return;
    }
    m_page = annot->getPageNumber();
    {
        tavro::DocumentLock docLock(*doc);
        m_dict = std::make_unique<PDFValue>();
        PDFValue fetched;
        doc->getXRef()->fetch(annot->ref.num, annot->ref.gen, &fetched);
        if (fetched.isDict()) update->CopyValue(fetched, m_dict.get(), nullptr);
        fetched.clear();
        // Without a dictionary there is nothing to build from: a new one
        // holds the text, and the file's appearance stays.
        if (!m_dict->isDict()) m_dict->initDict(doc->getXRef());
        m_rotation = annot->getRotation(m_dict->getDict());
        annot->appearance.copyTo(&m_savedAppearance);
        m_savedRect.reset(new double[4]);
        std::copy(annot->rect, annot->rect + 4, m_savedRect.get());
    }
    const double angle = m_rotation != 0 ? NormalisedAngle(m_rotation * kPi / 180) : 0;
    m_rotated = angle != 0 ? 1 : 0;
    const double c = m_rotated ? std::cos(angle) + 0.0 : 1, s = m_rotated ? std::sin(angle) + 0.0 : 0;
    m_toText[0] = c, m_toText[1] = s, m_toText[2] = -s, m_toText[3] = c;
    m_fromText[0] = c, m_fromText[1] = -s, m_fromText[2] = s, m_fromText[3] = c;
    m_annot = annot;
    auto *manager = dynamic_cast<CTavroAnnotManager *>(m_book->m_annotManager.get());
    m_model = manager ? manager->GetAnnotation(manager->FindByObjNum(annot->ref.num)) : nullptr;
    m_service->SelectPage(m_page);
    m_annotIndex = m_service->FindAnnotByObjNum(annot->ref.num);
    if (m_annotIndex >= 0) m_service->SetHiddenInView(m_annotIndex, true);
    m_service->ReleasePage();
    if (m_model) m_model->flags |= kAnnotFlagHiddenInView;

    std::u16string text;
    if (annot->isSubtype("Widget") && m_formModel) m_fieldIndex = m_formModel->FindFieldByWidget(annot->ref.num);
    if (m_fieldIndex >= 0) {
        m_widgetIndex = m_formModel->FindWidgetIndex(m_fieldIndex, annot->ref.num);
        text = tavro::TextStringToU16(m_formModel->GetFieldValue(m_fieldIndex).get());
        m_fieldFlags = m_formModel->GetFieldFlags(m_fieldIndex);
        m_multiline = m_fieldFlags & tavro::kFfMultiline ? 1 : 0;
        m_readOnly = m_fieldFlags & tavro::kFfReadOnly ? 1 : 0;
        m_password = m_fieldFlags & tavro::kFfPassword ? 1 : 0;
        m_maxLen = std::max(0, m_formModel->GetMaxLen(m_fieldIndex));
    } else {
        tavro::ScopedValue contents;
        m_dict->getDict()->getResolved("Contents", &contents);
        text = contents->isString() ? tavro::DecodedText(contents->getString()) : std::u16string();
    }
    if (text.size() > kMaxEditedUnits) text.resize(kMaxEditedUnits);
    m_undoFirst = std::make_unique<ATE_Undo>(0, 0);
    m_undoFirst->snapshot = text;
    m_undoCurrent = m_undoFirst.get();
    SetText(text);
    std::copy(m_textArea, m_textArea + 4, m_initialTextArea);
    m_windowRect = m_book->PageRectToDevice(m_page, m_annotRect).normalized().inflated(kPlacementMargin);
    Relayout();
    m_book->FlushAnnotChanges();
}

// --- the text and its appearance

int CAnnotTextEdit::SetText(const std::u16string &text) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_annot) return 0;
    tavro::EditorPageHold hold(m_service, m_page);
    m_text = text;
    WriteText();
    RebuildAppearance();
    return Length();
}

void CAnnotTextEdit::WriteText() {
    if (!m_dict || !m_dict->isDict()) return;
    // An empty text is written as one space: the copy always holds a value.
    const std::u16string written = m_text.empty() ? std::u16string(u" ") : m_text;
    m_dict->getDict()->set(m_fieldIndex < 0 ? "Contents" : "V", tavro::StringValue(tavro::MakeUcs2TextString(written)));
}

void CAnnotTextEdit::RebuildAppearance() {
    if (!m_annot || !m_fonts || !m_dict || !m_dict->isDict()) return;
    using FM = tavro::FontManager;
    m_fonts->charBoxes = std::make_unique<std::vector<FM::Box>>();
    m_fonts->charBoxes->reserve(m_text.size() + 2);
    m_fonts->lineRanges = std::make_unique<std::vector<FM::LineRange>>();
    m_fonts->lineRanges->reserve(m_text.size() + 2);
    m_fonts->bounds = std::make_unique<std::vector<FM::Box>>();
    EngineDocument *doc = m_service->document();
    const PDFValue *acroForm = doc && doc->getCatalog() ? doc->getCatalog()->getAcroForm() : nullptr;
    const PDFDict *acroDict = acroForm && acroForm->isDict() ? acroForm->getDict() : nullptr;
    tavro::RichEditLayoutEditor editor(m_fonts);
    PDFDict *d = m_dict->getDict();
    if (m_fieldIndex >= 0) {
        RawValueScope raw(m_annot);
        // An empty password field lays its one space out plain: a star
        // would stand where the caret goes.
        const bool plain = m_password && m_text.empty();
        if (plain) d->set("Ff", tavro::IntValue(m_fieldFlags & ~tavro::kFfPassword));
        m_annot->buildWidgetAppearance(d, d, acroDict, &editor, -1);
        if (plain) d->set("Ff", tavro::IntValue(m_fieldFlags));
    } else {
        m_annot->buildAppearance(d, acroDict, 1, &editor, nullptr, nullptr);
    }
    m_annot->dropAppearanceForm();
    m_charBoxes.clear();
    m_lineRanges.clear();
    for (const FM::Box &b : *m_fonts->charBoxes) m_charBoxes.push_back({b.left, b.bottom, b.right, b.top});
    for (const FM::LineRange &r : *m_fonts->lineRanges) m_lineRanges.push_back({r.first, r.last});
    const std::vector<FM::Box> bounds = *m_fonts->bounds;
    m_fonts->charBoxes.reset();
    m_fonts->lineRanges.reset();
    m_fonts->bounds.reset();
    const FM::Box zero{0, 0, 0, 0};
    const FM::Box layout = bounds.empty() ? zero : bounds[0], area = bounds.size() > 1 ? bounds[1] : zero;
    m_layoutBox[0] = layout.left, m_layoutBox[1] = layout.bottom, m_layoutBox[2] = layout.right,
    m_layoutBox[3] = layout.top;
    m_textArea[0] = area.left, m_textArea[1] = area.bottom, m_textArea[2] = area.right, m_textArea[3] = area.top;
    std::copy(m_annot->rect, m_annot->rect + 4, m_annotRect);
}

std::u16string CAnnotTextEdit::GetText() const {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_text;
}

void CAnnotTextEdit::Relayout() {
    if (!m_annot) return;
    if (m_model) m_model->DropCachedImage(m_book);
    if (m_book->m_bitmaps) m_book->m_bitmaps->InvalidateAnnotBitmaps(m_page, m_annot->ref.num);
    if (!m_view || !m_visible) return;
    const plat::ui::Rect target = m_book->PageRectToDevice(m_page, m_annotRect).normalized().inflated(kPlacementMargin);
    if (!(target == m_windowRect)) {
        InvalidateBox(kRepaintMargin, false);
        m_windowRect = target;
    }
    InvalidateBox(kRepaintMargin, false);
}

void CAnnotTextEdit::Refresh() {
    if (m_annot && m_visible) InvalidateBox(kRepaintMargin, true);
}

void CAnnotTextEdit::InvalidateBox(int grow, bool update) {
    if (!m_view) return;
    m_view->invalidate(m_windowRect.inflated(grow));
    if (update) m_view->update();
}

void CAnnotTextEdit::RevertAppearance() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_annot) return;
    {
        tavro::EditorPageHold hold(m_service, m_page);
        RestoreSavedAppearance(m_service, m_page, m_annot, m_savedAppearance);
        if (m_fieldIndex < 0 && m_annotIndex >= 0 && m_savedRect && m_dict && m_dict->isDict()) {
            const double *s = m_savedRect.get();
            m_annot->setRect(m_dict->getDict(), s[0], s[1], s[2], s[3]);
            std::copy(s, s + 4, m_annotRect);
        }
    }
    Relayout();
    if (m_fieldIndex < 0 && m_model && m_savedRect) std::copy(m_savedRect.get(), m_savedRect.get() + 4, m_model->rect);
}

// --- geometry

TFPoint CAnnotTextEdit::TextOrigin() const {
    const double *b = m_layoutBox;
    switch (m_rotation) {
        case 90: return {b[0], b[1]};
        case 180: return {b[2], b[1]};
        case 270: return {b[2], b[3]};
        default: return {b[0], b[3]};
    }
}

TFPoint CAnnotTextEdit::DeviceToText(tavro::BookPoint p) const {
    float x = 0, y = 0;
    if (!m_book->DeviceToPagePointOn(m_page, &x, &y, p.x, p.y)) return {0, 0};
    const TFPoint o = TextOrigin();
    const double ax = x - m_annotRect[0] - o.x, ay = y - m_annotRect[1] - o.y;
    if (!m_rotated) return {ax, ay};
    return {m_fromText[0] * ax + m_fromText[2] * ay, m_fromText[1] * ax + m_fromText[3] * ay};
}

TFPoint CAnnotTextEdit::TextToDevice(TFPoint p) const {
    const TFPoint o = TextOrigin();
    double x = p.x, y = p.y;
    if (m_rotated) {
        x = m_toText[0] * p.x + m_toText[2] * p.y;
        y = m_toText[1] * p.x + m_toText[3] * p.y;
    }
    const tavro::BookPoint d = m_book->PagePointToDeviceD(m_page, x + o.x + m_annotRect[0], y + o.y + m_annotRect[1]);
    return {double(d.x), double(d.y)};
}

TQuad CAnnotTextEdit::TextRectToDevice(const double *r) const {
    return TQuad(TextToDevice({r[0], r[1]}), TextToDevice({r[2], r[1]}), TextToDevice({r[2], r[3]}),
                 TextToDevice({r[0], r[3]}));
}

CAnnotTextEdit::Box CAnnotTextEdit::CharBox(int i) const {
    if (i < 0 || i >= int(m_charBoxes.size())) return {0, 0, 0, 0};
    const Box &b = m_charBoxes[size_t(i)];
    return {std::min(b[0], b[2]), std::min(b[1], b[3]), std::max(b[0], b[2]), std::max(b[1], b[3])};
}

TQuad CAnnotTextEdit::CharQuad(int position) const {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const Box b = CharBox(position);
    return TextRectToDevice(b.data());
}

int CAnnotTextEdit::LineOfPos(int position) const {
    if (m_lineRanges.empty()) return -1;
    if (position < 0) return 0;
    if (position > Length()) return int(m_lineRanges.size()) - 1;
    for (size_t i = 0; i < m_lineRanges.size(); ++i)
        if (position >= m_lineRanges[i][0] && position <= m_lineRanges[i][1]) return int(i);
    return -1;
}

int CAnnotTextEdit::PosInLine(int line, double x) const {
    if (line < 0 || line >= int(m_lineRanges.size())) return 0;
    const int f = m_lineRanges[size_t(line)][0], l = m_lineRanges[size_t(line)][1];
    if (f == l) return f;
    const Box bf = CharBox(f), bl = CharBox(l);
    if (m_charBoxes[size_t(f)][0] < m_charBoxes[size_t(l)][2]) {
        if (x <= bf[0]) return f;
        if (x >= bl[2]) return l;
    } else {
        if (x >= bl[2]) return f;
        if (x <= bl[0]) return l;
    }
    int best = -1;
    for (int i = f; i <= l && best < 0; ++i) {
        const Box b = CharBox(i);
        if (x >= b[0] && x <= b[2]) best = i;
    }
    // In a gap between boxes the nearest box decides.
    if (best < 0) {
        double distance = INFINITY;
        for (int i = f; i <= l; ++i) {
            const Box b = CharBox(i);
            const double d = std::min(std::abs(x - b[0]), std::abs(x - b[2]));
            if (d < distance) distance = d, best = i;
        }
    }
    const Box b = CharBox(best);
    return std::abs(b[2] - x) <= std::abs(x - b[0]) && best < Length() ? best + 1 : best;
}

int CAnnotTextEdit::HitPosition(tavro::BookPoint point) const {
    if (m_text.empty() || m_lineRanges.empty()) return 0;
    const TFPoint p = DeviceToText(point);
    const int lines = int(m_lineRanges.size());
    int line = lines - 1;
    for (int i = 0; i < lines; ++i) {
        if (p.y >= CharBox(m_lineRanges[size_t(i)][0])[1] ||
            (i + 1 < lines && p.y > CharBox(m_lineRanges[size_t(i) + 1][0])[3])) {
            line = i;
            break;
        }
    }
    return PosInLine(line, p.x);
}

int CAnnotTextEdit::SetCaretAtPoint(tavro::BookPoint point) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_annot) return 0;
    const int pos = HitPosition(point);
    SetSelection(pos, pos);
    ShowCaret(false);
    Refresh();
    return pos;
}

void CAnnotTextEdit::SelectFrom(int position) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_annot) return;
    SetSelection(std::clamp(position, 0, Length()), Length());
    ShowCaret(false);
    Refresh();
}

void CAnnotTextEdit::SetSelection(int anchor, int caret) {
    m_anchor = anchor;
    m_caret = caret;
}

// --- caret

bool CAnnotTextEdit::ComposingHangul() const {
    if (!m_composing) return false;
    const int a = std::min(m_anchor, m_caret), b = std::max(m_anchor, m_caret);
    return b - a == 1 && a < Length() && tavro::IsComposedHangul(m_text[size_t(a)]);
}

bool CAnnotTextEdit::GetCaretQuad(TQuad *quad) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_annot || int(m_charBoxes.size()) <= std::clamp(m_caret, 0, Length())) return false;
    if (ComposingHangul()) {
        const Box b = CharBox(std::min(m_anchor, m_caret));
        *quad = TextRectToDevice(b.data());
        return true;
    }
    const double resolution = tavro::RendererResolution(m_book);
    const double width = kCaretPixels * kPointsPerInch / (resolution > 0 ? resolution : kPointsPerInch);
    const Box b = CharBox(std::clamp(m_caret, 0, Length()));
    const double r[4] = {b[0], b[1], b[0] + width, b[3]};
    *quad = TextRectToDevice(r);
    return true;
}

void CAnnotTextEdit::ShowCaret(bool scroll) {
    if (!m_visible || !m_annot) return;
    TQuad q;
    if (!GetCaretQuad(&q)) return;
    m_caretWidth = int(std::lround(q.xMax - q.xMin));
    m_caretHeight = int(std::lround(q.yMax - q.yMin));
    m_caretShown = true;
    if (m_focused) StartBlink();
    InvalidateBox(kRepaintMargin, false);
    if (scroll) ScrollCaretIntoView();
}

void CAnnotTextEdit::StartBlink() {
    m_blink.Start(kCaretBlink, [this] {
        m_caretShown = !m_caretShown;
        TQuad q;
        if (m_view && GetCaretQuad(&q)) tavro::InvalidateCaretQuad(m_view, q);
    });
}

void CAnnotTextEdit::StopBlink() { m_blink.Stop(); }

void CAnnotTextEdit::ScrollCaretIntoView() {
    TQuad q;
    if (m_view && GetCaretQuad(&q)) tavro::ScrollCaretQuadIntoView(m_view, m_book, q);
}

// --- painting

void CAnnotTextEdit::Paint(tavro::ViewDC *dc) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_annot || !m_visible || !dc || !dc->pixels) return;
    DrawAnnotImage(dc);
    DrawSelection(dc);
    DrawCaret(dc);
}

void CAnnotTextEdit::DrawAnnotImage(tavro::ViewDC *dc) {
    tavro::DrawEditedAnnotImage(dc, m_book, m_view, m_windowRect, m_page, m_annot, m_annotRect);
}

void CAnnotTextEdit::DrawSelection(tavro::ViewDC *dc) {
    const int n = Length();
    if (m_anchor == m_caret || int(m_charBoxes.size()) < n + 1 || m_lineRanges.empty() || ComposingHangul()) return;
    const int lo = std::max(0, std::min(m_anchor, m_caret)), hi = std::min(std::max(m_anchor, m_caret), n) - 1;
    const int firstLine = LineOfPos(lo), lastLine = LineOfPos(hi);
    if (firstLine < 0 || lastLine < 0) return;
    for (int line = firstLine; line <= lastLine; ++line) {
        const int a = std::max(lo, int(m_lineRanges[size_t(line)][0]));
        const int b = std::min(hi, int(m_lineRanges[size_t(line)][1]));
        if (b < a) continue;
        Box band = CharBox(a);
        for (int i = a; i <= b; ++i) {
            const Box c = CharBox(i);
            band[0] = std::min(band[0], c[0]);
            band[2] = std::max(band[2], c[2]);
        }
        if (band[2] == band[0]) band[2] = band[0] + (band[3] - band[1]) / 4;
        const TQuad q = TextRectToDevice(band.data());
        tavro::PaintSelectionBand(*dc, q, m_composing);
    }
}

void CAnnotTextEdit::DrawCaret(tavro::ViewDC *dc) {
    if (!m_focused || !m_caretShown || m_caretWidth < 1 || m_caretHeight < 1) return;
    TQuad q;
    if (!GetCaretQuad(&q)) return;
    tavro::PaintCaret(*dc, q, ComposingHangul());
}
