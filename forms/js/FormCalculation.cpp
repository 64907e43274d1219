#include "forms/js/FormCalculation.h"

#include <algorithm>
#include <vector>

#include "document/LinkAction.h"
#include "forms/CFormModel.h"
#include "forms/FormText.h"
#include "forms/js/PDFJSApi.h"

namespace tavro {
namespace {

// Most entries of a calculation order read (the array is the file's).
constexpr int kMaxCalculationOrder = 65536;

}  // namespace

int RunCalculationOrder(CFormModel &model, const std::u16string &uid, const std::u16string &source) {
    const int count = std::min(model.GetCalculationOrder(nullptr, 0), kMaxCalculationOrder);
    if (count <= 0) return 0;
    std::vector<int32_t> numbers(static_cast<size_t>(count));
    model.GetCalculationOrder(numbers.data(), count);
    int ran = 0;
    for (int32_t number : numbers) {
        const int n = model.FindFieldByObjNum(number);
        auto *action = n >= 0 ? dynamic_cast<LinkJavaScript *>(model.GetFieldAction(n, "C")) : nullptr;
        const std::u16string script = action ? TextStringToU16(action->script.get()) : std::u16string();
        if (script.empty()) continue;
        const std::u16string target = TextStringToU16(model.GetFieldName(n));
        if (PDFJS_SelectDocument(uid)) {
            PDFJS_RunFieldEvent(source.c_str(), target.c_str(), u"C", script);
            ++ran;
        }
        PDFJS_Unlock(uid);
    }
    return ran;
}

}  // namespace tavro
