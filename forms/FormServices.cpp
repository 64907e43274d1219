#include "forms/FormServices.h"

#include "document/CFontManager.h"

namespace tavro {

DeferredFonts::DeferredFonts(CFontManager *fontsA, int mode) : fonts(fontsA) {
    if (!fonts) return;
    fonts->SetDeferFinishing(true);
    if (mode >= 0) {
        savedMode = fonts->GetFontMode();
        setMode = true;
        fonts->SetFontMode(mode);
    }
}

DeferredFonts::~DeferredFonts() {
    if (!fonts) return;
    if (setMode) fonts->SetFontMode(savedMode);
    fonts->FinishFonts();
    fonts->SetDeferFinishing(false);
}

}  // namespace tavro
