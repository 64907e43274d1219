// Arbitrary bytes read as an FDF file and its annotations imported onto a
// small two-page document (one annotation there shares an NM the input may
// name, one is a Redact mark); then every annotation is flattened, those
// under the marks removed, the marks burnt in, and the update written into
// memory.
#include <cstdint>
#include <memory>
#include <string>

#include "DocumentBytes.h"
#include "EditedDocument.h"
#include "MemoryOutput.h"
#include "SmallPdf.h"
#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/flatten/AnnotFlatten.h"
#include "annotations/flatten/AnnotTransfer.h"
#include "document/EngineDocument.h"
#include "document/FdfFile.h"

namespace {

const std::string &Target() {
    static const std::string pdf = tavro::fuzz::SmallPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [5 0 R 7 0 R] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
        "<< /Type /Annot /Subtype /Square /NM (a) /Rect [10 10 60 60] /AP << /N 6 0 R >> >>",
        "<< /Subtype /Form /BBox [0 0 50 50] /Length 14 >>\nstream\n0 0 50 50 re S\nendstream",
        "<< /Type /Annot /Subtype /Redact /Rect [20 20 90 90] /IC [0 0 0] >>",
    });
    return pdf;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > tavro::fuzz::kMaxDrawnInput) return 0;
    tavro::fuzz::QuietEngineErrors();
    tavro::fuzz::UseDefaultEngineConfig();
    FdfFile fdf(tavro::fuzz::MemStreamOfBytes(data, size), nullptr);
    if (!fdf.isOk()) return 0;
    const std::string &pdf = Target();
    tavro::fuzz::EditedDocument edited(reinterpret_cast<const uint8_t *>(pdf.data()), pdf.size());
    EngineDocument *doc = edited.document();
    if (!doc) return 0;
    {
        PageAnnotEditor editor;
        if (editor.Attach(doc, &edited.update)) {
            ImportAnnots(editor, &fdf);
            FlattenAll(editor, nullptr);
            RemoveAnnotsUnderRedactions(editor, 0);
            BurnInRedactMarks(editor, 0);
            editor.Detach();
        }
    }
    tavro::fuzz::WriteToMemory(edited.writer);
    return 0;
}
