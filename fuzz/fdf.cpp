// Arbitrary bytes read as an FDF file (header, rebuilt table, the FDF
// dictionary with its field tree and annotations).
#include <cstdint>

#include "DocumentBytes.h"
#include "core/DynString.h"
#include "document/FdfFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    tavro::fuzz::QuietEngineErrors();
    FdfFile fdf(tavro::fuzz::MemStreamOfBytes(data, size), nullptr);
    if (!fdf.isOk()) return 0;
    int total = 0;
    if (const FdfFieldList *fields = fdf.getFields())
        for (int i = 0; i < fields->getCount(); ++i) total += fields->getField(i)->fullName->getLength();
    if (const FdfAnnotList *annots = fdf.getAnnots())
        for (int i = 0; i < annots->getCount(); ++i) total += annots->getAnnot(i)->page;
    return total < 0;
}
