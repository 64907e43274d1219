// Arbitrary bytes read as an XFDF file: the data set is loaded, written out
// again, and its annotation records and field values imported into a small
// document of two pages with a text field.
#include <cstdint>
#include <string>

#include "DocumentBytes.h"
#include "EditedDocument.h"
#include "QuietEngine.h"
#include "SmallPdf.h"
#include "annotations/edit/PageAnnotEditor.h"
#include "document/EngineDocument.h"
#include "forms/CFormModel.h"
#include "forms/WriterFormServices.h"
#include "xfdf/XfdfData.h"

namespace {

// Input size and records imported: enough for every element and attribute.
constexpr size_t kMaxInput = size_t(1) << 16;
constexpr size_t kMaxRecords = 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > kMaxInput) return 0;
    tavro::fuzz::QuietEngineErrors();
    CXfdfData xfdf;
    if (xfdf.LoadBytes(std::string(reinterpret_cast<const char *>(data), size)) <= 0) return 0;
    xfdf.ToXml(true, true);
    if (xfdf.annotations && xfdf.annotations->items.size() > kMaxRecords) xfdf.annotations->items.resize(kMaxRecords);
    if (xfdf.fields && xfdf.fields->items.size() > kMaxRecords) xfdf.fields->items.resize(kMaxRecords);

    static const std::string pdf = tavro::fuzz::SmallPdf({
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R] >> >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Annots [5 0 R] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Annots [] >>",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (a) /Rect [10 10 200 40] /P 3 0 R >>",
    });
    tavro::fuzz::EditedDocument edited(reinterpret_cast<const uint8_t *>(pdf.data()), pdf.size());
    EngineDocument *doc = edited.document();
    if (!doc) return 0;
    {
        PageAnnotEditor editor;
        editor.Attach(doc, &edited.update);
        xfdf.ImportAnnotations(editor);
        editor.Detach();
        tavro::WriterUpdateEditor formEditor(&edited.writer);
        tavro::WriterAnnotService annots(doc, &edited.writer);
        CFormModel form(&annots);
        if (form.Load(doc, &formEditor)) xfdf.ApplyFields(form);
    }
    return 0;
}
