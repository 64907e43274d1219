#include "core/decode/JPXStream.h"

#include <algorithm>

#include <cstdlib>
#include <cstring>

#include "core/DynString.h"
#include "core/EngineError.h"
#include "core/MemStream.h"
#include "core/Memory.h"

namespace {

constexpr int kCollectBlock = 10240;
constexpr OPJ_SIZE_T kInputBuffer = 0x100000;

// The user record of an OpenJPEG input stream.
struct JPXInput {
    Stream *stream = nullptr;              // the stream read
    std::unique_ptr<DynString> collected;  // the bytes of filtered data, or null
    std::unique_ptr<MemStream> copy;       // the stream over collected
    int64_t start = 0;
};

OPJ_SIZE_T ReadInput(void *buffer, OPJ_SIZE_T count, void *data) {
    JPXInput *in = static_cast<JPXInput *>(data);
    int want = count > 0x40000000 ? 0x40000000 : static_cast<int>(count);
    int n = in->stream->readBlock(static_cast<char *>(buffer), want);
    return n > 0 ? static_cast<OPJ_SIZE_T>(n) : static_cast<OPJ_SIZE_T>(-1);
}

OPJ_SIZE_T WriteInput(void *, OPJ_SIZE_T, void *) { return 0; }

OPJ_OFF_T SkipInput(OPJ_OFF_T count, void *data) {
    JPXInput *in = static_cast<JPXInput *>(data);
    int64_t target = int64_t(in->stream->getPos()) + count;
    if (target < 0 || target > INT32_MAX) return -1;
    in->stream->setPos(static_cast<int>(target));
    return in->stream->getPos() == target ? count : -1;
}

OPJ_BOOL SeekInput(OPJ_OFF_T pos, void *data) {
    JPXInput *in = static_cast<JPXInput *>(data);
    int64_t target = in->start + pos;
    if (pos < 0 || target > INT32_MAX) return OPJ_FALSE;
    in->stream->setPos(static_cast<int>(target));
    return in->stream->getPos() == target ? OPJ_TRUE : OPJ_FALSE;
}

// OpenJPEG's free function for the input it was handed as user data.
void FreeInput(void *data) {
    std::unique_ptr<JPXInput> in(static_cast<JPXInput *>(data));
    in->stream->close();
}

void LogWarning(const char *msg, void *data) {
    static_cast<DynString *>(data)->appendCStr("[WARNING] ")->appendCStr(msg);
}

void LogError(const char *msg, void *data) { static_cast<DynString *>(data)->appendCStr("[ERROR] ")->appendCStr(msg); }

void LogInfo(const char *, void *) {}

// A usable decoded image: every component with data, a size and a
// precision the normalisation handles.
bool ImageUsable(const opj_image_t *image) {
    if (!image || image->numcomps == 0 || !image->comps) return false;
    for (OPJ_UINT32 c = 0; c < image->numcomps; ++c) {
        const opj_image_comp_t &comp = image->comps[c];
        if (!comp.data || comp.w == 0 || comp.h == 0 || comp.w > INT32_MAX || comp.h > INT32_MAX || comp.prec == 0 ||
            comp.prec > 31)
            return false;
    }
    return true;
}

// The header's sizes bound what the library allocates for the decoded
// samples: an image past the engine's input limit is not decoded.
bool SamplesFit(const opj_image_t *image) {
    if (!image || !image->comps) return false;
    int64_t total = 0;
    for (OPJ_UINT32 c = 0; c < image->numcomps; ++c) {
        int64_t n = tavro::CheckedMul(image->comps[c].w, image->comps[c].h);
        if (n < 0 || n > tavro::kMaxInputAllocation) return false;
        total += n;
        if (!tavro::SizeFits(total, sizeof(OPJ_INT32))) return false;
    }
    return true;
}

// Header fields read one at a time from the look-ahead stream.
bool ReadU8(Stream *s, uint32_t *out) {
    int c = s->readByte();
    if (c < 0) return false;
    *out = static_cast<uint32_t>(c);
    return true;
}

bool ReadUN(Stream *s, int bytes, uint32_t *out) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        uint32_t b;
        if (!ReadU8(s, &b)) return false;
        v = (v << 8) | b;
    }
    *out = v;
    return true;
}

