#include "forms/FieldDisplay.h"

#include <memory>

#include "core/DynStringPtr.h"
#include "document/LinkAction.h"
#include "forms/AnnotValueFormat.h"
#include "forms/CFormModel.h"
#include "forms/FormText.h"

namespace tavro {

bool ShowFormattedValue(CFormModel &model, int n) {
    auto *action = dynamic_cast<LinkJavaScript *>(model.GetFieldAction(n, "F"));
    if (!action || !action->script.get()) return false;
    std::unique_ptr<AnnotValueFormat> format = CreateAnnotValueFormat(action->script.get());
    if (!format) return false;
    const tavro::DynStringPtr value = model.GetFieldValue(n);
    const std::u16string text = TextStringToU16(format->Format(TextStringToU16(value.get()).c_str()).get());
    for (int m = 0; m < model.GetWidgetCount(n); ++m)
        model.SetWidgetDisplayText(n, m, text.c_str(), format->IsNegativeRed());
    return true;
}

void ShowFormattedValues(CFormModel &model) {
    for (int n = 0; n < model.GetFieldCount(); ++n) ShowFormattedValue(model, n);
}

}  // namespace tavro
