#include "writer/update/UpdateAppearanceEditor.h"

#include "core/DynString.h"
#include "core/Stream.h"
#include "writer/Encoders.h"
#include "writer/XPDObj.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"
#include "writer/update/StreamEncoders.h"

bool UpdateAppearanceEditor::newStream(PDFValue dict, const DynString &content, bool compress, PDFValue *out) {
    XTavroIncrementalWriter *writer = editor ? editor->GetWriter() : nullptr;
    if (!writer) {
        dict.clear();
        return false;
    }
    std::unique_ptr<CEncoder> chain = editor->NewStreamEncoder(dict, compress);
    if (!chain) return false;
    const int length = content.getLength();
    if (chain->Put(reinterpret_cast<const uint8_t *>(content.getCString()), length) != length) {
        AbortStreamEncoder(std::move(chain));
        return false;
    }
    Stream *stream = editor->CloseStreamEncoder(std::move(chain));
    if (!stream) return false;
    XPDObj *obj = writer->NewObject();
    PDFValue value;
    obj->SetValue(*value.initStream(stream));
    out->initXPDObj(obj);
    return true;
}

bool UpdateAppearanceEditor::makeIndirect(const PDFValue &stream, PDFValue *out) {
    if (!stream.isXPDObj()) return false;
    *out = stream;
    return true;
}

CFontManager *UpdateAppearanceEditor::GetFontManager() { return editor ? editor->GetFontManager() : nullptr; }