// Skips n bytes; false at the end of the data.
bool SkipN(Stream *s, int64_t n) {
    while (n > 0) {
        int step = n > 0x10000000 ? 0x10000000 : static_cast<int>(n);
        if (s->skipBytes(step) != step) return false;
        n -= step;
    }
    return true;
}

int ModeOfEnumeratedSpace(uint32_t cs) {
    switch (cs) {
        case 0:
        case 17: return 1;
        case 12: return 3;
        case 16:
        case 20:
        case 21: return 2;
        default: return 0;
    }
}

}  // namespace

// ---------------------------------------------------------------- input

opj_stream_t *DecodeJPXImage(Stream *stream) {
    if (!stream) return nullptr;
    auto in = std::make_unique<JPXInput>();
    in->stream = stream;
    if (stream->getSource()) {
        // Filtered (decrypted, decompressed) data cannot seek: collect it.
        // A size past what the engine holds for one input gives no image.
        auto bytes = std::make_unique<DynString>();
        char buf[kCollectBlock];
        bool tooLarge = false;
        stream->rewind();
        for (int n; (n = stream->readBlock(buf, kCollectBlock)) > 0;) {
            if (int64_t(bytes->getLength()) + n > tavro::kMaxInputAllocation) {
                tooLarge = true;
                break;
            }
            bytes->appendBytes(buf, n);
        }
        stream->close();
        if (tooLarge) return nullptr;
        PDFValue noDict;
        noDict.initNull();
        in->copy = std::make_unique<MemStream>(bytes->getMutableChars(), 0, bytes->getLength(), noDict, false);
        in->collected = std::move(bytes);
        in->stream = in->copy.get();
        in->stream->rewind();
    } else {
        stream->rewind();
        in->start = stream->getPos();
    }
    opj_stream_t *s = opj_stream_create(kInputBuffer, OPJ_TRUE);
    if (!s) {
        in->stream->close();
        return nullptr;
    }
    int length = in->stream->getLength();
    // The library owns the input from here and gives it to FreeInput.
    opj_stream_set_user_data(s, in.release(), FreeInput);
    opj_stream_set_user_data_length(s, length > 0 ? static_cast<OPJ_UINT64>(length) : 0);
    opj_stream_set_read_function(s, ReadInput);
    opj_stream_set_write_function(s, WriteInput);
    opj_stream_set_skip_function(s, SkipInput);
    opj_stream_set_seek_function(s, SeekInput);
    return s;
}

int JPXColorComponentCount(const opj_image_t *image, int colorSpaceMode) {
    if (!image || image->numcomps == 0) return 0;
    const int all = static_cast<int>(image->numcomps);
    int colours = all;
    switch (colorSpaceMode) {
        case 1: return 1;
        case 2: return std::min(3, all);
        case 3: return std::min(4, all);
        default: break;
    }
    switch (image->color_space) {
        case OPJ_CLRSPC_GRAY: colours = 1; break;
        case OPJ_CLRSPC_SRGB:
        case OPJ_CLRSPC_SYCC:
        case OPJ_CLRSPC_EYCC: colours = 3; break;
        case OPJ_CLRSPC_CMYK: colours = 4; break;
        default: break;
    }
    return std::min(colours, all);
}

