#include "view/media/MediaEvents.h"

#include "ui/core/Window.h"

namespace tavro {

intptr_t SendMediaEvent(plat::Window *window, uint32_t code, intptr_t arg) {
    return window ? window->send(code, arg) : 0;
}

void PostMediaEvent(plat::Window *window, uint32_t code, intptr_t arg) {
    if (window) window->post(code, arg);
}

}  // namespace tavro
