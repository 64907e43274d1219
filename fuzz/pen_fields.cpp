// Arbitrary bytes as the content stream of a page: pen-field sections
// taken out (all of them, or those drawing one form, chosen by the first
// byte), then content appended, put in front and merged.
#include <cstdint>
#include <memory>
#include <string>

#include "DocumentBytes.h"
#include "QuietEngine.h"
#include "SmallPdf.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1 || size > (1u << 18)) return 0;
    tavro::fuzz::QuietEngineErrors();
    const uint8_t choice = data[0];
    const std::string content(reinterpret_cast<const char *>(data + 1), size - 1);
    const std::string pdf = tavro::fuzz::SmallPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 20 20] /Contents [4 0 R 4 0 R] >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
    });
    EngineDocument *doc = tavro::fuzz::OpenDocumentBytes(reinterpret_cast<const uint8_t *>(pdf.data()), pdf.size());
    XTavroIncrementalWriter writer(CDocUpdateEditor::kNoBaseFile);
    if (writer.AttachDocument(doc) != xwOk || !doc->isOk()) return 0;
    CDocUpdateEditor editor(nullptr);
    editor.AttachWriter(&writer, 0);
    editor.RemovePenFieldContent(1, nullptr, choice & 1 ? "Fm1" : nullptr, choice & 2);
    editor.AppendPageContent(1, nullptr, "0 g", choice & 4 ? CDocUpdateEditor::kPenFieldTag : nullptr, choice & 8);
    editor.PrependPageContent(1, nullptr, "0 0 10 10 re W n", nullptr);
    editor.RemovePenFieldContent(1, nullptr, nullptr, false);
    editor.DetachWriter();
    return 0;
}
