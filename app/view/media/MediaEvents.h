#pragma once
// Document events to a window, for code that draws through the GDI+ layer
// and does not include the seam's window.
#include <cstdint>

namespace plat {
class Window;
}

namespace tavro {
intptr_t SendMediaEvent(plat::Window *window, uint32_t code, intptr_t arg);
void PostMediaEvent(plat::Window *window, uint32_t code, intptr_t arg);
}  // namespace tavro
