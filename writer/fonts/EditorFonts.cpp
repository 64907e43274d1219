// The font manager of every update editor in a program this library is
// linked into, installed before main: the editor sits below this library
// and cannot make one itself. Linking the library pulls this file in (its
// anchor is named in the library's link options, writer/fonts/CMakeLists.txt),
// so no program that writes text can miss it.
#include <memory>

#include "content/font/SystemFontTable.h"
#include "writer/fonts/FontManager.h"
#include "writer/update/CDocUpdateEditor.h"

namespace {

std::unique_ptr<CFontManager> MakeEditorFonts(CDocUpdateEditor *editor) {
    // As the document controller sets it up for every open document.
    auto fonts = std::make_unique<tavro::FontManager>(editor);
    fonts->SetDefaultCollection(tavro::CollectionForLanguage(tavro::SystemDefaultLanguage()));
    fonts->SetFontFallback(1);
    return fonts;
}

[[maybe_unused]] const bool gInstalled = (CDocUpdateEditor::SetFontManagerMaker(MakeEditorFonts), true);

}  // namespace

extern "C" void tavro_editor_fonts_anchor() {}
