#include "annotations/layer/AnnotPropertiesUndo.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/layer/AnnotStyleUndo.h"
#include "annotations/model/AnnotMarks.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "annotations/model/CTavroAnnotation.h"
#include "base/Utf16.h"
#include "book/CPDFBook.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/TextString.h"
#include "talk/Talk.h"
#include "talk/TalkClient.h"
#include "view/creators/CreatorServices.h"

namespace tavro {

namespace {

constexpr double kPercent = 100.0;

std::u16string TextOf(PageAnnotEditor &editor, int index, const char *key) {
    const DynStringPtr value = editor.GetStringValue(index, key);
    if (!value) return {};
    std::unique_ptr<char16_t, decltype(&std::free)> wide(TextStringToWide(value.get()), &std::free);
    return wide ? std::u16string(wide.get()) : std::u16string();
}

std::string NameOf(const DynStringPtr &name) { return name ? std::string(name->getCString()) : std::string(); }

template <class Get>
int64_t ColorOf(Get get, int64_t absent) {
    double rgb[3] = {-1, -1, -1};
    return get(rgb) ? StyleColorOfComponents(rgb) : absent;
}

bool HasTextStyle(int type) { return type == kAnnotFreeText || type == kAnnotRedact; }

template <class Field>
void TakeChanged(Field &out, const Field &before, const Field &after) {
    if (before != after) out = after;
}

CTavroFreeTextAnnot *FreeTextOf(CTavroAnnotation &m) {
    return m.type == kAnnotFreeText ? dynamic_cast<CTavroFreeTextAnnot *>(&m) : nullptr;
}
CTavroRedactAnnot *MarkOf(CTavroAnnotation &m) {
    return m.type == kAnnotRedact ? dynamic_cast<CTavroRedactAnnot *>(&m) : nullptr;
}

}  // namespace

AnnotPropertySnapshot CaptureAnnotProperties(PageAnnotEditor &editor, int index, int type) {
    AnnotPropertySnapshot s;
    s.color = ColorOf([&](double *c) { return editor.GetColor(index, &c[0], &c[1], &c[2]); }, -1);
    s.fillColor = ColorOf([&](double *c) { return editor.GetFillColor(index, &c[0], &c[1], &c[2]); }, -1);
    s.borderStyle = editor.GetBorderStyle(index);
    s.borderWidth = editor.GetBorderWidth(index);
    // The dash count is the annotation's: bounded by what the file holds.
    const int dashes = editor.GetBorderDash(index, nullptr, 0);
    s.dashes.resize(size_t(std::max(dashes, 0)));
    if (dashes > 0) editor.GetBorderDash(index, s.dashes.data(), dashes);
    s.opacity = editor.GetOpacity(index);
    s.startEnding = NameOf(editor.GetLineEndings(index, 0));
    s.endEnding = NameOf(editor.GetLineEndings(index, 1));
    s.subject = TextOf(editor, index, "Subj");
    s.author = TextOf(editor, index, "T");
    if (HasTextStyle(type)) {
        s.textColor = ColorOf([&](double *c) { return editor.GetTextColor(index, &c[0], &c[1], &c[2]); }, 0);
        s.fontSize = editor.GetFontSize(index);
    }
    if (type == kAnnotRedact) {
        s.overlayText = TextOf(editor, index, "OverlayText");
        s.repeat = editor.GetBoolValue(index, "Repeat");
        s.interiorColor = ColorOf([&](double *c) { return editor.GetInteriorColor(index, &c[0], &c[1], &c[2]); }, -1);
    }
    return s;
}

AnnotPropertySnapshot ModelAnnotProperties(const CTavroAnnotation &m) {
    AnnotPropertySnapshot s;
    s.color = m.color;
    s.fillColor = m.fillColor;
    s.borderStyle = m.borderStyle + 1;
    s.borderWidth = m.GetLineWidth();
    s.dashes.assign(m.dashes, m.dashes + std::clamp(m.dashCount, 0, int32_t(CTavroAnnotation::kMaxDashes)));
    s.opacity = m.opacity / kPercent;
    s.startEnding = plat::Utf16ToUtf8(m.lineEndings[0]);
    s.endEnding = plat::Utf16ToUtf8(m.lineEndings[1]);
    s.subject = m.subject;
    s.author = m.author;
    if (const auto *text = dynamic_cast<const CTavroFreeTextAnnot *>(&m); text && m.type == kAnnotFreeText) {
        s.textColor = text->textColor;
        s.fontSize = text->fontSize;
    }
    if (const auto *mark = dynamic_cast<const CTavroRedactAnnot *>(&m); mark && m.type == kAnnotRedact) {
        s.textColor = mark->overlayTextColor;
        s.fontSize = mark->overlayFontSize;
        s.overlayText = mark->GetOverlayText();
        s.repeat = mark->repeat;
        s.interiorColor = mark->markColor;
    }
    return s;
}

AnnotPropertySnapshot ChangedAnnotProperties(const AnnotPropertySnapshot &current, const AnnotPropertySnapshot &before,
                                             const AnnotPropertySnapshot &after) {
    AnnotPropertySnapshot out = current;
    TakeChanged(out.color, before.color, after.color);
    TakeChanged(out.fillColor, before.fillColor, after.fillColor);
    TakeChanged(out.textColor, before.textColor, after.textColor);
    TakeChanged(out.interiorColor, before.interiorColor, after.interiorColor);
    TakeChanged(out.borderStyle, before.borderStyle, after.borderStyle);
    TakeChanged(out.borderWidth, before.borderWidth, after.borderWidth);
    TakeChanged(out.dashes, before.dashes, after.dashes);
    TakeChanged(out.opacity, before.opacity, after.opacity);
    TakeChanged(out.startEnding, before.startEnding, after.startEnding);
    TakeChanged(out.endEnding, before.endEnding, after.endEnding);
    TakeChanged(out.subject, before.subject, after.subject);
    TakeChanged(out.author, before.author, after.author);
    TakeChanged(out.fontSize, before.fontSize, after.fontSize);
    TakeChanged(out.overlayText, before.overlayText, after.overlayText);
    TakeChanged(out.repeat, before.repeat, after.repeat);
    return out;
}

int WriteAnnotProperties(PageAnnotEditor &editor, int at, int type, const AnnotPropertySnapshot &target,
                         CTavroAnnotation *model) {
    const AnnotPropertySnapshot now = CaptureAnnotProperties(editor, at, type);
    int written = 0;
    const auto count = [&written](int result) { written += result > 0 ? 1 : 0; };
    const auto writeColor = [&](int64_t color, auto set) {
        double rgb[3];
        ComponentsOfStyleColor(color, rgb);
        count(set(rgb));
    };
    if (target.subject != now.subject) count(editor.SetSubject(at, target.subject));
    if (target.author != now.author) count(editor.SetAuthor(at, target.author));
    if (target.color != now.color)
        writeColor(target.color, [&](const double *c) { return editor.SetColor(at, c[0], c[1], c[2]); });
    if (target.borderStyle != now.borderStyle || target.dashes != now.dashes) {
        // The code again from the style plus 1; -1 keeps the width.
        count(editor.SetBorder(at, target.borderStyle - 1, target.dashes.data(), int(target.dashes.size()), -1));
    }
    if (target.borderWidth != now.borderWidth) {
        if (model) {
            model->SetLineWidth(target.borderWidth);
            count(WriteBorderWidth(editor, at, model, target.borderWidth, true));
        } else {
            count(editor.SetBorder(at, target.borderStyle - 1, target.dashes.data(), int(target.dashes.size()),
                                   target.borderWidth));
        }
    }
    if (target.opacity != now.opacity) count(editor.SetOpacity(at, target.opacity));
    if (target.fillColor != now.fillColor)
        writeColor(target.fillColor, [&](const double *c) { return editor.SetFillColor(at, c[0], c[1], c[2]); });
    if (target.startEnding != now.startEnding || target.endEnding != now.endEnding)
        count(editor.SetLineEndings(at, target.startEnding.c_str(), target.endEnding.c_str()));
    if (HasTextStyle(type)) {
        if (target.textColor != now.textColor)
            writeColor(target.textColor, [&](const double *c) { return editor.SetTextColor(at, c[0], c[1], c[2]); });
        if (target.fontSize != now.fontSize && target.fontSize > 0) count(editor.SetFontSize(at, target.fontSize));
    }
    if (type == kAnnotRedact) {
        if (target.overlayText != now.overlayText) count(editor.SetOverlayText(at, target.overlayText));
        if (target.repeat != now.repeat && target.repeat >= 0) count(editor.SetRepeat(at, target.repeat != 0));
        if (target.interiorColor != now.interiorColor)
            writeColor(target.interiorColor,
                       [&](const double *c) { return editor.SetInteriorColor(at, c[0], c[1], c[2]); });
    }
    // A new font size refits a free text's box.
    if (model && written > 0 && type == kAnnotFreeText) RefitModel(editor, at, model);
    return written;
}

void ModelTakesAnnotProperties(CTavroAnnotation &m, const AnnotPropertySnapshot &s) {
    m.SetSubject(s.subject);
    m.SetAuthor(s.author);
    if (s.color >= 0) m.color = uint32_t(s.color);
    m.fillColor = int32_t(s.fillColor);
    m.borderStyle = std::max(s.borderStyle - 1, 0);
    m.SetDashArray(s.dashes.data(), int(s.dashes.size()));
    if (m.HasBorderWidth()) m.SetLineWidth(s.borderWidth);
    m.opacity = int32_t(s.opacity * kPercent + 0.5);
    m.SetLineEnding(0, plat::Utf8ToUtf16(s.startEnding));
    m.SetLineEnding(1, plat::Utf8ToUtf16(s.endEnding));
    if (CTavroFreeTextAnnot *text = FreeTextOf(m)) {
        text->textColor = uint32_t(std::max<int64_t>(s.textColor, 0));
        text->fontSize = s.fontSize;
    }
    if (CTavroRedactAnnot *mark = MarkOf(m)) {
        mark->overlayTextColor = uint32_t(std::max<int64_t>(s.textColor, 0));
        mark->overlayFontSize = s.fontSize;
        mark->SetOverlayText(s.overlayText);
        if (s.repeat >= 0) mark->repeat = s.repeat;
        mark->markColor = int32_t(s.interiorColor);
    }
}

}  // namespace tavro

