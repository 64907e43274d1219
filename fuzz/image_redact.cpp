// Arbitrary bytes as the samples of an image a page draws, its dictionary
// (size, depth, colour space, filter, mask kind) and a redaction box taken
// from the first bytes: the page is redacted, which rewrites the samples
// under the box, and the page drawn again with the new image.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DocumentBytes.h"
#include "SmallPdf.h"
#include "device/OutputDev.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "pageedit/rewrite/PageEditSession.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"

namespace {

constexpr size_t kHeader = 4;

struct Plain : OutputDev {
    bool isTopDown() override { return true; }
    bool wantsGlyphCalls() override { return false; }
    bool interpretsType3Glyphs() override { return false; }
};

// The image dictionary's entries from two bytes (up to 31 x 31 samples).
std::string ImageEntries(uint8_t kind, uint8_t size) {
    static const char *const kSpaces[] = {"/DeviceGray", "/DeviceRGB", "/DeviceCMYK",
                                          "[/Indexed /DeviceRGB 3 <00000011223344556677889900aabb>]"};
    static const char *const kFilters[] = {"", "/Filter /FlateDecode", "/Filter /DCTDecode"};
    static const int kDepths[] = {1, 2, 4, 8, 16};
    const int width = 1 + (size & 15) * 2, height = 1 + (size >> 4) * 2;
    std::string e =
        "/Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " + std::to_string(height);
    const int filter = (kind >> 5) & 3;
    if (filter == 3) {
        e += " /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns " + std::to_string(width) + " >>";
    } else {
        e += std::string(" ") + kFilters[filter];
    }
    if (kind & 128) return e + " /ImageMask true" + (kind & 1 ? " /Decode [1 0]" : "");
    e += std::string(" /ColorSpace ") + kSpaces[kind & 3] + " /BitsPerComponent " +
         std::to_string(kDepths[(kind >> 2) % 5]);
    if (kind & 16) e += " /SMask 6 0 R";
    return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < kHeader || size > (1u << 16)) return 0;
    tavro::fuzz::QuietEngineErrors();
    tavro::fuzz::UseDefaultEngineConfig();
    const std::string samples(reinterpret_cast<const char *>(data + kHeader), size - kHeader);
    const std::string pdf = tavro::fuzz::SmallPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << /XObject << /Im 5 0 R >> >> "
        "/Contents 4 0 R >>",
        "<< /Length 30 >>\nstream\nq 80 0 0 60 10 20 cm /Im Do Q\nendstream",
        "<< " + ImageEntries(data[0], data[1]) + " /Length " + std::to_string(samples.size()) + " >>\nstream\n" +
            samples + "\nendstream",
        "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8 "
        "/Length 4 >>\nstream\n\x10\x80\xc0\xff\nendstream",
    });
    XTavroIncrementalWriter writer(CDocUpdateEditor::kNoBaseFile);
    if (writer.AttachDocument(
            tavro::fuzz::OpenDocumentBytes(reinterpret_cast<const uint8_t *>(pdf.data()), pdf.size())) != xwOk)
        return 0;
    EngineDocument *doc = writer.getDocument();
    if (!doc->isOk() || !doc->getPage(1)) return 0;
    CDocUpdateEditor editor(nullptr);
    editor.AttachWriter(&writer, 0);
    {
        const double x = (data[2] & 15) * 8, y = (data[2] >> 4) * 8;
        const double w = 1 + (data[3] & 15) * 4, h = 1 + (data[3] >> 4) * 4;
        std::vector<TBox> boxes = {TBox(x, y, x + w, y + h)};
        CPageEditSession session(&editor);
        session.RedactRegions(1, boxes, 0, 0, 0, 0, -1);
    }
    Plain plain;
    doc->getPage(1)->displaySlice(&plain, 0, 0, -1, -1, -1, -1, false, 1, 0, -1, nullptr, nullptr, 72, 72);
    editor.DetachWriter();
    return 0;
}
