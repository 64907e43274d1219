#include "panes/ThumbnailListCore.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/Utf16.h"
#include "book/BookRenderer.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "gdiplus/GpGraphics.h"
#include "ui/core/Profile.h"
#include "ui/core/Services.h"

namespace tavro {
namespace {

constexpr char kSizeSection[] = "PageThumbnail";
constexpr char kSizeValue[] = "Size";
// Page labels are cut to this many characters.
constexpr int kMaxLabel = 100;
// A band smaller than this either way is a click.
constexpr int kMinBand = 4;

std::string SizeKey() { return plat::ProfileKeyPath(plat::kReaderProfileName, kSizeSection); }

uint32_t RgbOf(uint32_t colorRef) { return (colorRef & 0xFF) << 16 | (colorRef & 0xFF00) | (colorRef >> 16 & 0xFF); }

// The four bands of the outline, each clipped to the buffer and clip.
template <class Op>
void ForFramePixels(const PixelBuffer &pixels, const plat::ui::Rect &f, const plat::ui::Rect &clip, Op op) {
    if (!pixels) return;
    const plat::ui::Rect bounds = clip.intersected({0, 0, pixels.width, pixels.height});
    const plat::ui::Rect bands[] = {{f.left - 1, f.top - 1, f.right + 1, f.top + 1},
                                    {f.left - 1, f.bottom - 1, f.right + 1, f.bottom + 1},
                                    {f.left - 1, f.top + 1, f.left + 1, f.bottom - 1},
                                    {f.right - 1, f.top + 1, f.right + 1, f.bottom - 1}};
    for (const plat::ui::Rect &band : bands) {
        const plat::ui::Rect r = band.intersected(bounds);
        for (int y = r.top; y < r.bottom; ++y) {
            auto *row = reinterpret_cast<uint32_t *>(pixels.pixels + size_t(y) * size_t(pixels.stride));
            for (int x = r.left; x < r.right; ++x) op(row[x]);
        }
    }
}

void FillPixels(const PixelBuffer &pixels, const plat::ui::Rect &rect, uint32_t colorRef) {
    const plat::ui::Rect r = rect.intersected({0, 0, pixels.width, pixels.height});
    const uint32_t argb = 0xFF000000u | RgbOf(colorRef);
    for (int y = r.top; y < r.bottom; ++y) {
        auto *row = reinterpret_cast<uint32_t *>(pixels.pixels + size_t(y) * size_t(pixels.stride));
        std::fill(row + r.left, row + r.right, argb);
    }
}

}  // namespace

void FillFramePixels(const PixelBuffer &pixels, const plat::ui::Rect &frame, const plat::ui::Rect &clip,
                     uint32_t colorRef) {
    const uint32_t argb = 0xFF000000u | RgbOf(colorRef);
    ForFramePixels(pixels, frame, clip, [argb](uint32_t &p) { p = argb; });
}

void XorFramePixels(const PixelBuffer &pixels, const plat::ui::Rect &frame, const plat::ui::Rect &clip,
                    uint32_t colorRef) {
    const uint32_t rgb = RgbOf(colorRef);
    ForFramePixels(pixels, frame, clip, [rgb](uint32_t &p) { p ^= rgb; });
}

ThumbnailListCore::ThumbnailListCore(ThumbnailListHost *host) : host_(host) {
    uint32_t size = kThumbnailDefaultSize;
    if (plat::Profile *profile = plat::services().profile) plat::ReadDword(*profile, SizeKey(), kSizeValue, &size);
    grid_.SetMetrics(ClampThumbnailSize(int(std::min<uint32_t>(size, kThumbnailMaxSize))), dpi_, grid_.labelHeight());
}

ThumbnailListCore::~ThumbnailListCore() {
    StopTimer();
    plat::Profile *profile = plat::services().profile;
    if (profile && grid_.size() != kThumbnailDefaultSize)
        profile->write(SizeKey(), kSizeValue, plat::ProfileValue::Dword(uint32_t(grid_.size())));
}

void ThumbnailListCore::SetMetrics(int dpi, int labelHeight) {
    dpi_ = dpi > 0 ? dpi : 96;
    grid_.SetMetrics(grid_.size(), dpi_, labelHeight);
    Layout();
}

bool ThumbnailListCore::HasDocument() const { return book_ && book_->IsOpen() && book_->m_bitmaps; }

bool ThumbnailListCore::timerRunning() const {
    plat::Timers *timers = plat::services().timers;
    return timer_ && timers && timers->isActive(timer_);
}

void ThumbnailListCore::StopTimer() {
    if (plat::Timers *timers = plat::services().timers; timer_ && timers) timers->stop(timer_);
    timer_ = 0;
}

plat::ui::Rect ThumbnailListCore::Visible() const {
    const plat::ui::Point s = host_->scrollPosition();
    const plat::ui::Size c = host_->clientSize();
    return {s.x, s.y, s.x + c.width, s.y + c.height};
}

plat::ui::Rect ThumbnailListCore::ToClient(const plat::ui::Rect &r) const {
    const plat::ui::Point s = host_->scrollPosition();
    return r.offset(-s.x, -s.y);
}

void ThumbnailListCore::SetBook(CPDFBook *book) {
    StopTimer();
    book_ = book;
    selection_.Clear();
    selection_.SetMarked(0);
    if (HasDocument()) {
        selection_.SetMarked(book_->m_currentPage);
        selection_.SelectOnly(book_->m_currentPage);
        rotation_ = book_->m_renderer ? book_->m_renderer->m_rotation.load() : 0;
        rightToLeft_ = book_->m_rightToLeft != 0;
    }
    Layout();
    host_->scrollToY(0);
    host_->invalidate({0, 0, host_->clientSize().width, host_->clientSize().height});
}

int ThumbnailListCore::SetThumbnailSize(int size) {
    size = ClampThumbnailSize(size);
    if (size == grid_.size()) return size;
    grid_.SetMetrics(size, dpi_, grid_.labelHeight());
    if (book_) {
        // Thumbnails of the old size would be drawn scaled.
        if (book_->m_bitmaps) book_->CancelRenderJobs(-2);
        if (book_->m_thumbnailCache) book_->m_thumbnailCache->Clear();
        Layout();
        host_->invalidate({0, 0, host_->clientSize().width, host_->clientSize().height});
    }
    return size;
}

void ThumbnailListCore::Layout() {
    const plat::ui::Size client = host_->clientSize();
    if (!HasDocument()) {
        grid_.Layout(client.width, 0, false);
        if (book_ && book_->m_thumbnailCache) book_->m_thumbnailCache->Clear();
        host_->setScrollSizes({100, 100}, {100, 100}, {10, 10});
        return;
    }
    grid_.Layout(client.width, book_->m_pageCount, book_->m_rightToLeft != 0);
    const int W = grid_.cellWidth(), H = grid_.cellHeight();
    const int visibleRows = H > 0 ? client.height / H : 0;
    if (book_->m_thumbnailCache) book_->m_thumbnailCache->SetCapacity(grid_.CacheCapacity(client.height));
    host_->setScrollSizes({W * grid_.columns(), H * grid_.rows()}, {W, H * visibleRows}, {W / 8, H / 8});
}

plat::ui::Rect ThumbnailListCore::FrameRect(int page) const {
    if (!HasDocument()) return {};
    return ThumbnailGrid::FrameOfImage(book_->m_bitmaps->FitPageInRect(grid_.ImageBox(page), page));
}

std::u16string ThumbnailListCore::LabelOf(int page) const {
    char16_t label[kMaxLabel + 1] = {};
    if (book_ && book_->GetPageLabel(page, label, kMaxLabel + 1) > 0) return label;
    char number[24];
    snprintf(number, sizeof number, " %d ", page);
    return std::u16string(number, number + strlen(number));
}

void ThumbnailListCore::DrawLabel(const PixelBuffer &pixels, int page, bool marked, const plat::ui::Rect &clip) {
    const plat::ui::Rect strip = ToClient(grid_.LabelStrip(page));
    if (!strip.intersects(clip)) return;
    const uint32_t back = kThumbnailMarkedBack;
    host_->drawLabel(pixels, strip, LabelOf(page), marked ? kThumbnailMarkedText : kThumbnailLabelColor,
                     marked ? &back : nullptr);
}

int ThumbnailListCore::DrawThumbnails(const PixelBuffer &pixels, int first, int last, const plat::ui::Rect &clip) {
    if (!pixels || first > last) return 0;
    std::unique_ptr<plat::Graphics> g =
        plat::Graphics::FromPixels(pixels.pixels, pixels.width, pixels.height, pixels.stride);
    if (!g) return 0;
    g->SetSmoothingMode(plat::SmoothingModeHighSpeed);
    g->SetInterpolationMode(plat::InterpolationModeLowQuality);
    g->SetPixelOffsetMode(plat::PixelOffsetModeHalf);
    g->SetClip(plat::Rect{clip.left, clip.top, clip.width(), clip.height()}, plat::CombineModeReplace);
    int missing = 0;
    for (int page = first; page <= last; ++page) {
        const plat::ui::Rect cell = ToClient(grid_.CellRect(page));
        if (!cell.intersects(clip)) continue;
        if (!book_->m_bitmaps->DrawThumbnail(g.get(), ToClient(grid_.ImageBox(page)), page)) ++missing;
    }
    return missing;
}

void ThumbnailListCore::RequestMissing(int first, int last) {
    book_->m_bitmaps->RequestThumbnails(first, last, grid_.thumbnailWidth());
    StopTimer();
    if (plat::Timers *timers = plat::services().timers)
        timer_ = timers->startOnce(std::chrono::milliseconds(kThumbnailWaitMs), [this] { OnTimer(); });
}

void ThumbnailListCore::Paint(const plat::ui::Rect &area) {
    StopTimer();
    const PixelBuffer pixels = host_->pixels();
    if (!pixels) return;
    const plat::ui::Rect clip = area.intersected({0, 0, pixels.width, pixels.height});
    FillPixels(pixels, clip, host_->backgroundColor());
    if (!HasDocument() || !host_->isShown()) return;
    MarkCurrentPage();
    int first = 0, last = -1;
    grid_.VisibleRange(Visible(), &first, &last);
    for (int page = first; page <= last; ++page) {
        DrawLabel(pixels, page, false, clip);
        FillFramePixels(pixels, ToClient(FrameRect(page)), clip, kThumbnailFrameColor);
    }
    missing_ = DrawThumbnails(pixels, first, last, clip);
    if (missing_ > 0) RequestMissing(first, last);
    if (selection_.pages().empty()) selection_.SelectOnly(selection_.marked());
    for (int page : selection_.pages()) XorFramePixels(pixels, ToClient(FrameRect(page)), clip, kThumbnailSelectColor);
    if (selection_.marked() >= first && selection_.marked() <= last) DrawLabel(pixels, selection_.marked(), true, clip);
}

void ThumbnailListCore::OnTimer() {
    timer_ = 0;
    if (missing_ <= 0 || !HasDocument()) return;
    if (book_->GetRenderJobCount() > 0) {
        if (plat::Timers *timers = plat::services().timers)
            timer_ = timers->startOnce(std::chrono::milliseconds(kThumbnailWaitMs), [this] { OnTimer(); });
        return;
    }
    SyncCurrentPage(kSyncAllThumbnails);
}

void ThumbnailListCore::XorSelectionFrames(const plat::ui::Rect &clip, bool show) {
    if (!HasDocument()) return;
    const PixelBuffer pixels = host_->pixels();
    if (!pixels) return;
    const plat::ui::Rect visible = Visible();
    for (int page : selection_.Shown()) {
        const plat::ui::Rect frame = FrameRect(page);
        if (!frame.inflated(1).intersects(visible)) continue;
        const plat::ui::Rect client = ToClient(frame);
        XorFramePixels(pixels, client, clip, kThumbnailSelectColor);
        if (show) host_->showPixels(client.inflated(1));
    }
}

void ThumbnailListCore::MarkCurrentPage() {
    if (!HasDocument() || selection_.marked() == book_->m_currentPage) return;
    for (int page : {selection_.marked(), book_->m_currentPage})
        if (page > 0) host_->invalidate(ToClient(grid_.LabelStrip(page)));
    selection_.SetMarked(book_->m_currentPage);
}

void ThumbnailListCore::RefreshLayout(int page) {
    if (!book_) return;
    const plat::ui::Rect all{0, 0, host_->clientSize().width, host_->clientSize().height};
    if (!selecting_) {
        XorSelectionFrames(all, true);
        if (HasDocument()) selection_.SelectOnly(book_->m_currentPage);
    }
    MarkCurrentPage();
    if (!selecting_) XorSelectionFrames(all, true);
    const int target = page > 0 ? page : selection_.marked();
    if (target < 1 || !HasDocument()) return;
    const int y = grid_.ScrollTargetY(Visible(), target);
    if (y >= 0) host_->scrollToY(y);
}

void ThumbnailListCore::SyncCurrentPage(int page) {
    if (!HasDocument()) return;
    const int rotation = book_->m_renderer ? book_->m_renderer->m_rotation.load() : 0;
    const bool rightToLeft = book_->m_rightToLeft != 0;
    if (rotation != rotation_ || rightToLeft != rightToLeft_) {
        rotation_ = rotation;
        rightToLeft_ = rightToLeft;
        Layout();
        host_->invalidate({0, 0, host_->clientSize().width, host_->clientSize().height});
        return;
    }
    if (page == -1 || !host_->isShown()) return;
    const PixelBuffer pixels = host_->pixels();
    if (!pixels) return;
    const plat::ui::Rect all{0, 0, pixels.width, pixels.height};
    int first = 0, last = -1;
    grid_.VisibleRange(Visible(), &first, &last);
    if (page == kSyncAllThumbnails) {
        missing_ = DrawThumbnails(pixels, first, last, all);
        if (missing_ > 0) RequestMissing(first, last);
        host_->showPixels(all);
        return;
    }
    if (page < first || page > last) return;
    const plat::ui::Rect box = ToClient(grid_.ImageBox(page));
    if (DrawThumbnails(pixels, page, page, box) == 0) host_->showPixels(box);
}

void ThumbnailListCore::SetCurrent(int page) {
    if (page < 1) return;
    book_->SetCurrentPage(page, true);
    // The view's event would mark it too; without a frame it is marked here.
    MarkCurrentPage();
}

void ThumbnailListCore::Press(plat::ui::Point at, bool shift, bool ctrl,
                              const std::function<bool(plat::ui::Rect *band)> &trackBand) {
    if (!HasDocument()) return;
    const plat::ui::Point s = host_->scrollPosition();
    const plat::ui::Point point{at.x + s.x, at.y + s.y};
    const plat::ui::Rect all{0, 0, host_->clientSize().width, host_->clientSize().height};
    auto frameOf = [this](int page) { return FrameRect(page); };
    const int page = grid_.PageAt(point, true, frameOf);
    if (page == 0) {
        plat::ui::Rect band;
        std::vector<int> hits;
        int lastCell = 0;
        if (trackBand && trackBand(&band)) {
            band = band.normalized();
            if (band.width() >= kMinBand && band.height() >= kMinBand)
                hits = grid_.PagesInBand(band.offset(s.x, s.y), frameOf, &lastCell);
        }
        selecting_ = true;
        XorSelectionFrames(all, true);
        SetCurrent(selection_.Band(hits, lastCell, shift, ctrl));
    } else {
        host_->hideFloatingPopup();
        selecting_ = true;
        XorSelectionFrames(all, true);
        SetCurrent(selection_.Click(page, shift, ctrl));
    }
    MarkCurrentPage();
    XorSelectionFrames(all, true);
    selecting_ = false;
}

std::string ThumbnailListCore::DumpRows() const {
    if (!HasDocument()) return {};
    auto number = [](int n) { return std::to_string(n); };
    std::string out = "selection:";
    for (const auto &[first, last] : PrintRuns(selection_.Shown()))
        out += " " + number(first) + (first == last ? "" : "-" + number(last));
    out += "\nmarked: " + number(selection_.marked()) + "\nsize: " + number(grid_.size()) + "\n";
    int first = 0, last = -1;
    grid_.VisibleRange(Visible(), &first, &last);
    const std::vector<int> shown = selection_.Shown();
    for (int page = first; page <= last; ++page) {
        out += "\t" + number(page) + " [" + plat::Utf16ToUtf8(LabelOf(page)) + "]";
        if (std::find(shown.begin(), shown.end(), page) != shown.end()) out += " {selected}";
        if (page == selection_.marked()) out += " {marked}";
        out += "\n";
    }
    return out;
}

}  // namespace tavro
