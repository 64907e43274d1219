#pragma once
// The pop-up note window the annotation layer opens over the page to edit
// a model's note (the side panes build it on Qt and install its maker at
// start-up). Without a maker no note window opens: double-clicks and the
// pop-up commands do nothing and open no undo group.
#include <cstdint>
#include <functional>
#include <memory>

#include "book/BookGeometry.h"

class CPDFBook;
class CTavroAnnotation;

namespace plat {
class Window;
}

namespace tavro {

class PopupNoteWindow {
public:
    virtual ~PopupNoteWindow() = default;
    // The model it edits (the layer closes the window before the model goes).
    virtual CTavroAnnotation *Model() const = 0;
    // Writes the edited text and a changed placement into the document,
    // each change with its undo record; called once, as the window closes.
    virtual void Commit() = 0;
    // Where it shows, in client pixels of the view.
    virtual plat::ui::Rect Area() const = 0;
    // Its text box has the keyboard focus.
    virtual bool TextHasFocus() const { return false; }
    // The colour it draws the note in (0x00BBGGRR).
    virtual void SetColor(uint32_t /*color*/) {}
};

// A note window in editing mode for the model, shown; null when none opens.
using PopupNoteMaker =
    std::function<std::unique_ptr<PopupNoteWindow>(CPDFBook *book, plat::Window *view, CTavroAnnotation *model)>;
void SetPopupNoteMaker(PopupNoteMaker maker);
const PopupNoteMaker &GetPopupNoteMaker();

}  // namespace tavro
