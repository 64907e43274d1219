// A fuzzed font dictionary with a fuzzed font program made into a font of
// the document and written with by the font manager: codes from the font's
// Unicode map, widths from its dictionary, glyphs from the program the
// renderer loads, substitute names from its descriptor.
//
// Input: dictionary length (2 bytes), program length (2 bytes), font mode,
// the dictionary text (object 4; it may name the program as 5 0 R), the
// program bytes (the stream object 5), then the text as UTF-16LE.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "DocumentBytes.h"
#include "FuzzEngineConfig.h"
#include "ScratchFolder.h"
#include "SmallPdf.h"
#include "content/EngineConfig.h"
#include "content/font/GfxFont.h"
#include "core/DynString.h"
#include "core/XRefTable.h"
#include "support/writer/EditSession.h"
#include "writer/fonts/EmbedFont.h"
#include "writer/fonts/FontManager.h"

namespace {

constexpr size_t kHeader = 5;
// A layout of more text only repeats the same work.
constexpr size_t kMaxTextUnits = 1024;
constexpr uint32_t kWidthProbes = 64;

size_t Read16(const uint8_t *p) { return size_t(p[0] | p[1] << 8); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    tavro::fuzz::QuietEngineErrors();
    tavro::fuzz::UseEngineConfig("document-fonts-config", "");
    if (size < kHeader) return 0;
    static const std::string folder = tavro::fuzz::MakeScratchFolder("document-fonts");
    const size_t dictLength = std::min(Read16(data), size - kHeader);
    const size_t programLength = std::min(Read16(data + 2), size - kHeader - dictLength);
    const int mode = data[4] % 3;
    const char *bytes = reinterpret_cast<const char *>(data + kHeader);
    const std::string dict(bytes, dictLength), program(bytes + dictLength, programLength);
    std::u16string text;
    for (size_t i = kHeader + dictLength + programLength; i + 1 < size && text.size() < kMaxTextUnits; i += 2)
        text.push_back(char16_t(data[i] | data[i + 1] << 8));

    const std::string pdf = tavro::fuzz::SmallPdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] >>", dict,
         "<< /Length " + std::to_string(program.size()) + " >>\nstream\n" + program + "\nendstream"});
    const std::string path = folder + "/doc.pdf";
    if (FILE *f = fopen(path.c_str(), "wb")) {
        fwrite(pdf.data(), 1, pdf.size(), f);
        fclose(f);
    }
    auto session = tavro::test::OpenForEdit(path);
    if (!session) return 0;
    auto *fonts = dynamic_cast<tavro::FontManager *>(session->editor->GetFontManager());
    if (!fonts) return 0;
    tavro::ScopedValue fontDict;
    session->xref()->fetch(4, 0, &fontDict);
    if (!fontDict->isDict()) return 0;
    GfxFont *engine = GfxFont::Create(session->xref(), "F0", 4, 0, fontDict->getDict());
    if (!engine) return 0;
    if (engine->isValid) {
        fonts->SetFontMode(mode);
        const int index = fonts->SelectFontForEngineFont(engine);
        PDFValue used;
        used.initDict(session->xref());
        DynString out;
        const double box[4] = {0, 0, 200, 100};
        tavro::TextLayoutCall call = tavro::TextInBox(&used, text, 0, box);
        fonts->WriteTextAppearance(call, &out);
        for (uint32_t code = 0; code < kWidthProbes; ++code) fonts->GetEngineCodeWidth(index, code);
        if (index >= 0) {
            bool exact = false;
            fonts->GetSubstituteFontName(index, text.data(), int(text.size()), &exact);
        }
        fonts->FinishFonts();
        fonts->ResetTemporaryFonts();
        used.clear();
    }
    engine->Release();
    return 0;
}
