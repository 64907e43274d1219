#include "pageedit/rewrite/StreamCopy.h"

#include <string>

#include "core/CachedBlockStream.h"
#include "core/PDFValue.h"
#include "core/Stream.h"
#include "writer/XPDObj.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"

namespace tavro {

namespace {
// Copying a stream's data, a block at a time.
constexpr int kCopyBlock = 65536;
}  // namespace

PDFValue CopyStreamDict(CDocUpdateEditor *editor, const PDFValue &stream) {
    PDFValue dict;
    PDFDict *from = stream.isStream() ? stream.getStream()->getDict() : nullptr;
    if (from) {
        PDFValue source;
        from->addRef();
        source.initDictTake(from);
        editor->CopyValue(source, &dict, nullptr);
        source.clear();
    }
    if (!dict.isDict()) dict.initDict(editor->xref());
    dict.getDict()->remove("Length");
    return dict;
}

XPDObj *NewStreamObjectCopy(CDocUpdateEditor *editor, const PDFValue &stream, PDFValue dict) {
    if (!stream.isStream() || !dict.isDict()) {
        dict.clear();
        return nullptr;
    }
    std::unique_ptr<CachedBlockStream> copy = CachedBlockStream::fromSharedCache(editor->GetBlockCache(), dict);
    Stream *raw = stream.getStream()->getUndecodedStream();
    raw->rewind();
    std::string block(kCopyBlock, '\0');
    bool ok = copy->getErrorCode() == 0;
    for (int n; ok && (n = raw->readBlock(block.data(), kCopyBlock)) > 0;) ok = copy->write(block.data(), n) == n;
    raw->close();
    if (!ok) return nullptr;
    copy->rewind();
    PDFDict *cd = copy->getDict();
    cd->set("Length", IntValue(int32_t(copy->getLength())));
    std::unique_ptr<Stream> value(std::move(copy));
    if (cd->hasKey("Filter")) value = Stream::buildFilterChain(std::move(value), cd);
    XPDObj *obj = editor->GetWriter()->NewObject();
    PDFValue v;
    obj->SetValue(*v.initStream(std::move(value)));
    return obj;
}

}  // namespace tavro
