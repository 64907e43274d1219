#include "document/FieldName.h"

#include "core/DynString.h"
#include "core/OutputEncodingMap.h"
#include "core/TextString.h"

namespace tavro {

bool AppendPartialFieldName(DynString *name, const DynString *partial) {
    if (!partial || DecodePDFTextString(partial, nullptr, 0) <= 0) return false;
    OutputEncodingMap *ucs2 = FindOutputEncodingMap("UCS-2");
    if (!ucs2) return false;
    if (name->getLength() == 0) {
        name->appendBytes("\xFE\xFF", 2);
    } else {
        const char16_t dot[] = {u'.'};
        EncodeWideText(ucs2, dot, 1, name);
    }
    TextStringToEncoding(ucs2, partial, false, name);
    ucs2->release();
    return true;
}

}  // namespace tavro
