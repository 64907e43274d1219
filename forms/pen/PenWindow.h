#pragma once
// The pen input window as the form widget layer sees it: opened over a
// pen field's writing area with the field's ink list (the placement ids of
// what it placed before), it collects strokes while it has the focus and
// hands its drawing over as a bitmap. It tells the view by WM_DOC_EVENT
// 208 after "Delete" cleared the drawing and 209 when the user commits
// (Enter, "Insert", the focus leaving it), then after "Insert"
// DOC_EVENT_PEN_FIT_WIDTH. The program installs the real window; without
// one a layer has no pen input.
#include <functional>
#include <memory>
#include <string>

#include "ui/core/Geometry.h"

namespace plat {
class Bitmap;
class Window;
}  // namespace plat

namespace tavro {

class PenWindow {
public:
    virtual ~PenWindow() = default;
    // Moved over area (the view's client pixels), enabled, focused and
    // shown, with the pen's width in ink units.
    virtual void Open(const plat::ui::Rect &area, float penWidth) = 0;
    // Moved over area again (the page moved under it), nothing else changed.
    virtual void Move(const plat::ui::Rect &area) = 0;
    virtual void Hide() = 0;
    virtual bool IsOpen() const = 0;
    // The owner's text: the field's ink list.
    virtual std::u16string GetInkList() const = 0;
    virtual void SetInkList(const std::u16string &list) = 0;
    // The drawing on a white bitmap of the client size, null when nothing
    // was drawn; the window holds no stroke afterwards.
    virtual std::unique_ptr<plat::Bitmap> RenderInkBitmap() = 0;
};

using PenWindowFactory = std::function<std::unique_ptr<PenWindow>(plat::Window *view)>;
void SetPenWindowFactory(PenWindowFactory factory);
// Null without an installed factory.
std::unique_ptr<PenWindow> CreatePenWindow(plat::Window *view);

}  // namespace tavro
