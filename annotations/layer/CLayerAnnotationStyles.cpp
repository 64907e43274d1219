// The Annotation Edit tab's styles on the selected annotations: font,
// size, colours, fill, opacity, line width, the text styles and
// alignment, each one undo step, kept in the kind's default style; the
// editor open takes font, size and text colour itself; and the tab shows
// the selection's common values.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/layer/AnnotStyleUndo.h"
#include "annotations/layer/CLayerAnnotation.h"
#include "annotations/layer/PopupNoteWindow.h"
#include "annotations/model/AnnotMarks.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "annotations/richedit/AnnotStyleNames.h"
#include "annotations/richedit/CAnnotRichTextEdit.h"
#include "base/Utf16.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/UndoStack.h"
#include "commands/CommandIds.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "document/PageAnnotation.h"
#include "gdiplus/GpBitmap.h"
#include "view/creators/CreatorServices.h"

using namespace tavro;

namespace {

constexpr int kSizeScale = 100;
constexpr int kOpacityMax = 100;
constexpr double kPercent = 100.0;

CTavroFreeTextAnnot *FreeTextOf(CTavroAnnotation *model) {
    return model && model->type == kAnnotFreeText ? dynamic_cast<CTavroFreeTextAnnot *>(model) : nullptr;
}

// The argument of a size request is hundredths of a point; a size is the
// same when they agree in hundredths, rounded.
bool SameSize(intptr_t hundredths, double size) { return hundredths == intptr_t(std::trunc(size * kSizeScale + 0.5)); }

std::u16string TextOfEvent(intptr_t arg) {
    const auto *text = reinterpret_cast<const char16_t *>(arg);
    return text ? std::u16string(text) : std::u16string();
}

// The style part after the first hyphen.
std::u16string StylePart(const std::u16string &name, std::u16string *family) {
    const size_t dash = name.find(u'-');
    if (family) *family = dash == std::u16string::npos ? name : name.substr(0, dash);
    return dash == std::u16string::npos ? std::u16string() : name.substr(dash + 1);
}

bool IsBold(const std::u16string &name) { return StylePart(name, nullptr).rfind(u"Bold", 0) == 0; }
bool IsItalic(const std::u16string &name) {
    const std::u16string style = StylePart(name, nullptr);
    return style.find(u"Italic") != std::u16string::npos || style.find(u"Oblique") != std::u16string::npos;
}

void EraseAll(std::u16string *s, const std::u16string &part) {
    for (size_t at = s->find(part); at != std::u16string::npos; at = s->find(part)) s->erase(at, part.size());
}

std::u16string WithBold(const std::u16string &name, bool bold) {
    std::u16string family, style = StylePart(name, &family);
    if (bold)
        style.insert(0, u"Bold");
    else
        EraseAll(&style, u"Bold");
    return style.empty() ? family : family + u"-" + style;
}

std::u16string WithItalic(const std::u16string &name, bool italic) {
    std::u16string family, style = StylePart(name, &family);
    if (italic) {
        style += u"Italic";
    } else {
        EraseAll(&style, u"Italic");
        EraseAll(&style, u"Oblique");
    }
    return ResolveFontStyleName(style.empty() ? family : family + u"-" + style);
}

std::u16string Utf16Of(const char *text) { return plat::Utf8ToUtf16(text); }

std::u16string Formatted(const char *format, double value) {
    char text[64];
    snprintf(text, sizeof text, format, value);
    return Utf16Of(text);
}

}  // namespace

// --- the frame

bool CLayerAnnotation::StyleFrameReady() const {
    return HasDocument() && !m_selection.empty() && Manager() && tavro::BookAnnotEditor(m_book);
}

void CLayerAnnotation::PushStyleRecord(std::unique_ptr<CUndoInfo> record) {
    CUndoStack *undo = m_book->m_undoStack.get();
    if (undo && record && undo->GetState() == CUndoStack::kRecording) undo->Push(std::move(record));
}

void CLayerAnnotation::StyleChanged(CTavroAnnotation *model) {
    // An open note's picture is made again.
    if (model->popupOpen > 0) model->SetPopupBitmap(nullptr);
    model->DropCachedImage(m_book);
}

