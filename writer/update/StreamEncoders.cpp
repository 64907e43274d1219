#include "writer/update/StreamEncoders.h"

#include <mutex>

#include "core/CachedBlockStream.h"
#include "core/FileBlockCache.h"
#include "writer/XBuffer.h"
#include "writer/XPDObj.h"

int AbortStreamEncoder(std::unique_ptr<CEncoder> chain) {
    tavro::EndChainStream(std::move(chain));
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

std::unique_ptr<XBuffer> NewStreamOutputBuffer(CachedBlockStream *stream) {
    auto buffer = std::make_unique<XBuffer>();
    buffer->InitCallback(XBufferSink{AppendToStream, EmptyStream, stream});
    return buffer;
}
