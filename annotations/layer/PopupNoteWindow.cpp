#include "annotations/layer/PopupNoteWindow.h"

namespace tavro {

namespace {

PopupNoteMaker &Maker() {
    static PopupNoteMaker maker;
    return maker;
}

}  // namespace

void SetPopupNoteMaker(PopupNoteMaker maker) { Maker() = std::move(maker); }

const PopupNoteMaker &GetPopupNoteMaker() { return Maker(); }

}  // namespace tavro
