// Arbitrary bytes opened as a document and its form loaded into the form
// model: every field read, set, checked and formatted by its format
// action, the values exported as FDF into memory, the fields flattened and
// the update written into memory.
#include <cstdint>
#include <memory>

#include "DocumentBytes.h"
#include "MemoryOutput.h"
#include "core/DynStringPtr.h"
#include "document/LinkAction.h"
#include "forms/AnnotValueFormat.h"
#include "forms/CFormModel.h"
#include "forms/FormText.h"
#include "forms/WriterFormServices.h"
#include "forms/XKvFDFWriter.h"
#include "writer/XTavroIncrementalWriter.h"

namespace {

// Fields touched per input; enough to reach every kind.
constexpr int kFields = 64;

void Touch(CFormModel &model, int n) {
    model.GetFieldValue(n);
    model.GetOptionDisplay(n, 0);
    model.GetSelectedIndex(n);
    model.GetCheckStyle(n, 0);
    model.GetWidgetExportValue(n, 0);
    model.SetFieldValue(n, u"fuzz 값 1.5");
    model.CheckBox(n, 0, 1);
    model.InsertOption(n, u"x", nullptr, 1);
    model.SetSelectedIndex(n, 0);
    model.DeleteOption(n, 0);
    model.SetFieldHidden(n, 1);
    model.SetFieldHidden(n, 0);
    auto *action = dynamic_cast<LinkJavaScript *>(model.GetFieldAction(n, "F"));
    if (action && action->script.get()) {
        std::unique_ptr<AnnotValueFormat> format = CreateAnnotValueFormat(action->script.get());
        if (format) {
            const tavro::DynStringPtr shown = format->Format(u" -1,234.5 March 3 15:07 pm");
            model.SetWidgetDisplayText(n, 0, tavro::TextStringToU16(shown.get()).c_str(), format->IsNegativeRed());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    tavro::fuzz::QuietEngineErrors();
    tavro::fuzz::UseDefaultEngineConfig();
    XTavroIncrementalWriter writer{int32_t(size)};
    if (writer.AttachDocument(tavro::fuzz::OpenDocumentBytes(data, size)) != xwOk) return 0;
    tavro::WriterUpdateEditor editor(&writer);
    tavro::WriterAnnotService annots(writer.getDocument(), &writer);
    CFormModel model(&annots);
    if (!model.Load(writer.getDocument(), &editor)) return 0;
    for (int n = 0; n < model.GetFieldCount() && n < kFields; ++n) Touch(model, n);
    {
        XKvFDFWriter fdf(nullptr);
        model.ExportToFdf(&fdf);
        tavro::fuzz::WriteToMemory(fdf);
    }
    model.FlattenAllFields();
    tavro::fuzz::WriteToMemory(writer);
    return 0;
}
