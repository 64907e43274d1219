// Arbitrary bytes as the PieceInfo dictionaries of a stamped document: the
// catalog's (with the header and footer records) and that of the form the
// page draws in watermark and footer sections. The stamps are listed, read,
// marked again and removed.
#include <cstdint>
#include <map>
#include <string>

#include "EditedDocument.h"
#include "QuietEngine.h"
#include "SmallPdf.h"
#include "editormodule/stamps/DocumentStamps.h"
#include "editormodule/stamps/HeaderFooterData.h"
#include "editormodule/stamps/StampObjects.h"
#include "editormodule/stamps/WatermarkData.h"
#include "pageedit/rewrite/PageEditSession.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > (1u << 16)) return 0;
    tavro::fuzz::QuietEngineErrors();
    const std::string piece(reinterpret_cast<const char *>(data), size);
    const std::string content = "/TAVRO_WATERMARK BMC q 1 0 0 1 0 0 cm /Fm1 Do Q EMC\n"
                                "/TAVRO_FOOTER BMC q 1 0 0 1 0 0 cm /Fm1 Do Q EMC\n";
    const std::string pdf = tavro::fuzz::SmallPdf({
        "<< /Type /Catalog /Pages 2 0 R /PieceInfo " + piece + " >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 20 20] /Contents 4 0 R /Resources << /XObject << /Fm1 5 0 R "
        ">> >> >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /PieceInfo " + piece + " /Length 0 >>\nstream\n\nendstream",
    });
    tavro::fuzz::EditedDocument edited(reinterpret_cast<const uint8_t *>(pdf.data()), pdf.size());
    if (!edited.document()) return 0;
    namespace s = tavro::stamps;
    CPageEditSession session(&edited.update);
    std::map<int32_t, std::string> table;
    s::ReadWatermarks(session, &table);
    for (const auto &[number, settings] : table) {
        s::CWatermarkData w;
        w.FromXml(settings);
    }
    for (const auto &[name, xml] : s::ReadHeaderFooterRecords(session)) {
        s::CHeaderFooterData item;
        s::ReadHeaderFooterXml(xml, &item);
    }
    s::GetXObjectPieceInfoString(&edited.update, 5, s::kHeaderFooterApp, s::kFooterTag, s::kHeaderFooterKey);
    const std::string value = "H4";
    s::SetXObjectPieceInfo(&edited.update, 5, s::kWatermarkApp, s::kWatermarkTag, s::kWatermarkSettingsKey, &value);
    s::RemoveHeaderFooter(session, s::kFooterTag);
    s::RemoveWatermark(session, 0);
    s::NewWatermarkOCG(&edited.update);
    return 0;
}
