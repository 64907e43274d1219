#include "pageedit/rewrite/ScannedXObject.h"

#include "content/ImageColorLookup.h"

ScannedXObject::~ScannedXObject() {
    if (colorLookup) colorLookup->release();
    if (maskColorLookup) maskColorLookup->release();
}

void ScannedXObject::takeLookups(ImageColorLookup *image, ImageColorLookup *mask) {
    if (image && !colorLookup) {
        image->addRef();
        colorLookup = image;
    }
    if (mask && !maskColorLookup) {
        mask->addRef();
        maskColorLookup = mask;
    }
}

ScannedXObject *FindScanned(ScannedXObjectTable &table, int32_t num) {
    auto it = table.find(num);
    return it == table.end() ? nullptr : it->second.get();
}

ScannedXObject *AddScanned(ScannedXObjectTable &table, int32_t num, int32_t gen, int flag) {
    auto &slot = table[num];
    if (!slot) slot = std::make_unique<ScannedXObject>(num, gen, flag);
    return slot.get();
}
