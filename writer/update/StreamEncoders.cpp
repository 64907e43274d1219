#include "writer/update/StreamEncoders.h"

#include <mutex>

#include "core/CachedBlockStream.h"
#include "core/FileBlockCache.h"
#include "writer/XBuffer.h"
#include "writer/XPDObj.h"

CEncoder *OpenStreamEncoder(CachedBlockStream *stream, bool flate) {
    CEncoder *head = new CBlockCacheWriter(stream);
    if (flate) {
        if (PDFDict *dict = stream->getDict()) dict->set("Filter", tavro::NameValue("FlateDecode"));
        head = new CFlateEncoder(head, -1);
    }
    head->Begin();
    return head;
}

CachedBlockStream *tavro::ChainStream(CEncoder *chain) {
    return static_cast<CBlockCacheWriter *>(tavro::ChainEnd(chain))->getStream();
}

int AbortStreamEncoder(CEncoder *chain) {
    if (!chain) return 1;
    CachedBlockStream *stream = tavro::ChainStream(chain);
    chain->End();
    delete chain;
    delete stream;
    return 1;
}

namespace {

int32_t AppendToStream(void *context, const uint8_t *bytes, int32_t count) {
    return static_cast<CachedBlockStream *>(context)->write(reinterpret_cast<const char *>(bytes), count);
}

void EmptyStream(void *context) {
    auto *stream = static_cast<CachedBlockStream *>(context);
    stream->setLength(0);
    stream->seekTo(0);
}

}  // namespace

XBuffer *NewStreamOutputBuffer(CachedBlockStream *stream) {
    auto *sink = new XBufferSink{AppendToStream, EmptyStream, stream};
    auto *buffer = new XBuffer;
    buffer->InitCallback(sink);
    return buffer;
}