void CLayerAnnotation::FinishStyleChange(int changed) {
    if (changed <= 0) return;
    MarkChanged();
    m_book->FlushAnnotChanges();
    Send(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsChanged, -1));
    Invalidate();
}

CTavroAnnotation *CLayerAnnotation::DefaultStyleOf(const CTavroAnnotation *model) {
    CTavroAnnotManager *manager = Manager();
    return manager ? manager->GetDefaultStyle(model->type + 1000 * model->GetVariant()) : nullptr;
}

void CLayerAnnotation::SaveDefaults() {
    if (CTavroAnnotManager *manager = Manager()) manager->SaveDefaultStyles();
}

// Runs visit on every selected model that passes, with its annotation's
// index (-1 when it is not on its page) while the page is selected.
int CLayerAnnotation::VisitSelection(const std::function<bool(CTavroAnnotation *)> &passes,
                                     const std::function<bool(CTavroAnnotation *, PageAnnotEditor &, int)> &visit) {
    PageAnnotEditor *editor = tavro::BookAnnotEditor(m_book);
    if (!editor) return 0;
    int changed = 0;
    for (const tavro::AnnotSelection::Entry &entry : m_selection.entries()) {
        CTavroAnnotation *model = entry.model;
        if (!model || !passes(model)) continue;
        bool written = false;
        {
            AnnotPageSelection selection(*editor, model->page);
            const int at = selection.locked() ? editor->FindAnnotByObjNum(model->annotNumber) : -1;
            written = visit(model, *editor, at);
        }
        if (written) {
            StyleChanged(model);
            ++changed;
        }
    }
    return changed;
}

bool CLayerAnnotation::WriteAnnotFontName(CTavroAnnotation *m, PageAnnotEditor &editor, int at,
                                          const std::u16string &oldName, const std::u16string &name,
                                          const std::u16string &recordedName) {
    const std::string utf8 = plat::Utf16ToUtf8(name);
    double r0[4], b0[4], r1[4], b1[4];
    editor.GetRect(at, &r0[0], &r0[1], &r0[2], &r0[3]);
    editor.GetRect(at, &b0[0], &b0[1], &b0[2], &b0[3], true);
    const tavro::DynStringPtr current = editor.GetFontName(at);
    if (current && utf8 == current->getCString()) return false;
    if (editor.SetFontName(at, utf8.c_str()) <= 0) return false;
    editor.GetRect(at, &r1[0], &r1[1], &r1[2], &r1[3]);
    editor.GetRect(at, &b1[0], &b1[1], &b1[2], &b1[3], true);
    tavro::RefitModel(editor, at, m);
    PushStyleRecord(std::make_unique<CUndoAnnotSetFontName>(m->page, m->annotNumber, oldName, recordedName,
                                                            AnnotStyleRects{r0, r1, b0, b1}));
    return true;
}

// --- the operations

int CLayerAnnotation::SetSelectionFontName(const std::u16string &face) {
    if (!StyleFrameReady() || face.empty()) return 0;
    const std::u16string name = ResolveFontStyleName(face);
    bool any = false;
    const int changed = VisitSelection([](CTavroAnnotation *m) { return FreeTextOf(m) != nullptr; },
                                       [&](CTavroAnnotation *m, PageAnnotEditor &editor, int at) {
                                           CTavroFreeTextAnnot *text = FreeTextOf(m);
                                           const std::u16string oldName = text->fontName;
                                           if (text->fontName != name) text->SetFontName(name);
                                           if (at < 0 || !WriteAnnotFontName(m, editor, at, oldName, name, face))
                                               return false;
                                           if (auto *d = FreeTextOf(DefaultStyleOf(m)); d && d->fontName != name)
                                               d->SetFontName(name), any = true;
                                           return true;
                                       });
    if (any) SaveDefaults();
    FinishStyleChange(changed);
    return changed;
}

