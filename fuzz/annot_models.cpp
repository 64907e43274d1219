// Arbitrary bytes read as a model's XML (talk appearances come from other
// users, the defaults file may be hand-edited): the model is built, written
// back, read again, and its geometry queried.
#include <cstdint>
#include <memory>
#include <string>

#include "annotations/model/CTavroAnnotManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static CTavroAnnotManager *manager = new CTavroAnnotManager();
    const std::string text(reinterpret_cast<const char *>(data), size);
    std::unique_ptr<CTavroAnnotation> model(manager->ModelFromXml(text));
    if (!model) return 0;
    double shape[4];
    model->GetShapeRect(shape);
    model->SetShapeRect(shape[2], shape[3], shape[0], shape[1]);
    model->MoveBy(1, -1);
    int w = 0, h = 0;
    model->GetPixelSize(nullptr, &w, &h);
    const std::string again = model->ToXml();
    std::unique_ptr<CTavroAnnotation> back(manager->ModelFromXml(again));
    if (back) back->CopyFrom(model.get());
    return 0;
}
