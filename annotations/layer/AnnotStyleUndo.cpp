#include "annotations/layer/AnnotStyleUndo.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/load/AnnotEntries.h"
#include "annotations/model/AnnotMarks.h"
#include "annotations/model/AnnotShapes.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "annotations/richedit/AnnotStyleNames.h"
#include "base/Utf16.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "view/ViewConstants.h"
#include "view/creators/CreatorServices.h"

using namespace tavro;

namespace {

constexpr int kLineType = 3;
constexpr int kLinePoints = 4;

CTavroAnnotation *ModelOf(CPDFBook *book, int32_t number) {
    CTavroAnnotManager *manager = book ? BookAnnotManager(book) : nullptr;
    return manager ? manager->GetAnnotation(manager->FindByObjNum(number)) : nullptr;
}

CTavroFreeTextAnnot *FreeTextOf(CTavroAnnotation *model) {
    return model && model->type == kAnnotFreeText ? dynamic_cast<CTavroFreeTextAnnot *>(model) : nullptr;
}

// Runs write on the annotation while its page is selected; 0 when it is
// not on its page.
template <class Write>
int OnAnnot(CPDFBook *book, int page, int32_t number, Write write) {
    PageAnnotEditor *editor = book ? BookAnnotEditor(book) : nullptr;
    if (!editor) return 0;
    AnnotPageSelection selection(*editor, page);
    const int at = selection.locked() ? editor->FindAnnotByObjNum(number) : -1;
    return at < 0 ? 0 : write(*editor, at);
}

void SendSizeText(CPDFBook *book, double size) {
    CPDFBookView *window = book ? book->m_bookView.get() : nullptr;
    if (!window || !window->IsBound()) return;
    char text[32];
    snprintf(text, sizeof text, "%.2f pt", size);
    const std::u16string wide = plat::Utf8ToUtf16(text);
    window->SendEvent(DOC_EVENT_ANNOT_FONT_SIZE_SHOW, reinterpret_cast<intptr_t>(wide.c_str()));
}

}  // namespace

namespace tavro {

void RefitModel(PageAnnotEditor &editor, int index, CTavroAnnotation *model) {
    if (!model) return;
    double r[4] = {0, 0, 0, 0}, b[4] = {0, 0, 0, 0};
    editor.GetRect(index, &r[0], &r[1], &r[2], &r[3]);
    editor.GetRect(index, &b[0], &b[1], &b[2], &b[3], true);
    std::copy(r, r + 4, model->rect);
    model->SetShapeRect(b[0], b[1], b[2], b[3]);
}

void ComponentsOfStyleColor(int64_t color, double *rgb) {
    if (color < 0 || color > 0xFFFFFF) {
        rgb[0] = rgb[1] = rgb[2] = -1;
        return;
    }
    ComponentsOfColor(uint32_t(color), rgb);
}

int64_t StyleColorOfComponents(const double *rgb) {
    if (rgb[0] < 0 || rgb[1] < 0 || rgb[2] < 0) return -1;
    return int64_t(ColorFromComponents(rgb[0], rgb[1], rgb[2]));
}

}  // namespace tavro

CUndoAnnotFontRects::CUndoAnnotFontRects(int page, int32_t annotNumber, const AnnotStyleRects &rects)
    : CUndoAnnotStyle(page, annotNumber) {
    if (!rects.oldRect || !rects.newRect || !rects.oldBounds || !rects.newBounds) return;
    std::copy(rects.oldRect, rects.oldRect + 4, m_oldRect);
    std::copy(rects.newRect, rects.newRect + 4, m_newRect);
    std::copy(rects.oldBounds, rects.oldBounds + 4, m_oldBounds);
    std::copy(rects.newBounds, rects.newBounds + 4, m_newBounds);
    m_rectsDiffer = std::memcmp(m_oldRect, m_newRect, sizeof m_oldRect) != 0 ||
                    std::memcmp(m_oldBounds, m_newBounds, sizeof m_oldBounds) != 0;
}

void CUndoAnnotFontRects::RestoreRects(bool redo) {
    CTavroAnnotation *model = ModelOf(m_book, m_annotNumber);
    if (!model || !m_rectsDiffer) return;
    const double *r = redo ? m_newRect : m_oldRect, *b = redo ? m_newBounds : m_oldBounds;
    std::copy(r, r + 4, model->rect);
    model->SetShapeRect(b[0], b[1], b[2], b[3]);
}

CUndoAnnotSetFontName::CUndoAnnotSetFontName(int page, int32_t annotNumber, std::u16string oldName,
                                             std::u16string newName, const AnnotStyleRects &rects)
    : CUndoAnnotFontRects(page, annotNumber, rects), m_oldName(std::move(oldName)), m_newName(std::move(newName)) {}

int CUndoAnnotSetFontName::ApplyValue(bool redo) {
    const std::u16string name = ResolveFontStyleName(redo ? m_newName : m_oldName);
    const int result = OnAnnot(m_book, m_page, m_annotNumber, [&](PageAnnotEditor &editor, int at) {
        return editor.SetFontName(at, plat::Utf16ToUtf8(name).c_str());
    });
    if (CTavroFreeTextAnnot *text = FreeTextOf(ModelOf(m_book, m_annotNumber)); text && !name.empty())
        text->SetFontName(name);
    RestoreRects(redo);
    return result;
}

CUndoAnnotSetFontSize::CUndoAnnotSetFontSize(int page, int32_t annotNumber, double oldSize, double newSize,
                                             const AnnotStyleRects &rects)
    : CUndoAnnotFontRects(page, annotNumber, rects), m_oldSize(oldSize), m_newSize(newSize) {}