using namespace tavro;

CUndoAnnotProperties::CUndoAnnotProperties(CPDFBook *book, int page, int32_t annotNumber, int32_t type)
    : CUndoAnnotSetPropery(page, annotNumber), m_type(type) {
    m_book = book;
}

bool CUndoAnnotProperties::Capture(int which) {
    PageAnnotEditor *editor = m_book ? BookAnnotEditor(m_book) : nullptr;
    if (!editor) return false;
    AnnotPageSelection selection(*editor, m_page);
    const int at = selection.locked() ? editor->FindAnnotByObjNum(m_annotNumber) : -1;
    if (at < 0) return false;
    (which ? m_after : m_before) = CaptureAnnotProperties(*editor, at, m_type);
    return true;
}

int CUndoAnnotProperties::Undo() {
    Apply(m_before);
    NotifyChanged();
    return 1;
}

int CUndoAnnotProperties::Redo() {
    Apply(m_after);
    NotifyChanged();
    return 1;
}

bool CUndoAnnotProperties::Apply(const AnnotPropertySnapshot &snapshot) {
    CTavroAnnotManager *manager = m_book ? BookAnnotManager(m_book) : nullptr;
    CTavroAnnotation *model = manager ? manager->GetAnnotation(manager->FindByObjNum(m_annotNumber)) : nullptr;
    PageAnnotEditor *editor = m_book ? BookAnnotEditor(m_book) : nullptr;
    if (!model || !editor) return false;
    ModelTakesAnnotProperties(*model, snapshot);
    {
        AnnotPageSelection selection(*editor, m_page);
        const int at = selection.locked() ? editor->FindAnnotByObjNum(m_annotNumber) : -1;
        if (at < 0) return false;
        WriteAnnotProperties(*editor, at, m_type, snapshot, model);
    }
    // The author also signs the model's talk record.
    CTalkClient *talks = BookTalkClient(m_book);
    if (CTalk *talk = talks && !model->name.empty() ? talks->FindTalk(model->name) : nullptr; talk && talk->talker) {
        talk->talker->SetValue(u"nm", model->author);
        talks->changed = 1;
    }
    return true;
}
