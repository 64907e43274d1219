#include "core/decode/FlateStream.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

#include "core/DynString.h"
#include "core/EngineError.h"
#include "core/Memory.h"
#include "core/decode/RowPredictor.h"

struct FlateStream::Inflater {
    z_stream zs;
    unsigned char *in;
    int inSize;
};

namespace {
const char *ZMessage(const z_stream &zs, int ret) { return zs.msg ? zs.msg : zError(ret); }
}  // namespace

FlateStream::FlateStream(std::unique_ptr<Stream> source, int predictor, int columns, int colors, int bits)
    : FilterStream(std::move(source)) {
    pred = RowPredictor::createFor(
        this, predictor, columns, colors, bits,
        [](Stream *self, char *buffer, int count) { return static_cast<FlateStream *>(self)->readRaw(buffer, count); },
        predParams);
}

FlateStream::~FlateStream() {
    freeInflater();
    free(window);
}

std::unique_ptr<Stream> FlateStream::duplicate() {
    return std::make_unique<FlateStream>(str->duplicate(), predParams[0], predParams[1], predParams[2], predParams[3]);
}

void FlateStream::freeInflater() {
    if (!inflater) return;
    inflateEnd(&inflater->zs);
    free(inflater->in);
    inflater.reset();
}

void FlateStream::rewind() {
    if (!window) window = static_cast<unsigned char *>(AllocMem(kWindowSize));
    memset(window, 0, kWindowSize);
    readIndex = remain = 0;
    str->rewind();
    if (pred) pred->reset();
    freeInflater();

    inflater = std::make_unique<Inflater>();
    memset(&inflater->zs, 0, sizeof inflater->zs);
    // Inline image data is read a byte at a time so that decoding never
    // consumes content past the image.
    inflater->inSize = str->isInlineData() ? 1 : kWindowSize;
    inflater->in = static_cast<unsigned char *>(AllocMem(inflater->inSize + 1));
    int ret = inflateInit(&inflater->zs);
    if (ret != Z_OK) {
        EmitEngineError(errSyntaxError, getPos(), "Flate stream error: {0:s}", ZMessage(inflater->zs, ret));
        free(inflater->in);
        inflater.reset();
        eof = endOfBlock = true;
        return;
    }
    eof = endOfBlock = false;
}

void FlateStream::close() {
    freeInflater();
    free(window);
    window = nullptr;
    readIndex = remain = 0;
    eof = endOfBlock = true;
    str->close();
}

bool FlateStream::fillWindow() {
    readIndex = remain = 0;
    if (!inflater || !window || eof) return false;
    z_stream &zs = inflater->zs;
    zs.next_out = window;
    zs.avail_out = kWindowSize;
    while (!eof && zs.avail_out > 0) {
        if (zs.avail_in == 0) {
            int n = str->readBlock(reinterpret_cast<char *>(inflater->in), inflater->inSize);
            zs.next_in = inflater->in;
            zs.avail_in = n > 0 ? static_cast<uInt>(n) : 0;
        }
        int ret = inflate(&zs, Z_SYNC_FLUSH);
        if (ret == Z_OK) continue;
        if (ret == Z_STREAM_END) {
            eof = endOfBlock = true;
        } else if (ret == Z_BUF_ERROR) {
            // The data stopped early: deliver what came, then end.
            EmitEngineError(errSyntaxWarning, getPos(), "Unexpected end of data in flate stream");
            eof = true;
        } else if (ret == Z_DATA_ERROR && zs.avail_in == 0) {
            EmitEngineError(errSyntaxWarning, getPos(), "Flate stream error: {0:s}", ZMessage(zs, ret));
            eof = true;
        } else {
            EmitEngineError(errSyntaxError, getPos(), "Flate stream error: {0:s}", ZMessage(zs, ret));
            eof = endOfBlock = true;
        }
        break;
    }
    remain = kWindowSize - static_cast<int>(zs.avail_out);
    if (remain == 0) eof = true;
    return remain > 0;
}

int FlateStream::getRawChar() {
    if (remain <= 0 && !fillWindow()) return -1;
    --remain;
    return window[readIndex++];
}

int FlateStream::readByte() {
    if (pred) return pred->readByte();
    return getRawChar();
}

int FlateStream::peekByte() {
    if (pred) return pred->peekByte();
    if (remain <= 0 && !fillWindow()) return -1;
    return window[readIndex];
}

int FlateStream::readRaw(char *buffer, int count) {
    int n = 0;
    while (n < count) {
        if (remain <= 0 && !fillWindow()) break;
        int chunk = remain < count - n ? remain : count - n;
        memcpy(buffer + n, window + readIndex, static_cast<size_t>(chunk));
        readIndex += chunk;
        remain -= chunk;
        n += chunk;
    }
    return n;
}

int FlateStream::readBlock(char *buffer, int count) {
    if (pred) return pred->readBlock(buffer, count);
    return readRaw(buffer, count);
}

DynString *FlateStream::makePSFilterText(int level, const char *indent) {
    if (level < 3 || pred) return nullptr;
    return tavro::AppendPSFilterCode(str.get(), level, indent, "<< >> /FlateDecode filter\n");
}
