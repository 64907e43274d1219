#include "core/decode/DCTStream.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include "core/DynString.h"
#include "core/EngineError.h"
#include "core/Memory.h"

// libjpeg reports fatal errors through error_exit, which must not return:
// it jumps back to the frame that armed `jump`. Only plain C data lives in
// the frames between, so the jump skips no destructor.
struct DCTStream::Decoder {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    jpeg_source_mgr src;
    std::jmp_buf jump;
    bool armed;
    bool created;
    bool failed;
    Stream *source;
    unsigned char *in;
    int inChunk;
    int colorTransform;
    int rowSize;
    unsigned char *row;
    int rowPos;
    int rowEnd;
};

namespace {

constexpr int kInputSize = 10240;
const JOCTET kEndOfImage[2] = {0xFF, 0xD9};

DCTStream::Decoder *DecoderOf(j_common_ptr cinfo) { return static_cast<DCTStream::Decoder *>(cinfo->client_data); }

void ErrorExit(j_common_ptr cinfo) {
    DCTStream::Decoder *d = DecoderOf(cinfo);
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    EmitEngineError(errSyntaxError, d->source->getPos(), "libjpeg error:{0:s}", static_cast<const char *>(text));
    if (d->armed) std::longjmp(d->jump, 1);
    // Not reachable: every call into the decompressor is made under the jump.
    std::abort();
}

void InitSource(j_decompress_ptr) {}

void TermSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr cinfo) {
    DCTStream::Decoder *d = DecoderOf(reinterpret_cast<j_common_ptr>(cinfo));
    int n = d->source->readBlock(reinterpret_cast<char *>(d->in), d->inChunk);
    if (n > 0) {
        d->src.next_input_byte = d->in;
        d->src.bytes_in_buffer = static_cast<size_t>(n);
    } else {
        // A missing tail ends the image instead of failing it.
        d->src.next_input_byte = kEndOfImage;
        d->src.bytes_in_buffer = 2;
    }
    return TRUE;
}

void SkipInput(j_decompress_ptr cinfo, long count) {
    DCTStream::Decoder *d = DecoderOf(reinterpret_cast<j_common_ptr>(cinfo));
    if (count <= 0) return;
    size_t n = static_cast<size_t>(count);
    while (n > d->src.bytes_in_buffer) {
        n -= d->src.bytes_in_buffer;
        FillInput(cinfo);
        // At the end of the source the end marker itself is not skipped.
        if (d->src.next_input_byte == kEndOfImage) return;
    }
    d->src.next_input_byte += n;
    d->src.bytes_in_buffer -= n;
}

// Creates the decompressor, reads the header and starts decompression;
// false after a libjpeg error.
bool StartDecoder(DCTStream::Decoder *d, int transformParam) {
    if (setjmp(d->jump)) return false;
    d->armed = true;
    jpeg_create_decompress(&d->cinfo);
    d->cinfo.client_data = d;
    d->created = true;
    // libjpeg's working memory is sized from the image header: keep it to
    // what the engine allows for data read from a file.
    d->cinfo.mem->max_memory_to_use = static_cast<long>(tavro::kMaxInputAllocation);
    d->src.init_source = InitSource;
    d->src.fill_input_buffer = FillInput;
    d->src.skip_input_data = SkipInput;
    d->src.resync_to_restart = jpeg_resync_to_restart;
    d->src.term_source = TermSource;
    d->src.next_input_byte = nullptr;
    d->src.bytes_in_buffer = 0;
    d->cinfo.src = &d->src;
    FillInput(&d->cinfo);

    jpeg_read_header(&d->cinfo, TRUE);
    d->cinfo.dct_method = JDCT_IFAST;
    d->cinfo.do_fancy_upsampling = FALSE;

    int transform = transformParam;
    if (transform == -1) transform = d->cinfo.num_components == 3 ? 1 : 0;
    if (d->cinfo.saw_Adobe_marker) transform = d->cinfo.Adobe_transform;
    d->colorTransform = transform;
    if (d->cinfo.num_components == 3) {
        d->cinfo.jpeg_color_space = transform ? JCS_YCbCr : JCS_RGB;
        d->cinfo.out_color_space = JCS_RGB;
    } else if (d->cinfo.num_components == 4) {
        d->cinfo.jpeg_color_space = transform ? JCS_YCCK : JCS_CMYK;
        d->cinfo.out_color_space = JCS_CMYK;
    }
    d->cinfo.scale_num = 1;
    d->cinfo.scale_denom = 1;
    jpeg_start_decompress(&d->cinfo);
    return true;
}