void NormalizeJPXComponents(opj_image_t *image) {
    if (!image || !image->comps) return;
    for (OPJ_UINT32 c = 0; c < image->numcomps; ++c) {
        opj_image_comp_t &comp = image->comps[c];
        if (!comp.data || comp.prec == 0 || comp.prec > 31) continue;
        const int prec = static_cast<int>(comp.prec);
        const int64_t n = int64_t(comp.w) * comp.h;
        const int64_t offset = comp.sgnd ? int64_t(1) << (prec - 1) : 0;
        const int64_t maxIn = (int64_t(1) << prec) - 1;
        for (int64_t i = 0; i < n; ++i) {
            int64_t v = int64_t(comp.data[i]) + offset;
            if (prec > 8)
                v = (v >> (prec - 8)) + ((v >> (prec - 9)) & 1);
            else if (prec < 8)
                v = v * 255 / maxIn;
            // Damaged data may decode outside the component's range.
            comp.data[i] = static_cast<OPJ_INT32>(v < 0 ? 0 : v > 255 ? 255 : v);
        }
        comp.sgnd = 0;
        comp.prec = 8;
    }
}

// --------------------------------------------------------------- stream

JPXStream::JPXStream(std::unique_ptr<Stream> source, bool alphaOnlyA)
    : FilterStream(std::move(source)), alphaOnly(alphaOnlyA) {}

JPXStream::~JPXStream() { freeImage(); }

std::unique_ptr<Stream> JPXStream::duplicate() { return std::make_unique<JPXStream>(str->duplicate(), alphaOnly); }

int JPXStream::detectFormat(Stream *stream) {
    static const unsigned char kSignature[12] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50,
                                                 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
    unsigned char head[12];
    stream->rewind();
    int n = 0;
    for (; n < 12; ++n) {
        int c = stream->readByte();
        if (c < 0) break;
        head[n] = static_cast<unsigned char>(c);
    }
    stream->close();
    if (n == 12 && !memcmp(head, kSignature, 12)) return 2;
    if (n >= 4 && head[0] == 0x0D && head[1] == 0x0A && head[2] == 0x87 && head[3] == 0x0A) return 2;
    if (n >= 4 && head[0] == 0xFF && head[1] == 0x4F && head[2] == 0xFF && head[3] == 0x51) return 0;
    return -1;
}

