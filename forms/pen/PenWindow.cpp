#include "forms/pen/PenWindow.h"

#include "gdiplus/GpBitmap.h"

namespace tavro {
namespace {

PenWindowFactory &Factory() {
    static PenWindowFactory factory;
    return factory;
}

}  // namespace

void SetPenWindowFactory(PenWindowFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<PenWindow> CreatePenWindow(plat::Window *view) { return Factory() ? Factory()(view) : nullptr; }

}  // namespace tavro
