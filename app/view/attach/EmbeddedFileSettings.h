#pragma once
// The settings of the attachment summary badge and of the file-attachment
// icon, as the embedded-file layer reads them: each from a settings value
// with its default, scaled for screens above 96 dots per inch.
#include <functional>

#include "book/BookGeometry.h"

namespace tavro {

// Reads one number of the settings key; false when the value is missing.
using SettingReader = std::function<bool(const char *name, int *value)>;

struct SummaryIconSettings {
    bool show = false;  // "EmbeddedFileSummaryIcon.Show"
    int alpha = 80;     // percent
    int position = 1;   // 1 top-left, 2 top-right, 3 bottom-left, 4 bottom-right
    int margin = 10;    // pixels
    int size = 50;      // pixels, at least 32 before scaling
};
SummaryIconSettings ReadSummaryIconSettings(const SettingReader &read, int dpi);
// The badge's square in a corner of the view's client rectangle.
plat::ui::Rect SummaryIconRect(const plat::ui::Rect &client, const SummaryIconSettings &settings);

struct FileAttachmentIconValues {
    int type = 0;  // 0 own appearance, above 0 the icon image, above 1 overlay
    int size = 0;  // pixels
    bool overlay = false;
    int overlayType = 2;
    int sizeClass = 2;  // overlay mode: 0 above 48 pixels, 1 above 32, else 2
};
FileAttachmentIconValues ReadFileAttachmentIconValues(const SettingReader &read, int dpi);

}  // namespace tavro
