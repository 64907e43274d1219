// Arbitrary bytes read as the settings a stamped document carries: a
// watermark's XML form and a header or footer item's; each record read is
// written again and read back.
#include <cstdint>
#include <string>

#include "editormodule/stamps/HeaderFooterData.h"
#include "editormodule/stamps/WatermarkData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    tavro::stamps::CWatermarkData watermark;
    if (watermark.FromXml(text) == 1) {
        tavro::stamps::CWatermarkData again;
        again.FromXml(watermark.ToXml());
    }
    tavro::stamps::CHeaderFooterData item;
    if (tavro::stamps::ReadHeaderFooterXml(text, &item) == 1) {
        tavro::stamps::CHeaderFooterData again;
        tavro::stamps::ReadHeaderFooterXml(item.ToXml(), &again);
        tavro::stamps::FormatStampText(item.format, 7, 12);
    }
    return 0;
}
