// Fuzzed text, layout flags, comb counts and boxes laid out by the font
// manager into a document opened for editing, whose form resources hold a
// fuzzed font dictionary that the manager reads when it reuses fonts:
// widths arrays, descendant fonts, ToUnicode CMaps and font programs.
//
// Input: flags (4 bytes), comb count, font mode, size (2 bytes, 1/16 pt),
// box (4 x 2 bytes, signed), dictionary length (2 bytes), the dictionary
// text, then the text as UTF-16LE.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "DocumentBytes.h"
#include "FuzzEngineConfig.h"
#include "ScratchFolder.h"
#include "SmallPdf.h"
#include "content/EngineConfig.h"
#include "core/DynString.h"
#include "core/XRefTable.h"
#include "support/writer/EditSession.h"
#include "writer/fonts/EmbedFont.h"
#include "writer/fonts/FontManager.h"

namespace {

constexpr size_t kHeader = 18;
// A layout of more text only repeats the same work.
constexpr size_t kMaxTextUnits = 4096;
constexpr int kMaxComb = 64;

int Read16(const uint8_t *p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    tavro::fuzz::QuietEngineErrors();
    tavro::fuzz::UseEngineConfig("text-layout-config", tavro::fuzz::kNanumGothicConfig);
    if (size < kHeader) return 0;
    static const std::string folder = tavro::fuzz::MakeScratchFolder("text-layout");
    const int flags =
        int(uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24);
    const int comb = data[4] % kMaxComb;
    const int mode = data[5] % 3;
    const double fontSize = uint16_t(data[6] | data[7] << 8) / 16.0;
    double box[4];
    for (int i = 0; i < 4; ++i) box[i] = Read16(data + 8 + 2 * i) / 4.0;
    const size_t dictLength = std::min<size_t>(uint16_t(data[16] | data[17] << 8), size - kHeader);
    const std::string dict(reinterpret_cast<const char *>(data + kHeader), dictLength);
    std::u16string text;
    for (size_t i = kHeader + dictLength; i + 1 < size && text.size() < kMaxTextUnits; i += 2)
        text.push_back(char16_t(data[i] | data[i + 1] << 8));

    const std::string bytes = tavro::fuzz::SmallPdf(
        {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [] /DR << /Font << "
         "/NanumGothic-Identity-H 4 0 R /F0 4 0 R >> >> >> >>",
         "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] >>", dict});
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
    fonts->SetFontSize(fontSize);
    fonts->SetDeferFinishing(data[5] & 0x80);
    // The fuzzed font as a document's default-appearance font, and as the
    // form font our Korean font would reuse.
    tavro::ScopedValue dr;
    PDFValue table;
    table.initDict(session->xref());
    PDFValue ref;
    table.getDict()->set("F0", *ref.initRef(4, 0));
    fonts->SelectFontByResourceName(table.getDict(), "F0", true);
    table.clear();
    if (CEmbedFont *nanum = fonts->AddFont("NanumGothic", nullptr, "Identity-H", false))
        nanum->GetFontObject(session->editor.get(), nullptr);
    tavro::ScopedValue font, w;
    session->xref()->fetch(4, 0, &font);
    if (font->isDict()) {
        font->dictGetResolved("W", &w);
        std::map<int32_t, int32_t> widths;
        ReadCIDWidths(w.get(), session->xref(), &widths);
    }
    PDFValue used;
    used.initDict(session->xref());
    DynString out;
    tavro::TextLayoutCall call = tavro::TextInBox(&used, text, flags, box);
    call.comb = comb;
    fonts->WriteTextAppearance(call, &out);
    call.rotation = (data[4] & 3) * 90;
    fonts->WriteRotatedTextAppearance(call, &out);
    fonts->FinishFonts();
    used.clear();
    return 0;
}
