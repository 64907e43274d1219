// Arbitrary bytes read as an FDF file (header, rebuilt table, the FDF
// dictionary with its field tree and annotations).
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/DynString.h"
#include "core/EngineError.h"
#include "core/MemStream.h"
#include "core/PDFValue.h"
#include "document/FdfFile.h"

namespace {

void Quiet(void *, int, int64_t, const char *) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    SetEngineErrorCallback(&Quiet, nullptr);
    char *copy = static_cast<char *>(malloc(size + 1));
    if (size) memcpy(copy, data, size);
    PDFValue noDict;
    noDict.initNull();
    FdfFile fdf(new MemStream(copy, 0, int(size), noDict, true), nullptr);
    if (!fdf.isOk()) return 0;
    int total = 0;
    if (const FdfFieldList *fields = fdf.getFields())
        for (int i = 0; i < fields->getCount(); ++i) total += fields->getField(i)->fullName->getLength();
    if (const FdfAnnotList *annots = fdf.getAnnots())
        for (int i = 0; i < annots->getCount(); ++i) total += annots->getAnnot(i)->page;
    return total < 0;
}