int CLayerAnnotation::SetSelectionFontSize(intptr_t hundredths) {
    if (!StyleFrameReady() || hundredths <= 0) return 0;
    const double size = double(hundredths) / kSizeScale;
    bool any = false;
    const int changed =
        VisitSelection([](CTavroAnnotation *m) { return FreeTextOf(m) != nullptr; },
                       [&](CTavroAnnotation *m, PageAnnotEditor &editor, int at) {
                           if (at < 0) return false;
                           CTavroFreeTextAnnot *text = FreeTextOf(m);
                           if (!SameSize(hundredths, text->fontSize)) text->fontSize = size;
                           const double oldSize = editor.GetFontSize(at);
                           if (SameSize(hundredths, oldSize)) return false;
                           double r0[4], b0[4], r1[4], b1[4];
                           editor.GetRect(at, &r0[0], &r0[1], &r0[2], &r0[3]);
                           editor.GetRect(at, &b0[0], &b0[1], &b0[2], &b0[3], true);
                           if (editor.SetFontSize(at, size) <= 0) return false;
                           editor.GetRect(at, &r1[0], &r1[1], &r1[2], &r1[3]);
                           editor.GetRect(at, &b1[0], &b1[1], &b1[2], &b1[3], true);
                           tavro::RefitModel(editor, at, m);
                           SendText(DOC_EVENT_ANNOT_FONT_SIZE_SHOW, Formatted("%.2f pt", editor.GetFontSize(at)));
                           PushStyleRecord(std::make_unique<CUndoAnnotSetFontSize>(
                               m->page, m->annotNumber, oldSize, size, AnnotStyleRects{r0, r1, b0, b1}));
                           if (auto *d = FreeTextOf(DefaultStyleOf(m)); d && d->fontSize != size)
                               d->fontSize = size, any = true;
                           return true;
                       });
    if (any) SaveDefaults();
    FinishStyleChange(changed);
    return changed;
}

// The colour operations: which models, which colour of the PDF, which of
// the model.
int CLayerAnnotation::SetSelectionColorOf(int target, int64_t color) {
    if (!StyleFrameReady()) return 0;
    double rgb[3];
    tavro::ComponentsOfStyleColor(color, rgb);
    bool any = false;
    const auto passes = [&](CTavroAnnotation *m) {
        switch (target) {
            case CUndoAnnotSetColor::kMainColor: return AnnotHasLineColor(m);
            case CUndoAnnotSetColor::kFillColor: return m->HasFillColor();
            default: return FreeTextOf(m) != nullptr;
        }
    };
    const auto modelColor = [&](CTavroAnnotation *m) -> int64_t {
        switch (target) {
            case CUndoAnnotSetColor::kMainColor: return m->color;
            case CUndoAnnotSetColor::kFillColor: return m->fillColor;
            default: return FreeTextOf(m)->textColor;
        }
    };
    const auto setModel = [&](CTavroAnnotation *m) {
        switch (target) {
            case CUndoAnnotSetColor::kMainColor: m->color = uint32_t(color); break;
            case CUndoAnnotSetColor::kFillColor: m->fillColor = int32_t(color); break;
            default: FreeTextOf(m)->textColor = uint32_t(color); break;
        }
    };
    const CTavroAnnotation *lastVisited = nullptr;
    const int changed = VisitSelection(passes, [&](CTavroAnnotation *m, PageAnnotEditor &editor, int at) {
        lastVisited = m;
        if (modelColor(m) != color) setModel(m);
        if (at < 0) return false;
        double old[3] = {-1, -1, -1};
        const bool has = target == CUndoAnnotSetColor::kMainColor ? editor.GetColor(at, &old[0], &old[1], &old[2])
                         : target == CUndoAnnotSetColor::kFillColor
                             ? editor.GetFillColor(at, &old[0], &old[1], &old[2])
                             : editor.GetTextColor(at, &old[0], &old[1], &old[2]);
        if (!has) {
            const double none = target == CUndoAnnotSetColor::kTextColor ? 0 : -1;
            old[0] = old[1] = old[2] = none;
        }
        const int64_t current = has ? tavro::StyleColorOfComponents(old) : (target == 2 ? 0 : -1);
        if (current == color) return false;
        const int written = target == CUndoAnnotSetColor::kMainColor ? editor.SetColor(at, rgb[0], rgb[1], rgb[2])
                            : target == CUndoAnnotSetColor::kFillColor
                                ? editor.SetFillColor(at, rgb[0], rgb[1], rgb[2])
                                : editor.SetTextColor(at, rgb[0], rgb[1], rgb[2]);
        if (written <= 0) return false;
        PushStyleRecord(std::make_unique<CUndoAnnotSetColor>(m->page, m->annotNumber, old, rgb, target));
        if (CTavroAnnotation *d = DefaultStyleOf(m); d && modelColor(d) != color) setModel(d), any = true;
        return true;
    });
    if (any) SaveDefaults();
    // A note being typed into takes the line colour at once.
    if (target == CUndoAnnotSetColor::kMainColor && lastVisited && m_noteWindow && m_noteWindow->TextHasFocus())
        m_noteWindow->SetColor(lastVisited->color);
    if (changed > 0) CommitRichTextEditor();
    FinishStyleChange(changed);
    return changed;
}

