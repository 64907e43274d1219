#pragma once
// Pictures of file attachments drawn as icons: the program's attachment
// picture and the desktop's file-type icons, which come from an installable
// provider (the shell installs one over the icon theme; tests a synthetic
// one), with the settings that choose between them.
#include <functional>
#include <memory>
#include <string>

namespace plat {
class Bitmap;
}

namespace tavro {

// The file-type icon of a file name at a pixel size (ARGB), or none.
using FileTypeIconProvider = std::function<std::unique_ptr<plat::Bitmap>(const std::string &fileName, int size)>;
void SetFileTypeIconProvider(FileTypeIconProvider provider);
bool HasFileTypeIconProvider();
// The provider's icon of a file name at a size; none without a provider.
std::unique_ptr<plat::Bitmap> FileTypeIcon(const std::string &fileName, int size);

// The sizes of the jumbo, extra-large and large lists.
constexpr int kIconListSizes[3] = {256, 48, 32};

struct FileAttachmentIconSettings {
    int iconType = 0;  // 0 the appearance, 1 the attachment picture, 2+ file-type icons
    std::unique_ptr<plat::Bitmap> picture;
    int overlayType = 2;
    int iconSize = 40;     // pixels
    int firstList = 2;     // index into kIconListSizes
    int overlaySize = 45;  // percent
    int overlayPos = 1;    // 1 top-left, 2 top-right, 3 bottom-left, 4 bottom-right
};

// Made once per process from the settings.
const FileAttachmentIconSettings &AttachmentIconSettings();
// Reads the settings again (tests, after changing them).
void ReloadAttachmentIconSettings();
// The program's attachment picture (our own drawing).
std::unique_ptr<plat::Bitmap> MakeAttachmentPicture();

}  // namespace tavro

// Overlay size and position; nothing while the overlay type is 0 or less.
void LoadFileAttachmentIconSettings(tavro::FileAttachmentIconSettings *settings);
// False for a small picture in the corner of a large canvas.
bool IconFillsImage(plat::Bitmap *icon);
// A 32-bit ARGB copy of the icon, alpha scaled below opacity 100.
std::unique_ptr<plat::Bitmap> MakeIconBitmap(plat::Bitmap *icon, int opacity);
void DrawIconOverlay(plat::Bitmap *bitmap, plat::Bitmap *overlay, int sizePercent, int position);
// The file-type icon of the file with the overlay drawn over it; none when
// no list yields an icon.
std::unique_ptr<plat::Bitmap> MakeFileTypeIconBitmap(int opacity, plat::Bitmap *overlay, const std::string &fileName);
