// Fuzzed rich contents laid out by the font manager's rich-text writer in
// a document opened for editing: styles with any sizes, spacings, line
// heights, indents and margins, scripts and fonts by name, with the caret,
// line and bounds lists kept.
//
// Input: flags (4 bytes), rotation, box width and height (2 bytes each,
// 1/4 pt), then the XHTML.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "DocumentBytes.h"
#include "ScratchFolder.h"
#include "SmallPdf.h"
#include "content/EngineConfig.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "support/writer/EditSession.h"
#include "writer/RichTextDoc.h"
#include "writer/fonts/FontManager.h"

namespace {

constexpr size_t kHeader = 9;
// Longer contents only repeat the same work.
constexpr size_t kMaxContents = 1 << 16;

EngineConfig *FontConfig() {
    static EngineConfig *config = [] {
        const std::string folder = tavro::fuzz::MakeScratchFolder("rich-layout-config");
        const std::string path = folder + "/fonts.cfg";
        if (FILE *f = fopen(path.c_str(), "w")) {
            fputs("fontFile NanumGothic /usr/share/fonts/truetype/nanum/NanumGothic.ttf\n"
                  "fontFile DejaVuSans /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf\n",
                  f);
            fclose(f);
        }
        auto *c = new EngineConfig(path.c_str());
        tavro::SetEngineConfig(c);
        return c;
    }();
    return config;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    tavro::fuzz::QuietEngineErrors();
    FontConfig();
    if (size < kHeader || size > kHeader + kMaxContents) return 0;
    static const std::string folder = tavro::fuzz::MakeScratchFolder("rich-layout");
    static std::unique_ptr<tavro::test::EditSession> session;
    if (!session) {
        const std::string bytes =
            tavro::fuzz::SmallPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                   "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] >>"});
        const std::string path = folder + "/doc.pdf";
        if (FILE *f = fopen(path.c_str(), "wb")) {
            fwrite(bytes.data(), 1, bytes.size(), f);
            fclose(f);
        }
        session = tavro::test::OpenForEdit(path);
        if (!session) return 0;
    }
    auto *fonts = dynamic_cast<tavro::FontManager *>(session->editor->GetFontManager());
    if (!fonts) return 0;
    const int flags =
        int(uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24);
    const int rotation = (data[4] & 3) * 90;
    const double w = uint16_t(data[5] | data[6] << 8) / 4.0, h = uint16_t(data[7] | data[8] << 8) / 4.0;
    const tavro::DynStringPtr rc(DynString::fromBytes(data + kHeader, int(size - kHeader)));
    CRichTextDoc doc;
    fonts->SelectFontByResourceName(nullptr, nullptr, true);
    fonts->SetDeferFinishing(true);
    const int n = doc.LoadXhtml(fonts, rc.get());
    if (n == 0) return 0;
    fonts->charBoxes = std::make_unique<std::vector<tavro::FontManager::Box>>();
    fonts->lineBoxes = std::make_unique<std::vector<tavro::FontManager::LineBox>>();
    fonts->lineRanges = std::make_unique<std::vector<tavro::FontManager::LineRange>>();
    fonts->bounds = std::make_unique<std::vector<tavro::FontManager::Box>>();
    PDFValue used;
    used.initDict(session->xref());
    DynString out;
    tavro::RichTextLayoutCall call;
    call.fontsUsed = &used;
    call.cells = &doc.getCell(0);
    call.count = n;
    call.flags = flags;
    call.y1 = -h, call.x2 = w;
    fonts->WriteRichTextAppearance(call, &out);
    tavro::RichTextLayoutCall turned = call;
    turned.rotation = rotation;
    turned.y1 = 0, turned.y2 = h;
    fonts->WriteRotatedRichTextAppearance(turned, &out);
    // Measuring alone.
    call.fontsUsed = nullptr;
    fonts->WriteRichTextAppearance(call, static_cast<DynString *>(nullptr));
    fonts->charBoxes.reset();
    fonts->lineBoxes.reset();
    fonts->lineRanges.reset();
    fonts->bounds.reset();
    used.clear();
    return 0;
}