int CLayerAnnotation::SetSelectionOpacity(int percent, int step) {
    if (!StyleFrameReady()) return 0;
    CUndoStack *undo = m_book->m_undoStack.get();
    const bool grouped = undo && undo->BeginGroup(m_book->m_firstShownPage) > 0;
    bool any = false;
    const int changed = VisitSelection(
        [](CTavroAnnotation *) { return true; },
        [&](CTavroAnnotation *m, PageAnnotEditor &editor, int at) {
            if (at >= 0 && editor.IsFormStamp(at)) return false;
            const int p = std::clamp(step ? m->opacity + step : percent, 0, kOpacityMax);
            const int old = m->opacity;
            if (m->opacity != p) m->opacity = p;
            if (at < 0 || editor.GetOpacity(at) == p / kPercent) return false;
            if (editor.SetOpacity(at, p / kPercent) <= 0) return false;
            PushStyleRecord(std::make_unique<CUndoAnnotSetTransparency>(m->page, m->annotNumber, old, p));
            if (CTavroAnnotation *d = DefaultStyleOf(m); d && d->opacity != p) d->opacity = p, any = true;
            return true;
        });
    if (grouped) undo->EndGroup();
    if (any) SaveDefaults();
    FinishStyleChange(changed);
    return changed;
}

int CLayerAnnotation::SetSelectionBorderWidth(double width) {
    if (!StyleFrameReady()) return 0;
    CUndoStack *undo = m_book->m_undoStack.get();
    const bool grouped = undo && undo->BeginGroup(m_book->m_firstShownPage) > 0;
    bool any = false;
    const int changed = VisitSelection(
        [](CTavroAnnotation *m) { return m->HasBorderWidth(); },
        [&](CTavroAnnotation *m, PageAnnotEditor &editor, int at) {
            if (at < 0) return false;
            const double old = m->GetLineWidth();
            if (old != width) m->SetLineWidth(width);
            const bool differs = editor.GetBorderWidth(at) != width;
            const int written = tavro::WriteBorderWidth(editor, at, m, width, false);
            if (!differs || written <= 0) return false;
            PushStyleRecord(std::make_unique<CUndoAnnotSetBorderStyle>(m->page, m->annotNumber, old, width));
            if (CTavroAnnotation *d = DefaultStyleOf(m); d && d->GetLineWidth() != width)
                d->SetLineWidth(width), any = true;
            return true;
        });
    if (grouped) undo->EndGroup();
    if (any) SaveDefaults();
    FinishStyleChange(changed);
    return changed;
}