// One scan line into dst; false after a libjpeg error or at the end.
bool ReadScanline(DCTStream::Decoder *d, unsigned char *dst) {
    if (setjmp(d->jump)) {
        d->failed = true;
        return false;
    }
    JSAMPROW rows[1] = {dst};
    if (jpeg_read_scanlines(&d->cinfo, rows, 1) != 1) {
        // The source never suspends: no line means the decoder is stuck.
        d->failed = true;
        return false;
    }
    return true;
}

void DestroyDecompressor(DCTStream::Decoder *d) {
    if (!d->created) return;
    if (setjmp(d->jump)) {
        d->failed = true;
        d->created = false;
        return;
    }
    d->armed = true;
    jpeg_destroy_decompress(&d->cinfo);
    d->created = false;
}

}  // namespace

DCTStream::DCTStream(std::unique_ptr<Stream> source, int transform)
    : FilterStream(std::move(source)), colorTransform(transform) {}

DCTStream::~DCTStream() { freeDecoder(); }

std::unique_ptr<Stream> DCTStream::duplicate() { return std::make_unique<DCTStream>(str->duplicate(), colorTransform); }

void DCTStream::freeDecoder() {
    if (!dec) return;
    DestroyDecompressor(dec);
    free(dec->row);
    free(dec->in);
    free(dec);
    dec = nullptr;
}

void DCTStream::rewind() {
    str->rewind();
    freeDecoder();
    if (errorCode) return;  // a decoder that could not be set up stays at its end
    dec = static_cast<Decoder *>(calloc(1, sizeof(Decoder)));
    if (!dec) FatalMemError("Out of memory");
    dec->source = str.get();
    dec->in = static_cast<unsigned char *>(AllocMem(kInputSize));
    dec->inChunk = str->isInlineData() ? 1 : kInputSize;
    dec->cinfo.err = jpeg_std_error(&dec->err);
    dec->err.error_exit = ErrorExit;
    // client_data must be set before the first error can occur.
    dec->cinfo.client_data = dec;
    if (!StartDecoder(dec, colorTransform)) {
        dec->failed = true;
        errorCode = kErrorNoDecoder;
        return;
    }
    int64_t rowSize = static_cast<int64_t>(dec->cinfo.output_width) * dec->cinfo.output_components;
    dec->row = rowSize > 0 ? static_cast<unsigned char *>(tavro::TryAllocArray(rowSize, 1)) : nullptr;
    if (!dec->row) {
        dec->failed = true;
        return;
    }
    dec->rowSize = static_cast<int>(rowSize);
    dec->rowPos = dec->rowEnd = 0;
}

void DCTStream::close() {
    freeDecoder();
    str->close();
}

bool DCTStream::haveDecoder() const { return dec && !errorCode && !dec->failed; }

bool DCTStream::nextRow() {
    if (!haveDecoder() || dec->cinfo.output_scanline >= dec->cinfo.output_height) return false;
    if (!ReadScanline(dec, dec->row)) return false;
    dec->rowPos = 0;
    dec->rowEnd = dec->rowSize;
    return true;
}

int DCTStream::readByte() {
    if (!haveDecoder()) return -1;
    if (dec->rowPos >= dec->rowEnd && !nextRow()) return -1;
    return dec->row[dec->rowPos++];
}

int DCTStream::peekByte() {
    if (!haveDecoder()) return -1;
    if (dec->rowPos >= dec->rowEnd && !nextRow()) return -1;
    return dec->row[dec->rowPos];
}

int DCTStream::readBlock(char *buffer, int count) {
    if (!haveDecoder() || count <= 0) return 0;
    int n = 0;
    // What is left of the current row.
    int chunk = dec->rowEnd - dec->rowPos;
    if (chunk > count) chunk = count;
    memcpy(buffer, dec->row + dec->rowPos, static_cast<size_t>(chunk));
    dec->rowPos += chunk;
    n = chunk;
    // Whole rows straight into the caller's buffer.
    while (count - n >= dec->rowSize && haveDecoder() && dec->cinfo.output_scanline < dec->cinfo.output_height) {
        if (!ReadScanline(dec, reinterpret_cast<unsigned char *>(buffer) + n)) return n;
        n += dec->rowSize;
    }
    // The last partial row through the row buffer.
    if (n < count && nextRow()) {
        chunk = count - n;
        memcpy(buffer + n, dec->row, static_cast<size_t>(chunk));
        dec->rowPos = chunk;
        n += chunk;
    }
    return n;
}

DynString *DCTStream::makePSFilterText(int level, const char *indent) {
    if (level < 2) return nullptr;
    return tavro::AppendPSFilterCode(str.get(), level, indent, "<< >> /DCTDecode filter\n");
}
