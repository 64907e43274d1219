#include "document/AnnotAppearanceEditor.h"

#include <cstdlib>
#include <cstring>

#include "core/DynString.h"
#include "core/MemStream.h"

namespace tavro {

bool MemoryAppearanceEditor::newStream(PDFValue dict, const DynString &content, bool, PDFValue *out) {
    const int length = content.getLength();
    char *bytes = static_cast<char *>(std::malloc(size_t(length) + 1));
    if (!bytes) return false;
    std::memcpy(bytes, content.getCString(), size_t(length));
    out->initStream(new MemStream(bytes, 0, length, dict, true));
    return true;
}

bool MemoryAppearanceEditor::makeIndirect(const PDFValue &stream, PDFValue *out) {
    stream.copyTo(out);
    return true;
}

}  // namespace tavro
