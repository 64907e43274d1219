#include "annotations/model/FileTypeIcons.h"

#include <algorithm>
#include <mutex>

#include "book/ViewerSettings.h"
#include "gdiplus/GpGraphics.h"

namespace {

constexpr int kDefaultIconSize = 40;
constexpr int kMinIconSize = 24;
constexpr int kJumboAbove = 48;
constexpr int kExtraLargeFrom = 33;
constexpr int kMinOverlay = 10, kMaxOverlay = 100;
constexpr int kDefaultOverlayPicture = 30, kDefaultOverlayAppearance = 45;
// Icons up to this size are never "a corner of a large canvas".
constexpr int kSmallIcon = 16;
constexpr int kPictureSize = 32;

std::mutex gLock;
tavro::FileTypeIconProvider gProvider;
std::unique_ptr<tavro::FileAttachmentIconSettings> gSettings;

std::unique_ptr<tavro::FileAttachmentIconSettings> ReadSettings() {
    auto s = std::make_unique<tavro::FileAttachmentIconSettings>();
    int v = 0;
    if (ReadSettingDword("FileAttachmentIcon.Type", &v)) s->iconType = v;
    if (ReadSettingDword("FileAttachmentIcon.OverlayType", &v)) s->overlayType = v;
    s->iconSize = kDefaultIconSize;
    if (ReadSettingDword("FileAttachmentIcon.Size", &v)) s->iconSize = v;
    if (s->iconType > 0) {
        s->iconSize = std::max(s->iconSize, kMinIconSize);
        s->picture = tavro::MakeAttachmentPicture();
    }
    s->firstList = s->iconSize > kJumboAbove ? 0 : s->iconSize >= kExtraLargeFrom ? 1 : 2;
    if (s->iconType > 1) LoadFileAttachmentIconSettings(s.get());
    return s;
}

}  // namespace

namespace tavro {

void SetFileTypeIconProvider(FileTypeIconProvider provider) {
    std::lock_guard<std::mutex> hold(gLock);
    gProvider = std::move(provider);
}

bool HasFileTypeIconProvider() {
    std::lock_guard<std::mutex> hold(gLock);
    return bool(gProvider);
}

std::unique_ptr<plat::Bitmap> FileTypeIcon(const std::string &fileName, int size) {
    FileTypeIconProvider provider;
    {
        std::lock_guard<std::mutex> hold(gLock);
        provider = gProvider;
    }
    return provider ? provider(fileName, size) : nullptr;
}

const FileAttachmentIconSettings &AttachmentIconSettings() {
    std::lock_guard<std::mutex> hold(gLock);
    if (!gSettings) gSettings = ReadSettings();
    return *gSettings;
}

void ReloadAttachmentIconSettings() {
    std::unique_ptr<FileAttachmentIconSettings> fresh = ReadSettings();
    std::lock_guard<std::mutex> hold(gLock);
    gSettings = std::move(fresh);
}

std::unique_ptr<plat::Bitmap> MakeAttachmentPicture() {
    std::unique_ptr<plat::Bitmap> b = plat::Bitmap::Create(kPictureSize, kPictureSize, plat::PixelFormat32bppARGB);
    if (!b) return nullptr;
    std::unique_ptr<plat::Graphics> g = plat::Graphics::FromImage(b.get());
    if (!g) return b;
    g->SetSmoothingMode(plat::SmoothingModeAntiAlias);
    // A sheet with a folded corner and a clip across it.
    plat::GraphicsPath sheet;
    sheet.AddLine(6, 2, 20, 2);
    sheet.AddLine(20, 2, 26, 8);
    sheet.AddLine(26, 8, 26, 30);
    sheet.AddLine(26, 30, 6, 30);
    sheet.CloseFigure();
    g->FillPath(plat::SolidBrush(0xFFF4F4F0), sheet);
    g->DrawPath(plat::Pen(0xFF505A64, 1.5f), sheet);
    plat::GraphicsPath clip;
    clip.AddLine(12, 24, 12, 8);
    clip.AddBezier(12, 8, 12, 4, 18, 4, 18, 8);
    clip.AddLine(18, 8, 18, 22);
    g->DrawPath(plat::Pen(0xFF2F6FB0, 2), clip);
    return b;
}

}  // namespace tavro