void CLayerAnnotation::OnFontStyleCommand(int id) {
    CTavroFreeTextAnnot *reference = FreeTextOf(m_selection.primary());
    if (!StyleFrameReady() || !reference) return;
    CUndoStack *undo = m_book->m_undoStack.get();
    const bool grouped = undo && undo->BeginGroup(m_book->m_firstShownPage) > 0;
    int changed = 0;
    if (id == kCmdBold || id == kCmdItalic) {
        const bool bold = id == kCmdBold;
        const bool wanted = !(bold ? IsBold(reference->fontName) : IsItalic(reference->fontName));
        changed = VisitSelection(
            [&](CTavroAnnotation *m) {
                CTavroFreeTextAnnot *t = FreeTextOf(m);
                return t && (bold ? IsBold(t->fontName) : IsItalic(t->fontName)) != wanted;
            },
            [&](CTavroAnnotation *m, PageAnnotEditor &editor, int at) {
                CTavroFreeTextAnnot *t = FreeTextOf(m);
                const std::u16string oldName = t->fontName;
                const std::u16string name = bold ? WithBold(oldName, wanted) : WithItalic(oldName, wanted);
                t->SetFontName(name);
                if (at < 0 || !WriteAnnotFontName(m, editor, at, oldName, name, name)) return false;
                if (auto *d = FreeTextOf(DefaultStyleOf(m))) d->SetFontName(name);
                return true;
            });
    } else if (id == kCmdTextUnderline || id == kCmdTextStrikeOut) {
        const bool underline = id == kCmdTextUnderline;
        const int32_t wanted = (underline ? reference->underline : reference->strikeOut) ? 0 : 1;
        changed = VisitSelection(
            [&](CTavroAnnotation *m) {
                CTavroFreeTextAnnot *t = FreeTextOf(m);
                return t && (underline ? t->underline : t->strikeOut) != wanted;
            },
            [&](CTavroAnnotation *m, PageAnnotEditor &editor, int at) {
                CTavroFreeTextAnnot *t = FreeTextOf(m);
                (underline ? t->underline : t->strikeOut) = wanted;
                if (at < 0) return false;
                const int written = underline ? editor.SetUnderline(at, wanted) : editor.SetStrikeThrough(at, wanted);
                if (written <= 0) return false;
                tavro::RefitModel(editor, at, m);
                PushStyleRecord(std::make_unique<CUndoAnnotSetFontStyle>(
                    m->page, m->annotNumber, wanted,
                    underline ? CUndoAnnotSetFontStyle::kUnderline : CUndoAnnotSetFontStyle::kStrikeOut));
                return true;
            });
    } else {
        const int align = id - kCmdAlignTextLeft;
        changed = VisitSelection(
            [&](CTavroAnnotation *m) {
                CTavroFreeTextAnnot *t = FreeTextOf(m);
                return t && !t->typewriter && t->textAlign != align;
            },
            [&](CTavroAnnotation *m, PageAnnotEditor &editor, int at) {
                CTavroFreeTextAnnot *t = FreeTextOf(m);
                const int32_t old = t->textAlign;
                t->textAlign = align;
                if (at < 0 || editor.SetAlignment(at, align) <= 0) return false;
                tavro::RefitModel(editor, at, m);
                PushStyleRecord(std::make_unique<CUndoAnnotSetTextAlign>(m->page, m->annotNumber, old, align));
                return true;
            });
    }
    if (grouped) undo->EndGroup();
    FinishStyleChange(changed);
    if (changed > 0 && (id == kCmdBold || id == kCmdItalic))
        SendText(DOC_EVENT_ANNOT_FONT_FACE_SHOW, FreeTextOf(m_selection.primary())->fontName);
}

// --- the ribbon's requests and what it shows

void CLayerAnnotation::SendText(int code, const std::u16string &text) {
    m_shownTexts[code] = text;
    Send(code, reinterpret_cast<intptr_t>(text.c_str()));
}

void CLayerAnnotation::ShowControlText(int code, const std::u16string &text) {
    const auto shown = m_shownTexts.find(code);
    if (shown == m_shownTexts.end() || shown->second != text) SendText(code, text);
}

void CLayerAnnotation::ShowControlColor(int code, int64_t color) {
    const auto shown = m_shownColors.find(code);
    if (shown != m_shownColors.end() && shown->second == color) return;
    m_shownColors[code] = color;
    Send(code, intptr_t(int32_t(color)));
}

int64_t CLayerAnnotation::CommonColor(const std::function<bool(const CTavroAnnotation &)> &passes,
                                      const std::function<int64_t(const CTavroAnnotation &)> &color) const {
    bool found = false;
    int64_t common = -1;
    for (const auto &entry : m_selection.entries()) {
        if (!entry.model || !passes(*entry.model)) continue;
        const int64_t c = color(*entry.model);
        if (found && c != common) return -1;
        found = true;
        common = c;
    }
    return common;
}

