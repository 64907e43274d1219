// A book's document written out in other forms: compacted, and pages as
// JPEG pictures.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "base/ReplacedFile.h"
#include "base/Utf16.h"
#include "book/BookCompaction.h"
#include "book/BookRenderer.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "document/EngineDocument.h"
#include "document/OptContentConfig.h"
#include "gdiplus/GpBitmap.h"
#include "writer/Encoders.h"

namespace {

// The JPEG quality of page pictures.
constexpr int kPageImageQuality = 95;
// The renderer's annotation mode that draws every annotation.
constexpr int kAllAnnots = 1;
constexpr double kPointsPerInch = 72.0;

// The last link of an encoder chain: the bytes into a file.
class FileSink : public CEncoder {
public:
    explicit FileSink(FILE *file) : CEncoder(nullptr), file_(file) {}
    int Put(const uint8_t *bytes, int count) override {
        if (error) return 0;
        if (count > 0 && fwrite(bytes, 1, size_t(count), file_) != size_t(count)) error = 1;
        total += count;
        return error ? 0 : count;
    }

private:
    FILE *file_;
};

// The bitmap's pixels as RGB rows through libjpeg into path; the file is
// replaced only once complete.
bool WriteJpeg(plat::Bitmap &image, const std::string &path) {
    plat::BitmapData data;
    if (image.LockBits(nullptr, plat::ImageLockModeRead, plat::PixelFormat24bppRGB, &data) != plat::Ok) return false;
    plat::ReplacedFile file;
    FILE *out = file.Open(path.c_str());
    bool ok = out != nullptr;
    if (ok) {
        auto sink = std::make_unique<FileSink>(out);
        FileSink *end = sink.get();
        CDCTEncoder jpeg(std::move(sink), data.Width, data.Height, kPageImageQuality, 3);
        ok = jpeg.Begin() == 1;
        std::vector<uint8_t> row(size_t(data.Width) * 3);
        for (int y = 0; ok && y < data.Height; ++y) {
            // Locked 24-bit rows hold blue, green, red.
            const uint8_t *bgr = data.Scan0 + ptrdiff_t(y) * data.Stride;
            for (int x = 0; x < data.Width; ++x) {
                row[size_t(x) * 3] = bgr[x * 3 + 2];
                row[size_t(x) * 3 + 1] = bgr[x * 3 + 1];
                row[size_t(x) * 3 + 2] = bgr[x * 3];
            }
            ok = jpeg.Put(row.data(), int(row.size())) == int(row.size());
        }
        ok = jpeg.End() != 0 && ok && !jpeg.getError() && !end->getError();
    }
    image.UnlockBits(&data);
    return ok && file.Commit();
}

}  // namespace

int CPDFBook::SavePageImage(int page, int box, const std::string &path) {
    if (!IsOpen() || page < 1 || page > m_pageCount || box <= 0 || path.empty()) return 0;
    int w72 = 0, h72 = 0;
    m_renderer->GetPageSizePixels(kPointsPerInch, page, -1, &w72, &h72);
    if (w72 <= 0 || h72 <= 0) return 0;
    const double scale = std::min(double(box) / w72, double(box) / h72);
    // The export state of optional content holds for the whole document:
    // no render job may draw meanwhile.
    m_bitmaps->HoldJobs(true);
    CancelRenderJobs(2);
    WaitRenderJobs();
    std::unique_ptr<plat::Bitmap> image;
    {
        std::lock_guard<std::recursive_mutex> render(m_renderLock);
        OptContentConfig *oc = m_renderer->m_doc->getOptContentConfig();
        if (oc) oc->applyUsage("Export");
        image =
            m_renderer->RenderPage(false, page, 0, 0, nullptr, kAllAnnots, nullptr, nullptr, scale * kPointsPerInch);
        if (oc) oc->applyUsage("View");
    }
    if (!m_printJob) m_bitmaps->HoldJobs(false);
    return image && WriteJpeg(*image, path) ? 1 : 0;
}

int CPDFBook::SaveCompacted(const std::string &target) {
    if (!IsOpen() || target.empty() || !m_renderer->OkToSave() || m_renderer->GetSecurityHandler()) return 0;
    StopBackgroundWork();
    std::lock_guard<std::recursive_mutex> render(m_renderLock);
    std::string source = plat::Utf16ToUtf8(GetFilePath());
    std::string pending;
    if (m_modified) {
        // The edits first as they stand, into a file of the book's own.
        pending = MakeTempFilePath(source + "_compacted_", ".pdf");
        if (SaveCopyAs(pending) != 1) {
            unlink(pending.c_str());
            return 0;
        }
        source = pending;
    }
    // Onto the book's own file too: the writer renames the finished file
    // over it, and the book still reads the one it opened until it reopens.
    const int result = tavro::SaveCompactedFile(source, target) == tavro::kRewriteDone ? 1 : 0;
    if (!pending.empty()) unlink(pending.c_str());
    return result;
}
