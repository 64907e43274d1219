#pragma once
// Document events to a window, for code that draws through the GDI+ layer
// (whose geometry types and the window seam's cannot meet in one file).
#include <cstdint>

namespace plat {
class Window;
}

namespace tavro {
intptr_t SendMediaEvent(plat::Window *window, uint32_t code, intptr_t arg);
void PostMediaEvent(plat::Window *window, uint32_t code, intptr_t arg);
}  // namespace tavro
