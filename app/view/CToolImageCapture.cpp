#include "view/CToolImageCapture.h"

#include <algorithm>

#include "book/CPDFBook.h"
#include "ui/core/Clipboard.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"
#include "view/ViewTrackers.h"

namespace {

// The tracker's frame stays on the screen: the copy leaves it out.
constexpr int kFrameMargin = 2;
// What a tool repaints around its tracker's figure afterwards.
constexpr int kRepaintMargin = 5;
constexpr uint32_t kRgbMask = 0x00FFFFFF;
constexpr uint32_t kOpaque = 0xFF000000;
constexpr char kCopiedText[] = "The area you selected has been copied to your clipboard.";
constexpr char kNotCopiedText[] = "The area you selected could not be copied to the clipboard.";
constexpr char kCaption[] = "Image Capture";

}  // namespace

CToolImageCapture::CToolImageCapture(CPDFBook *book, plat::Window *view, unsigned) : CToolBase(book, view, 248) {
    m_cursor = kCursor;
}

bool CToolImageCapture::OnLButtonDown(unsigned, tavro::BookPoint point) {
    if (!m_book || !m_book->IsOpen() || !m_feedback) return true;
    m_book->UpdateCurrentPage({point.x, point.y, point.x + 1, point.y + 1});
    tavro::CCaptureTracker tracker(m_feedback, point.x, point.y);
    if (!tracker.TrackRubberBand(point) || !tracker.m_moved) {
        // A cancelled drag leaves no frame behind.
        if (tracker.m_moved)
            m_feedback->Repaint(plat::ui::Rect{tracker.m_start.x, tracker.m_start.y, tracker.m_end.x, tracker.m_end.y}
                                    .normalized()
                                    .inflated(kRepaintMargin));
        return true;
    }
    const plat::ui::Rect client = m_feedback->FeedbackClient();
    const auto clamp = [&](tavro::BookPoint p) {
        return tavro::BookPoint{std::clamp(p.x, 0, client.right), std::clamp(p.y, 0, client.bottom)};
    };
    const tavro::BookPoint a = clamp(tracker.m_start), b = clamp(tracker.m_end);
    const plat::ui::Rect area = plat::ui::Rect{a.x, a.y, b.x, b.y}.normalized().inflated(-kFrameMargin);

    // The pixels of the view as it shows them, frame left out.
    bool copied = false;
    const tavro::PixelBuffer pixels = m_feedback->FeedbackPixels();
    const plat::ui::Rect inside = area.intersected({0, 0, pixels.width, pixels.height});
    plat::Clipboard *clipboard = plat::services().clipboard;
    if (!inside.isEmpty() && clipboard && pixels) {
        plat::ClipboardContents contents;
        plat::Image image;
        image.width = inside.width();
        image.height = inside.height();
        image.pixels.reserve(size_t(image.width) * size_t(image.height));
        for (int y = inside.top; y < inside.bottom; ++y) {
            const auto *row = reinterpret_cast<const uint32_t *>(pixels.pixels + size_t(y) * size_t(pixels.stride));
            for (int x = inside.left; x < inside.right; ++x) image.pixels.push_back(kOpaque | (row[x] & kRgbMask));
        }
        contents.image = std::move(image);
        copied = clipboard->set(contents);
    }
    if (plat::Prompt *prompt = plat::services().prompt) {
        plat::MessageBoxRequest request;
        request.text = copied ? kCopiedText : kNotCopiedText;
        request.caption = kCaption;
        request.icon = copied ? plat::Icon::None : plat::Icon::Error;
        prompt->messageBox(request);
    }
    m_feedback->Repaint(client);
    return true;
}
