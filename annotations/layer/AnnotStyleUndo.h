#pragma once
// The undo records of the annotation style commands: each finds its model
// and annotation again by number and writes one style value back.
#include <cstdint>
#include <string>

#include "annotations/layer/AnnotPropertyUndo.h"

// The four rectangles of a font change (x0, y0, x1, y1 each), null
// together when not taken.
struct AnnotStyleRects {
    const double *oldRect = nullptr, *newRect = nullptr, *oldBounds = nullptr, *newBounds = nullptr;
};

// The common part of the records: Undo applies the old value, Redo the
// new one; a write that changes nothing reports failure.
class CUndoAnnotStyle : public CUndoAnnotSetPropery {
public:
    using CUndoAnnotSetPropery::CUndoAnnotSetPropery;
    int Undo() override { return Finish(ApplyValue(false)); }
    int Redo() override { return Finish(ApplyValue(true)); }
    // Writes the value of the side; the setter's result.
    virtual int ApplyValue(bool redo) = 0;

protected:
    int Finish(int result) {
        if (!result) return 0;
        NotifyChanged();
        return 1;
    }
};

// Font records keep the rectangles when they moved with the change.
class CUndoAnnotFontRects : public CUndoAnnotStyle {
public:
    CUndoAnnotFontRects(int page, int32_t annotNumber, const AnnotStyleRects &rects);

protected:
    // The model takes the side's Rect and bounds back, when they differ.
    void RestoreRects(bool redo);
    double m_oldRect[4] = {0, 0, 0, 0}, m_newRect[4] = {0, 0, 0, 0};
    double m_oldBounds[4] = {0, 0, 0, 0}, m_newBounds[4] = {0, 0, 0, 0};
    int32_t m_rectsDiffer = 0;
};

class CUndoAnnotSetFontName final : public CUndoAnnotFontRects {
public:
    CUndoAnnotSetFontName(int page, int32_t annotNumber, std::u16string oldName, std::u16string newName,
                          const AnnotStyleRects &rects);
    int ApplyValue(bool redo) override;

private:
    std::u16string m_oldName, m_newName;
};

class CUndoAnnotSetFontSize final : public CUndoAnnotFontRects {
public:
    CUndoAnnotSetFontSize(int page, int32_t annotNumber, double oldSize, double newSize, const AnnotStyleRects &rects);
    int ApplyValue(bool redo) override;

private:
    double m_oldSize, m_newSize;
};

class CUndoAnnotSetColor final : public CUndoAnnotStyle {
public:
    enum Target : int32_t { kMainColor = 0, kFillColor = 1, kTextColor = 2 };
    // Components 0..1, or -1, -1, -1 for none.
    CUndoAnnotSetColor(int page, int32_t annotNumber, const double *oldRgb, const double *newRgb, int32_t target);
    int ApplyValue(bool redo) override;

private:
    double m_old[3], m_new[3];
    int32_t m_target;
};

class CUndoAnnotSetTransparency final : public CUndoAnnotStyle {
public:
    CUndoAnnotSetTransparency(int page, int32_t annotNumber, int32_t oldPercent, int32_t newPercent)
        : CUndoAnnotStyle(page, annotNumber), m_old(oldPercent), m_new(newPercent) {}
    int ApplyValue(bool redo) override;

private:
    int32_t m_old, m_new;
};

class CUndoAnnotSetBorderStyle final : public CUndoAnnotStyle {
public:
    CUndoAnnotSetBorderStyle(int page, int32_t annotNumber, double oldWidth, double newWidth)
        : CUndoAnnotStyle(page, annotNumber), m_old(oldWidth), m_new(newWidth) {}
    int ApplyValue(bool redo) override;

private:
    double m_old, m_new;
};

class CUndoAnnotSetFontStyle final : public CUndoAnnotStyle {
public:
    enum Target : int32_t { kUnderline = 0, kStrikeOut = 1 };
    CUndoAnnotSetFontStyle(int page, int32_t annotNumber, int32_t value, int32_t target)
        : CUndoAnnotStyle(page, annotNumber), m_value(value), m_target(target) {}
    int ApplyValue(bool redo) override;

private:
    int32_t m_value, m_target;
};

class CUndoAnnotSetTextAlign final : public CUndoAnnotStyle {
public:
    CUndoAnnotSetTextAlign(int page, int32_t annotNumber, int32_t oldAlign, int32_t newAlign)
        : CUndoAnnotStyle(page, annotNumber), m_old(oldAlign), m_new(newAlign) {}
    int ApplyValue(bool redo) override;

private:
    int32_t m_old, m_new;
};

class CTavroAnnotation;
class PageAnnotEditor;

namespace tavro {

// The model's rectangle and shape rectangle from the annotation at index
// (its Rect and its geometry bounds); the page is selected.
void RefitModel(PageAnnotEditor &editor, int index, CTavroAnnotation *model);
// A colour value (red in the low byte, -1 none) and its three components
// 0..1 (-1 each for none), the bytes rounded to the nearest.
void ComponentsOfStyleColor(int64_t color, double *rgb);
int64_t StyleColorOfComponents(const double *rgb);

}  // namespace tavro

namespace tavro {
// The border width written the way the style command does (style and
// dashes kept; always: even when it is the same), then the annotation
// fitted to the model's shape rectangle and the model to the annotation.
int WriteBorderWidth(PageAnnotEditor &editor, int at, CTavroAnnotation *model, double width, bool always);
}  // namespace tavro