bool CLayerAnnotation::SelectionHasNonFormStamp() const {
    PageAnnotEditor *editor = tavro::BookAnnotEditor(m_book);
    for (const auto &entry : m_selection.entries()) {
        if (!entry.model) continue;
        if (!editor) return true;
        AnnotPageSelection selection(*editor, entry.model->page);
        const int at = selection.locked() ? editor->FindAnnotByObjNum(entry.model->annotNumber) : -1;
        if (at < 0 || !editor->IsFormStamp(at)) return true;
    }
    return false;
}

int CLayerAnnotation::OnStyleRequest(uint32_t code, intptr_t arg) {
    if (RichTextEditorOpen() && (code == DOC_EVENT_ANNOT_FONT_FACE_SET || code == DOC_EVENT_ANNOT_FONT_SIZE_SET ||
                                 code == DOC_EVENT_ANNOT_FONT_COLOR_SET))
        return EditorStyleRequest(code, arg);
    CUndoStack *undo = m_book ? m_book->m_undoStack.get() : nullptr;
    // The requests up to No Fill are one step each; the others group their
    // own.
    const bool dispatchGroup = code <= DOC_EVENT_ANNOT_NO_FILL_SET;
    const bool grouped = dispatchGroup && undo && undo->BeginGroup(m_book->m_currentPage) > 0;
    switch (code) {
        case DOC_EVENT_ANNOT_FONT_FACE_SET: SetSelectionFontName(TextOfEvent(arg)); break;
        case DOC_EVENT_ANNOT_FONT_SIZE_SET: SetSelectionFontSize(arg); break;
        case DOC_EVENT_ANNOT_LINE_COLOR_SET: SetSelectionColorOf(CUndoAnnotSetColor::kMainColor, int32_t(arg)); break;
        case DOC_EVENT_ANNOT_FONT_COLOR_SET: SetSelectionColorOf(CUndoAnnotSetColor::kTextColor, int32_t(arg)); break;
        case DOC_EVENT_ANNOT_FILL_COLOR_SET: SetSelectionColorOf(CUndoAnnotSetColor::kFillColor, int32_t(arg)); break;
        case DOC_EVENT_ANNOT_NO_FILL_SET: SetSelectionColorOf(CUndoAnnotSetColor::kFillColor, -1); break;
        case DOC_EVENT_ANNOT_OPACITY_SET: SetSelectionOpacity(int(std::clamp<intptr_t>(arg, 0, kOpacityMax)), 0); break;
        case DOC_EVENT_ANNOT_OPACITY_STEP:
            SetSelectionOpacity(0, int(std::clamp<intptr_t>(arg, -kOpacityMax, kOpacityMax)));
            break;
        case DOC_EVENT_ANNOT_LINE_WIDTH_SET: SetSelectionBorderWidth(double(arg) / kSizeScale); break;
        default: break;
    }
    if (grouped) undo->EndGroup();
    return 0;
}

int CLayerAnnotation::EditorStyleRequest(uint32_t code, intptr_t arg) {
    CAnnotRichTextEdit *editor = m_activeEditor;
    CTavroAnnotManager *manager = Manager();
    CTavroAnnotation *model = nullptr;
    if (manager && editor->GetAnnot())
        model = manager->GetAnnotation(manager->FindByObjNum(editor->GetAnnot()->ref.num));
    CTavroAnnotation *defaults = model ? DefaultStyleOf(model) : nullptr;
    auto *text = FreeTextOf(defaults);
    bool differs = false;
    if (code == DOC_EVENT_ANNOT_FONT_FACE_SET) {
        const std::u16string name = ResolveFontStyleName(TextOfEvent(arg));
        if (name.empty()) return 1;
        editor->SetSelectionFontName(plat::Utf16ToUtf8(name).c_str());
        if (text && text->fontName != name) text->SetFontName(name), differs = true;
    } else if (code == DOC_EVENT_ANNOT_FONT_SIZE_SET) {
        if (arg <= 0) return 1;
        const double size = double(arg) / kSizeScale;
        editor->SetSelectionFontSize(size);
        if (text && text->fontSize != size) text->fontSize = size, differs = true;
    } else {
        double rgb[3];
        tavro::ComponentsOfStyleColor(int32_t(arg), rgb);
        if (rgb[0] < 0) return 1;
        editor->SetSelectionColor(rgb[0], rgb[1], rgb[2]);
        if (text && text->textColor != uint32_t(arg)) text->textColor = uint32_t(arg), differs = true;
    }
    if (differs) SaveDefaults();
    return 1;
}