void LoadFileAttachmentIconSettings(tavro::FileAttachmentIconSettings *s) {
    if (s->overlayType <= 0) return;
    int v = 0;
    if (ReadSettingDword("FileAttachmentIcon.OverlaySize", &v) && v > 0)
        s->overlaySize = std::clamp(v, kMinOverlay, kMaxOverlay);
    else
        s->overlaySize = s->overlayType == 1 ? kDefaultOverlayPicture : kDefaultOverlayAppearance;
    s->overlayPos = 1;
    if (ReadSettingDword("FileAttachmentIcon.OverlayPos", &v) && v >= 1 && v <= 4) s->overlayPos = v;
}

bool IconFillsImage(plat::Bitmap *icon) {
    if (!icon) return false;
    const int w = icon->GetWidth(), h = icon->GetHeight();
    if (w <= kSmallIcon || h <= kSmallIcon) return true;
    int lowestRow = -1, rightmostColumn = -1;
    std::vector<plat::ARGB> row(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        icon->readRow(y, 0, w, row.data());
        for (int x = 0; x < w; ++x)
            if (row[size_t(x)] >> 24) {
                lowestRow = y;
                rightmostColumn = std::max(rightmostColumn, x);
            }
    }
    return !(rightmostColumn < w / 2 && lowestRow < h / 2);
}

std::unique_ptr<plat::Bitmap> MakeIconBitmap(plat::Bitmap *icon, int opacity) {
    if (!icon) return nullptr;
    const int w = icon->GetWidth(), h = icon->GetHeight();
    std::unique_ptr<plat::Bitmap> out = plat::Bitmap::Create(w, h, plat::PixelFormat32bppARGB);
    if (!out) return nullptr;
    plat::BitmapData data;
    if (out->LockBits(nullptr, plat::ImageLockModeWrite, plat::PixelFormat32bppARGB, &data) != plat::Ok) return nullptr;
    for (int y = 0; y < h; ++y) {
        plat::ARGB *dst = reinterpret_cast<plat::ARGB *>(data.Scan0 + int64_t(y) * data.Stride);
        icon->readRow(y, 0, w, dst);
        if (opacity < 100)
            for (int x = 0; x < w; ++x) {
                const uint32_t a = (dst[x] >> 24) * uint32_t(std::max(opacity, 0)) / 100;
                dst[x] = (dst[x] & 0x00FFFFFF) | a << 24;
            }
    }
    out->UnlockBits(&data);
    return out;
}

void DrawIconOverlay(plat::Bitmap *bitmap, plat::Bitmap *overlay, int sizePercent, int position) {
    if (!bitmap || !overlay) return;
    std::unique_ptr<plat::Graphics> g = plat::Graphics::FromImage(bitmap);
    if (!g) return;
    g->SetInterpolationMode(plat::InterpolationModeHighQuality);
    g->SetSmoothingMode(plat::SmoothingModeAntiAlias);
    const int W = bitmap->GetWidth(), H = bitmap->GetHeight();
    const int w = W * sizePercent / 100, h = H * sizePercent / 100;
    int x = 0, y = 0;
    switch (position) {
        case 2: x = W - w; break;
        case 3: y = H - h; break;
        case 4: x = W - w, y = H - h; break;
        default: break;
    }
    g->DrawImage(overlay, plat::RectF{float(x), float(y), float(w), float(h)},
                 plat::RectF{0, 0, float(overlay->GetWidth()), float(overlay->GetHeight())});
}

std::unique_ptr<plat::Bitmap> MakeFileTypeIconBitmap(int opacity, plat::Bitmap *overlay, const std::string &fileName) {
    tavro::FileTypeIconProvider provider;
    {
        std::lock_guard<std::mutex> hold(gLock);
        provider = gProvider;
    }
    if (!provider) return nullptr;
    const tavro::FileAttachmentIconSettings &s = tavro::AttachmentIconSettings();
    constexpr int kLargeList = 2;
    for (int list = std::clamp(s.firstList, 0, kLargeList); list <= kLargeList; ++list) {
        std::unique_ptr<plat::Bitmap> icon = provider(fileName, tavro::kIconListSizes[list]);
        if (!icon) continue;
        if (list < kLargeList && !IconFillsImage(icon.get())) continue;
        std::unique_ptr<plat::Bitmap> bitmap = MakeIconBitmap(icon.get(), opacity);
        if (bitmap && overlay) DrawIconOverlay(bitmap.get(), overlay, s.overlaySize, s.overlayPos);
        return bitmap;
    }
    return nullptr;
}