int CUndoAnnotSetFontSize::ApplyValue(bool redo) {
    const double size = redo ? m_newSize : m_oldSize;
    const int result = OnAnnot(m_book, m_page, m_annotNumber, [&](PageAnnotEditor &editor, int at) {
        const int written = editor.SetFontSize(at, size);
        SendSizeText(m_book, editor.GetFontSize(at));
        return written;
    });
    if (CTavroFreeTextAnnot *text = FreeTextOf(ModelOf(m_book, m_annotNumber))) text->fontSize = size;
    RestoreRects(redo);
    return result;
}

CUndoAnnotSetColor::CUndoAnnotSetColor(int page, int32_t annotNumber, const double *oldRgb, const double *newRgb,
                                       int32_t target)
    : CUndoAnnotStyle(page, annotNumber), m_target(target) {
    std::copy(oldRgb, oldRgb + 3, m_old);
    std::copy(newRgb, newRgb + 3, m_new);
}

int CUndoAnnotSetColor::ApplyValue(bool redo) {
    const double *c = redo ? m_new : m_old;
    const int64_t color = StyleColorOfComponents(c);
    CTavroAnnotation *model = ModelOf(m_book, m_annotNumber);
    const int result = OnAnnot(m_book, m_page, m_annotNumber, [&](PageAnnotEditor &editor, int at) {
        switch (m_target) {
            case kMainColor: return editor.SetColor(at, c[0], c[1], c[2]);
            case kFillColor: return editor.SetFillColor(at, c[0], c[1], c[2]);
            case kTextColor: return editor.SetTextColor(at, c[0], c[1], c[2]);
            default: return 0;
        }
    });
    if (model) {
        if (m_target == kMainColor) model->color = uint32_t(color);
        if (m_target == kFillColor) model->fillColor = int32_t(color);
        if (CTavroFreeTextAnnot *text = FreeTextOf(model); text && m_target == kTextColor)
            text->textColor = uint32_t(color);
    }
    return result;
}

int CUndoAnnotSetTransparency::ApplyValue(bool redo) {
    CTavroAnnotation *model = ModelOf(m_book, m_annotNumber);
    if (!model) return 0;
    const int32_t value = redo ? m_new : m_old;
    model->opacity = value;
    return OnAnnot(m_book, m_page, m_annotNumber, [&](PageAnnotEditor &editor, int at) {
        return editor.GetOpacity(at) != value / 100.0 ? editor.SetOpacity(at, value / 100.0) : 0;
    });
}

int CUndoAnnotSetBorderStyle::ApplyValue(bool redo) {
    CTavroAnnotation *model = ModelOf(m_book, m_annotNumber);
    if (!model) return 0;
    const double width = redo ? m_new : m_old;
    model->SetLineWidth(width);
    return OnAnnot(m_book, m_page, m_annotNumber, [&](PageAnnotEditor &editor, int at) {
        return tavro::WriteBorderWidth(editor, at, model, width, true);
    });
}

int CUndoAnnotSetFontStyle::ApplyValue(bool redo) {
    const bool on = (redo ? m_value : !m_value) != 0;
    CTavroAnnotation *model = ModelOf(m_book, m_annotNumber);
    if (CTavroFreeTextAnnot *text = FreeTextOf(model))
        (m_target == kUnderline ? text->underline : text->strikeOut) = on;
    return OnAnnot(m_book, m_page, m_annotNumber, [&](PageAnnotEditor &editor, int at) {
        const int result = m_target == kUnderline ? editor.SetUnderline(at, on) : editor.SetStrikeThrough(at, on);
        RefitModel(editor, at, model);
        return result;
    });
}

int CUndoAnnotSetTextAlign::ApplyValue(bool redo) {
    const int32_t value = redo ? m_new : m_old;
    CTavroAnnotation *model = ModelOf(m_book, m_annotNumber);
    if (CTavroFreeTextAnnot *text = FreeTextOf(model)) text->textAlign = value;
    return OnAnnot(m_book, m_page, m_annotNumber, [&](PageAnnotEditor &editor, int at) {
        const int result = editor.SetAlignment(at, value);
        RefitModel(editor, at, model);
        return result;
    });
}

namespace tavro {

int WriteBorderWidth(PageAnnotEditor &editor, int at, CTavroAnnotation *model, double width, bool always) {
    int written = 0;
    if (always || editor.GetBorderWidth(at) != width) {
        const int dashes = editor.GetBorderDash(at, nullptr, 0);
        std::vector<double> dash(size_t(std::max(dashes, 0)));
        if (dashes > 0) editor.GetBorderDash(at, dash.data(), dashes);
        // GetBorderStyle gives the code plus 1; SetBorder takes the code.
        written = editor.SetBorder(at, editor.GetBorderStyle(at) - 1, dash.data(), dashes, width);
    }
    if (!model) return written;
    double s[4] = {0, 0, 0, 0};
    model->GetShapeRect(s);
    editor.SetRect(at, true, s[0], s[1], s[2], s[3]);
    double r[4] = {0, 0, 0, 0};
    editor.GetRect(at, &r[0], &r[1], &r[2], &r[3]);
    std::copy(r, r + 4, model->rect);
    model->SetShapeRect(s[0], s[1], s[2], s[3]);
    if (auto *line = model->type == kLineType ? dynamic_cast<CTavroLineAnnot *>(model) : nullptr) {
        double points[kLinePoints] = {0, 0, 0, 0};
        if (editor.GetPoints(at, kLinePoints, points) >= kLinePoints)
            std::copy(points, points + kLinePoints, line->points);
    }
    return written;
}

}  // namespace tavro