void CLayerAnnotation::UpdateStyleControls(int activateTab) {
    if (!IsEditable()) return;
    if (activateTab) Send(DOC_EVENT_SHOW_RIBBON_TAB, kTabAnnotationEdit);
    CTavroAnnotation *reference = m_selection.at(0);
    if (!reference) return;
    if (FreeTextOf(reference)) {
        bool sameSize = true, sameName = true;
        const CTavroFreeTextAnnot *first = FreeTextOf(reference);
        const int size = int(first->fontSize * kSizeScale);
        for (const auto &entry : m_selection.entries()) {
            const CTavroFreeTextAnnot *t = FreeTextOf(entry.model);
            if (!t) continue;
            sameSize = sameSize && int(t->fontSize * kSizeScale) == size;
            sameName = sameName && t->fontName == first->fontName;
        }
        std::u16string sizeText;
        if (sameSize)
            sizeText = size % kSizeScale == 0 ? Formatted("%.0f pt", size / kSizeScale)
                                              : Formatted("%.2f pt", size / double(kSizeScale));
        SendText(DOC_EVENT_ANNOT_FONT_SIZE_SHOW, sizeText);
        SendText(DOC_EVENT_ANNOT_FONT_FACE_SHOW, sameName ? first->fontName : std::u16string());
    }
    bool sameOpacity = true;
    for (const auto &entry : m_selection.entries())
        sameOpacity = sameOpacity && entry.model->opacity == reference->opacity;
    SendText(DOC_EVENT_ANNOT_OPACITY_SHOW, sameOpacity ? Formatted("%.0f", reference->opacity) : std::u16string());
    const CTavroAnnotation *lined = nullptr;
    bool sameWidth = true;
    for (const auto &entry : m_selection.entries()) {
        if (!entry.model->HasBorderWidth()) continue;
        if (!lined) lined = entry.model;
        sameWidth = sameWidth && entry.model->GetLineWidth() == lined->GetLineWidth();
    }
    SendText(DOC_EVENT_ANNOT_LINE_WIDTH_SHOW,
             lined && sameWidth ? Formatted("%.1f", lined->GetLineWidth()) : std::u16string());
}

// --- commands and control states

bool CLayerAnnotation::RunStyleCommand(int id) {
    switch (id) {
        case kCmdBold:
        case kCmdItalic:
        case kCmdTextUnderline:
        case kCmdTextStrikeOut:
        case kCmdAlignTextLeft:
        case kCmdAlignTextCenter:
        case kCmdAlignTextRight:
        case kCmdJustifyText: OnFontStyleCommand(id); return true;
        default: return false;
    }
}

