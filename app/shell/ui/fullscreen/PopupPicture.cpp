#include "shell/ui/fullscreen/PopupPicture.h"

#include "gdiplus/GpBitmap.h"
#include "shell/CImageCommandMap.h"
#include "shell/ui/CScrollerDlg.h"

namespace tavro {

bool LoadPopupPicture(CScrollerDlg &popup, const std::string &image) {
    std::unique_ptr<plat::Bitmap> picture = LoadSkinBitmap(image);
    if (!picture || !popup.SetBitmap(std::move(picture))) return false;
    popup.resize(popup.BitmapWidth(), popup.BitmapHeight());
    return true;
}

}  // namespace tavro