void JPXStream::rewind() {
    curX = curY = curComp = 0;
    if (image || str->isInlineData()) return;
    int format = detectFormat(str.get());
    if (format < 0) return;
    opj_stream_t *input = DecodeJPXImage(str.get());
    if (!input) return;
    opj_codec_t *codec = opj_create_decompress(format == 0 ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
    if (!codec) {
        opj_stream_destroy(input);
        return;
    }
    // The library's messages; they go when the codec does.
    DynString log;
    opj_set_info_handler(codec, LogInfo, &log);
    opj_set_warning_handler(codec, LogWarning, &log);
    opj_set_error_handler(codec, LogError, &log);
    opj_dparameters_t params;
    opj_set_default_decoder_parameters(&params);
    params.flags |= OPJ_DPARAMETERS_IGNORE_PCLR_CMAP_CDEF_FLAG;
    opj_image_t *img = nullptr;
    if (!opj_setup_decoder(codec, &params)) {
        EmitEngineError(errSyntaxError, -1, "JPXStream: failed to setup the decoder");
    } else if (!opj_read_header(input, codec, &img)) {
        EmitEngineError(errSyntaxError, -1, "JPXStream: failed to read the header");
        if (img) opj_image_destroy(img);
        img = nullptr;
    } else if (!SamplesFit(img) || !opj_decode(codec, input, img) || !opj_end_decompress(codec, input)) {
        EmitEngineError(errSyntaxError, -1, "JPXStream: failed to decode image!");
        opj_image_destroy(img);
        img = nullptr;
    }
    opj_stream_destroy(input);
    opj_destroy_codec(codec);
    if (!img) return;
    if (!ImageUsable(img)) {
        opj_image_destroy(img);
        return;
    }
    image = img;
    if (!prepareImage()) {
        freeImage();
        return;
    }
}

bool JPXStream::prepareImage() {
    width = static_cast<int>(image->comps[0].w);
    height = static_cast<int>(image->comps[0].h);
    int bits = 0, mode = 0;
    queryImageParams(&bits, &mode);
    compCount = JPXColorComponentCount(image, mode);
    firstComp = 0;
    opaque = false;
    if (alphaOnly) {
        opaque = compCount >= static_cast<int>(image->numcomps);
        firstComp = opaque ? 0 : compCount;
        compCount = 1;
    }
    NormalizeJPXComponents(image);
    // Components at another size than component 0 are read on their own
    // grid, scaled to component 0's (nearest sample).
    colMap = static_cast<int **>(calloc(static_cast<size_t>(compCount), sizeof(int *)));
    rowMap = static_cast<int **>(calloc(static_cast<size_t>(compCount), sizeof(int *)));
    if (!colMap || !rowMap) return false;
    for (int c = 0; c < compCount; ++c) {
        const opj_image_comp_t &comp = image->comps[firstComp + c];
        if (comp.w == image->comps[0].w && comp.h == image->comps[0].h) continue;
        colMap[c] = static_cast<int *>(tavro::TryAllocArray(width, sizeof(int)));
        rowMap[c] = static_cast<int *>(tavro::TryAllocArray(height, sizeof(int)));
        if (!colMap[c] || !rowMap[c]) return false;
        for (int x = 0; x < width; ++x) {
            int64_t cx = int64_t(x) * comp.w / width;
            colMap[c][x] = static_cast<int>(cx < comp.w ? cx : comp.w - 1);
        }
        for (int y = 0; y < height; ++y) {
            int64_t cy = int64_t(y) * comp.h / height;
            rowMap[c][y] = static_cast<int>(cy < comp.h ? cy : comp.h - 1);
        }
    }
    return true;
}

void JPXStream::freeImage() {
    if (colMap || rowMap) {
        for (int c = 0; c < compCount; ++c) {
            if (colMap) free(colMap[c]);
            if (rowMap) free(rowMap[c]);
        }
    }
    free(colMap);
    free(rowMap);
    colMap = rowMap = nullptr;
    if (image) opj_image_destroy(image);
    image = nullptr;
    width = height = compCount = 0;
}

void JPXStream::close() {
    freeImage();
    str->close();
}

int JPXStream::sampleAt(int comp, int x, int y) const {
    if (opaque) return 255;
    const opj_image_comp_t &c = image->comps[firstComp + comp];
    if (colMap[comp]) {
        x = colMap[comp][x];
        y = rowMap[comp][y];
    }
    return c.data[int64_t(y) * c.w + x];
}

void JPXStream::advance() {
    if (++curComp < compCount) return;
    curComp = 0;
    if (++curX < width) return;
    curX = 0;
    ++curY;
}

int JPXStream::readByte() {
    if (atEnd()) return -1;
    int c = sampleAt(curComp, curX, curY);
    advance();
    return c;
}

int JPXStream::peekByte() { return atEnd() ? -1 : sampleAt(curComp, curX, curY); }

int JPXStream::readBlock(char *buffer, int count) {
    int n = 0;
    while (n < count && !atEnd()) {
        buffer[n++] = static_cast<char>(sampleAt(curComp, curX, curY));
        advance();
    }
    return n;
}

DynString *JPXStream::makePSFilterText(int level, const char *indent) {
    (void)level;
    (void)indent;
    return nullptr;
}

bool JPXStream::isBinaryData(bool last) {
    (void)last;
    return str->isBinaryData(true);
}

// ------------------------------------------------------- header queries

void JPXStream::queryImageParams(int *bitsPerComponent, int *colorSpaceMode) {
    int bpc = 0;
    int mode = 0;
    // The header is read straight from the source, one byte at a time.
    Stream *lookAhead = str.get();
    lookAhead->rewind();
    if (lookAhead->peekByte() == 0xFF) {
        scanCodestream(&bpc, &mode);
    } else {
        bool haveCS = false;
        int csPrec = 0;
        for (;;) {
            uint32_t len32, type;
            if (!ReadUN(lookAhead, 4, &len32) || !ReadUN(lookAhead, 4, &type)) break;
            int64_t dataLen;
            if (len32 == 1) {
                uint32_t high, low;
                if (!ReadUN(lookAhead, 4, &high) || !ReadUN(lookAhead, 4, &low)) break;
                if (high != 0) {
                    EmitEngineError(errSyntaxError, getPos(), "JPX stream contains a box larger than 2^32 bytes");
                    break;
                }
                dataLen = int64_t(low) - 16;
            } else if (len32 == 0) {
                dataLen = INT64_MAX;  // to the end of the data
            } else {
                dataLen = int64_t(len32) - 8;
            }
            if (dataLen < 0) break;
            if (type == 0x6A703268) {  // "jp2h": a superbox, read its boxes
                continue;
            } else if (type == 0x69686472) {  // "ihdr"
                uint32_t h, w, nc, b, comp, unk, ipr;
                if (ReadUN(lookAhead, 4, &h) && ReadUN(lookAhead, 4, &w) && ReadUN(lookAhead, 2, &nc) &&
                    ReadU8(lookAhead, &b) && ReadU8(lookAhead, &comp) && ReadU8(lookAhead, &unk) &&
                    ReadU8(lookAhead, &ipr)) {
                    bpc = static_cast<int>(b & 0x7F) + 1;
                } else {
                    break;
                }
                if (!SkipN(lookAhead, dataLen - 14)) break;
            } else if (type == 0x636F6C72) {  // "colr"
                uint32_t method, precU, approx;
                if (!ReadU8(lookAhead, &method) || !ReadU8(lookAhead, &precU) || !ReadU8(lookAhead, &approx)) break;
                int prec = static_cast<int>(static_cast<int8_t>(precU));
                int64_t rest = dataLen - 3;
                if (method == 1) {
                    uint32_t cs;
                    if (!ReadUN(lookAhead, 4, &cs)) break;
                    rest -= 4;
                    int m = ModeOfEnumeratedSpace(cs);
                    if (m && (!haveCS || prec > csPrec)) {
                        mode = m;
                        csPrec = prec;
                        haveCS = true;
                    }
                }
                if (!SkipN(lookAhead, rest)) break;
            } else if (type == 0x6A703263) {  // "jp2c": the codestream
                if (bpc == 0 || mode == 0) scanCodestream(bpc == 0 ? &bpc : nullptr, mode == 0 ? &mode : nullptr);
                break;
            } else if (!SkipN(lookAhead, dataLen)) {
                break;
            }
        }
    }
    lookAhead->close();
    if (bpc > 0 && bitsPerComponent) *bitsPerComponent = bpc;
    if (mode > 0 && colorSpaceMode) *colorSpaceMode = mode;
}

// Finds SIZ among the codestream's markers; outputs may be null.
void JPXStream::scanCodestream(int *bitsPerComponent, int *colorSpaceMode) {
    Stream *lookAhead = str.get();
    for (;;) {
        int c = lookAhead->readByte();
        if (c < 0) return;
        if (c != 0xFF) continue;
        while (c == 0xFF) c = lookAhead->readByte();
        if (c < 0) return;
        if (c == 0x00) continue;
        if ((c >= 0x30 && c <= 0x3F) || c == 0x4F || c == 0x92 || c == 0x93 || c == 0xD9) continue;
        if (c == 0x51) {
            // Lsiz and Rsiz, then the eight sizes.
            uint32_t v, csiz, ssiz;
            if (!ReadUN(lookAhead, 2, &v) || !ReadUN(lookAhead, 2, &v)) return;
            for (int i = 0; i < 8; ++i)
                if (!ReadUN(lookAhead, 4, &v)) return;
            if (!ReadUN(lookAhead, 2, &csiz) || !ReadU8(lookAhead, &ssiz)) return;
            if (bitsPerComponent) *bitsPerComponent = static_cast<int>(ssiz & 0x7F) + 1;
            if (colorSpaceMode) {
                if (csiz == 1)
                    *colorSpaceMode = 1;
                else if (csiz == 3)
                    *colorSpaceMode = 2;
                else if (csiz == 4)
                    *colorSpaceMode = 3;
            }
            return;
        }
        uint32_t len;
        if (!ReadUN(lookAhead, 2, &len) || !SkipN(lookAhead, int64_t(len) - 2)) return;
    }
}
