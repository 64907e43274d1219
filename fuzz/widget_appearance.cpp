// Widget and free-text appearances built for fuzzed dictionaries and
// values in a document opened for editing, their text written by the
// editor's font manager: text fields, combs, passwords, choice lists, check
// boxes, radios and buttons with their borders, fonts and rotations; plain
// free text with its styles, growth and turns.
//
// Input: the build target (on, off or current; bit 7: a free text, bit 6:
// with growth), the font mode, then the annotation's dictionary entries;
// the form's default resources hold Helv and ZaDb, object 5 is an icon.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "FuzzEngineConfig.h"
#include "QuietEngine.h"
#include "ScratchFolder.h"
#include "SmallPdf.h"
#include "content/EngineConfig.h"
#include "core/XRefTable.h"
#include "document/DocPage.h"
#include "document/PageAnnotation.h"
#include "support/engine/TestAppearanceEditor.h"
#include "support/writer/EditSession.h"
#include "writer/fonts/FontManager.h"

namespace {

constexpr size_t kHeader = 2;
// Entries beyond this many bytes only repeat the parser's work.
constexpr size_t kMaxEntries = 1 << 14;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    tavro::fuzz::QuietEngineErrors();
    tavro::fuzz::UseEngineConfig("widget-appearance-config", tavro::fuzz::kNanumGothicConfig);
    if (size < kHeader) return 0;
    static const std::string folder = tavro::fuzz::MakeScratchFolder("widget-appearance");
    const int target = int((data[0] & 0x3F) % 3) - 1;
    const bool freeText = data[0] & 0x80;
    const bool grow = data[0] & 0x40;
    const int mode = data[1] % 3;
    const std::string entries(reinterpret_cast<const char *>(data + kHeader), std::min(size - kHeader, kMaxEntries));
    const std::string bytes = tavro::fuzz::SmallPdf(
        {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] /DA (/Helv 0 Tf 0 g) /DR << /Font << "
         "/Helv << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >> "
         "/ZaDb << /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >> >> >> >> >>",
         "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Annots [4 0 R] >>",
         std::string("<< /Type /Annot /Subtype /") + (freeText ? "FreeText" : "Widget") +
             " /P 3 0 R /T (f) /Rect [10 10 210 50] " + entries + " >>",
         "<< /Type /XObject /Subtype /Form /BBox [0 0 10 20] /Length 23 >>\nstream\n"
         "1 0 0 rg 0 0 10 20 re f\nendstream"});
    const std::string path = folder + "/doc.pdf";
    if (FILE *f = fopen(path.c_str(), "wb")) {
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    auto session = tavro::test::OpenForEdit(path);
    if (!session) return 0;
    auto *fonts = dynamic_cast<tavro::FontManager *>(session->editor->GetFontManager());
    if (!fonts) return 0;
    fonts->SetFontMode(mode);
    fonts->SetFontFallback(data[1] & 0x80 ? 1 : 0);
    DocPage *page = session->writer->getDocument()->getPage(1);
    PageAnnotationList *list = page ? page->getAnnotList(true) : nullptr;
    if (!list) return 0;
    tavro::ScopedValue catalog, acroForm;
    session->xref()->fetch(1, 0, &catalog);
    if (catalog->isDict()) catalog->dictGetResolved("AcroForm", &acroForm);
    const PDFDict *form = acroForm->isDict() ? acroForm->getDict() : nullptr;
    tavro::test::TestAppearanceEditor editor;
    editor.fonts = fonts;
    for (int i = 0; i < list->getCount(); ++i) {
        PageAnnotation *a = list->getAnnot(i);
        tavro::ScopedValue dict;
        session->xref()->fetch(a->ref.num, a->ref.gen, &dict);
        if (!dict->isDict()) continue;
        if (freeText)
            a->buildAppearance(dict->getDict(), form, grow ? 1 : 0, &editor, nullptr, nullptr);
        else
            a->buildWidgetAppearance(dict->getDict(), dict->getDict(), form, &editor, target);
    }
    fonts->FinishFonts();
    return 0;
}