bool CLayerAnnotation::UpdateStyleCommand(int id, tavro::CmdUI &ui) {
    const bool editable = IsEditable();
    CTavroFreeTextAnnot *reference = FreeTextOf(m_selection.primary());
    const auto everyText = [&](const std::function<bool(const CTavroFreeTextAnnot &)> &agrees) {
        for (const auto &entry : m_selection.entries())
            if (const CTavroFreeTextAnnot *t = FreeTextOf(entry.model); t && !agrees(*t)) return false;
        return true;
    };
    const auto anySelected = [&](const std::function<bool(const CTavroAnnotation &)> &test) {
        for (const auto &entry : m_selection.entries())
            if (entry.model && test(*entry.model)) return true;
        return false;
    };
    switch (id) {
        case kCmdBold:
        case kCmdItalic: {
            const auto state = [&](const std::u16string &n) {
                return id == kCmdBold ? n.size() > 1 && n.find(u"-Bold", 1) != std::u16string::npos : IsItalic(n);
            };
            const bool on = reference && state(reference->fontName);
            ui.enabled = editable && reference &&
                         everyText([&](const CTavroFreeTextAnnot &t) { return state(t.fontName) == on; });
            ui.checked = ui.enabled && on;
            return true;
        }
        case kCmdTextUnderline:
        case kCmdTextStrikeOut: {
            const auto flag = [&](const CTavroFreeTextAnnot &t) {
                return id == kCmdTextUnderline ? t.underline : t.strikeOut;
            };
            ui.enabled = editable && reference &&
                         everyText([&](const CTavroFreeTextAnnot &t) { return flag(t) == flag(*reference); });
            ui.checked = ui.enabled && flag(*reference);
            return true;
        }
        case kCmdAlignTextLeft:
        case kCmdAlignTextCenter:
        case kCmdAlignTextRight:
        case kCmdJustifyText: {
            const int align = id - kCmdAlignTextLeft;
            const bool on = reference && reference->textAlign == align;
            ui.enabled =
                editable && reference && !reference->typewriter &&
                everyText([&](const CTavroFreeTextAnnot &t) { return !t.typewriter && (t.textAlign == align) == on; });
            ui.checked = reference && on;
            return true;
        }
        case kCtrlFontFace:
        case kCtrlFontSize:
        case kCtrlFontColor: {
            const auto isText = [](const CTavroAnnotation &m) { return m.type == kAnnotFreeText; };
            CAnnotRichTextEdit *editor = RichTextEditorOpen() ? m_activeEditor : nullptr;
            ui.enabled = editor || (editable && anySelected(isText));
            if (id == kCtrlFontColor) {
                if (!ui.enabled) return true;
                const auto textColor = [](const CTavroAnnotation &m) {
                    return int64_t(FreeTextOf(const_cast<CTavroAnnotation *>(&m))->textColor);
                };
                ShowControlColor(DOC_EVENT_ANNOT_FONT_COLOR_SHOW,
                                 editor ? int64_t(editor->GetSelectionColor()) : CommonColor(isText, textColor));
            } else if (editor) {
                if (id == kCtrlFontFace)
                    ShowControlText(DOC_EVENT_ANNOT_EDITOR_FONT_SHOW,
                                    plat::Utf8ToUtf16(editor->GetSelectionFontName()));
                else
                    ShowControlText(DOC_EVENT_ANNOT_FONT_SIZE_SHOW, Formatted("%.2f", editor->GetSelectionFontSize()));
            } else if (!ui.enabled) {
                ShowControlText(id == kCtrlFontFace ? DOC_EVENT_ANNOT_FONT_FACE_SHOW : DOC_EVENT_ANNOT_FONT_SIZE_SHOW,
                                u"");
            }
            return true;
        }
        case kCtrlLineColor: {
            const auto lined = [](const CTavroAnnotation &m) { return AnnotHasLineColor(&m); };
            ui.enabled = editable && anySelected(lined);
            if (ui.enabled)
                ShowControlColor(DOC_EVENT_ANNOT_LINE_COLOR_SHOW,
                                 CommonColor(lined, [](const CTavroAnnotation &m) { return int64_t(m.color); }));
            return true;
        }
        case kCmdNoFill:
        case kCtrlFillColor: {
            const auto filled = [](const CTavroAnnotation &m) { return m.HasFillColor(); };
            ui.enabled = editable && anySelected(filled);
            if (ui.enabled && id == kCtrlFillColor)
                ShowControlColor(DOC_EVENT_ANNOT_FILL_COLOR_SHOW,
                                 CommonColor(filled, [](const CTavroAnnotation &m) { return int64_t(m.fillColor); }));
            return true;
        }
        case kCtrlOpacity:
        case kCmdOpacityDown:
        case kCmdOpacityUp:
            ui.enabled = editable && SelectionHasNonFormStamp();
            if (!ui.enabled && id == kCtrlOpacity) ShowControlText(DOC_EVENT_ANNOT_OPACITY_SHOW, u"");
            return true;
        case kCtrlLineWidth:
            ui.enabled = editable && anySelected([](const CTavroAnnotation &m) { return m.HasBorderWidth(); });
            if (!ui.enabled) ShowControlText(DOC_EVENT_ANNOT_LINE_WIDTH_SHOW, u"");
            return true;
        default: return false;
    }
}
