#include "writer/Encoders.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <tiffio.h>

#include "core/CachedBlockStream.h"
#include "writer/XBuffer.h"
#include "writer/XPDObj.h"

// ---------------------------------------------------------------------------
// Base

int CEncoder::Begin() {
    started = true;
    return 1;
}

int CEncoder::Put(const uint8_t *, int count) {
    if (!started) return 0;
    total += count;
    return count;
}

int CEncoder::End() {
    started = false;
    return 1;
}

namespace tavro {

CEncoder *ChainEnd(CEncoder *head) {
    while (head && head->getNext()) head = head->getNext();
    return head;
}

}  // namespace tavro

std::unique_ptr<CEncoder> OpenStreamEncoder(std::unique_ptr<CachedBlockStream> stream, bool flate) {
    PDFDict *dict = stream->getDict();
    std::unique_ptr<CEncoder> head = std::make_unique<CBlockCacheWriter>(std::move(stream));
    if (flate) {
        if (dict) dict->set("Filter", tavro::NameValue("FlateDecode"));
        head = std::make_unique<CFlateEncoder>(std::move(head), -1);
    }
    head->Begin();
    return head;
}

CachedBlockStream *tavro::ChainStream(CEncoder *chain) {
    return static_cast<CBlockCacheWriter *>(tavro::ChainEnd(chain))->getStream();
}

std::unique_ptr<CachedBlockStream> tavro::EndChainStream(std::unique_ptr<CEncoder> chain) {
    if (!chain) return nullptr;
    const bool ended = chain->End() != 0 && chain->getError() == 0;
    std::unique_ptr<CachedBlockStream> stream =
        static_cast<CBlockCacheWriter *>(tavro::ChainEnd(chain.get()))->takeStream();
    chain.reset();
    if (!ended) return nullptr;
    return stream;
}

// ---------------------------------------------------------------------------
// Sinks

CBlockCacheWriter::CBlockCacheWriter(CachedBlockStream *streamA) : CEncoder(nullptr), stream(streamA) {}

CBlockCacheWriter::CBlockCacheWriter(std::unique_ptr<CachedBlockStream> ownedA)
    : CEncoder(nullptr), stream(ownedA.get()), owned(std::move(ownedA)) {}

CBlockCacheWriter::~CBlockCacheWriter() = default;

std::unique_ptr<CachedBlockStream> CBlockCacheWriter::takeStream() { return std::move(owned); }

int CBlockCacheWriter::Put(const uint8_t *bytes, int count) {
    if (count <= 0) return 0;
    return stream->write(reinterpret_cast<const char *>(bytes), count);
}

int CXBufferWriter::Put(const uint8_t *bytes, int count) {
    if (count > 0) buffer->PutData(bytes, count);
    return count;
}

// ---------------------------------------------------------------------------
// Flate

CFlateEncoder::CFlateEncoder(std::unique_ptr<CEncoder> nextA, int levelA) : CEncoder(std::move(nextA)) {
    level = (levelA == 0 || levelA == 1 || levelA == 9) ? levelA : Z_DEFAULT_COMPRESSION;
}

CFlateEncoder::~CFlateEncoder() {
    if (zs) deflateEnd(zs.get());
}

int CFlateEncoder::Begin() {
    if (started) return 0;
    started = true;
    if (next) next->Begin();
    zs = std::make_unique<z_stream>();
    std::memset(zs.get(), 0, sizeof(z_stream));
    if (deflateInit(zs.get(), level) != Z_OK) {
        zs.reset();
        error = ErrDeflate;
        return 0;
    }
    out.assign(kOutputBlock, 0);
    zs->next_out = out.data();
    zs->avail_out = kOutputBlock;
    return 1;
}

bool CFlateEncoder::passOn(int count, int errorCode) {
    if (count > 0 && !error && next && next->Put(out.data(), count) < count) error = errorCode;
    zs->next_out = out.data();
    zs->avail_out = kOutputBlock;
    return !error;
}

int CFlateEncoder::Put(const uint8_t *bytes, int count) {
    if (!started || error || !zs) return 0;
    if (count <= 0) return 0;
    zs->next_in = const_cast<Bytef *>(bytes);
    zs->avail_in = uInt(count);
    while (zs->avail_in > 0) {
        if (deflate(zs.get(), Z_NO_FLUSH) == Z_STREAM_ERROR) {
            error = ErrDeflate;
            return 0;
        }
        if (zs->avail_out == 0) passOn(kOutputBlock, ErrShortPut);
    }
    return error ? 0 : count;
}

int CFlateEncoder::End() {
    if (!started) return 0;
    int result = Z_OK;
    if (zs) {
        zs->next_in = nullptr;
        zs->avail_in = 0;
        do {
            result = deflate(zs.get(), Z_FINISH);
            const int filled = kOutputBlock - int(zs->avail_out);
            if (filled > 0) passOn(filled, ErrShortEnd);
        } while (result == Z_OK);
        if (result != Z_STREAM_END && !error) error = ErrFinish;
        deflateEnd(zs.get());
        zs.reset();
    }
    out.clear();
    out.shrink_to_fit();
    started = false;
    const int nextResult = next ? next->End() : 1;
    return error ? 0 : nextResult;
}

// ---------------------------------------------------------------------------
// Row gathering

void RowGatherer::reset(int rowLength) {
    length = rowLength > 0 ? rowLength : 1;
    line.assign(size_t(length), 0);
    fill = 0;
}

template <class F>
void RowGatherer::put(const uint8_t *bytes, int count, F row) {
    if (fill > 0) {
        const int n = std::min(count, length - fill);
        std::memcpy(line.data() + fill, bytes, size_t(n));
        fill += n;
        bytes += n;
        count -= n;
        if (fill < length) return;
        row(line.data());
        fill = 0;
    }
    while (count >= length) {
        row(bytes);
        bytes += length;
        count -= length;
    }
    if (count > 0) {
        std::memcpy(line.data(), bytes, size_t(count));
        fill = count;
    }
}

const uint8_t *RowGatherer::pendingRow() {
    if (fill == 0) return nullptr;
    std::memset(line.data() + fill, 0, size_t(length - fill));
    fill = 0;
    return line.data();
}

// ---------------------------------------------------------------------------
// DCT

namespace {
constexpr int kJpegOutputBlock = 4096;
}

struct CDCTEncoder::Impl {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    jpeg_destination_mgr dest;
    jmp_buf jump;
    CEncoder *next = nullptr;
    int *error = nullptr;
    JOCTET *block = nullptr;
    bool created = false;
};

namespace {

CDCTEncoder::Impl *ImplOf(j_common_ptr cinfo) { return static_cast<CDCTEncoder::Impl *>(cinfo->client_data); }

void JpegFatal(j_common_ptr cinfo) {
    CDCTEncoder::Impl *impl = ImplOf(cinfo);
    *impl->error = cinfo->err->msg_code ? cinfo->err->msg_code : 1;
    longjmp(impl->jump, 1);
}

void JpegSilent(j_common_ptr, int) {}

void JpegInitDest(j_compress_ptr cinfo) {
    CDCTEncoder::Impl *impl = ImplOf(reinterpret_cast<j_common_ptr>(cinfo));
    impl->block = static_cast<JOCTET *>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, kJpegOutputBlock));
    cinfo->dest->next_output_byte = impl->block;
    cinfo->dest->free_in_buffer = kJpegOutputBlock;
}

boolean JpegEmpty(j_compress_ptr cinfo) {
    CDCTEncoder::Impl *impl = ImplOf(reinterpret_cast<j_common_ptr>(cinfo));
    if (impl->next) impl->next->Put(impl->block, kJpegOutputBlock);
    cinfo->dest->next_output_byte = impl->block;
    cinfo->dest->free_in_buffer = kJpegOutputBlock;
    return TRUE;
}

void JpegTermDest(j_compress_ptr cinfo) {
    CDCTEncoder::Impl *impl = ImplOf(reinterpret_cast<j_common_ptr>(cinfo));
    const int used = kJpegOutputBlock - int(cinfo->dest->free_in_buffer);
    if (impl->next && used > 0) impl->next->Put(impl->block, used);
}

// The libjpeg calls that may jump back on a fatal error live in these
// functions, which hold nothing that needs destroying.
bool JpegStart(CDCTEncoder::Impl *impl, int width, int height, int components, int quality) {
    if (setjmp(impl->jump)) return false;
    jpeg_create_compress(&impl->cinfo);
    impl->created = true;
    impl->cinfo.client_data = impl;
    impl->dest.init_destination = JpegInitDest;
    impl->dest.empty_output_buffer = JpegEmpty;
    impl->dest.term_destination = JpegTermDest;
    impl->cinfo.dest = &impl->dest;
    impl->cinfo.image_width = JDIMENSION(width);
    impl->cinfo.image_height = JDIMENSION(height);
    impl->cinfo.input_components = components;
    impl->cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&impl->cinfo);
    jpeg_set_quality(&impl->cinfo, quality, TRUE);
    jpeg_start_compress(&impl->cinfo, TRUE);
    return true;
}

bool JpegRow(CDCTEncoder::Impl *impl, const uint8_t *row) {
    if (setjmp(impl->jump)) return false;
    JSAMPROW rows[1] = {const_cast<JSAMPROW>(row)};
    jpeg_write_scanlines(&impl->cinfo, rows, 1);
    return true;
}

bool JpegFinish(CDCTEncoder::Impl *impl) {
    if (setjmp(impl->jump)) return false;
    jpeg_finish_compress(&impl->cinfo);
    return true;
}

}  // namespace

CDCTEncoder::CDCTEncoder(std::unique_ptr<CEncoder> nextA, int widthA, int heightA, int qualityA, int componentsA)
    : CEncoder(std::move(nextA)), width(widthA), height(heightA), quality(qualityA) {
    components = (componentsA == 1 || componentsA == 4) ? componentsA : 3;
    lineLength = width * components;
}

CDCTEncoder::~CDCTEncoder() {
    if (impl && impl->created) jpeg_destroy_compress(&impl->cinfo);
}

int CDCTEncoder::Begin() {
    started = true;
    if (next) next->Begin();
    impl = std::make_unique<Impl>();
    impl->next = next.get();
    impl->error = &error;
    impl->cinfo.err = jpeg_std_error(&impl->jerr);
    impl->jerr.error_exit = JpegFatal;
    impl->jerr.emit_message = JpegSilent;
    rows.reset(lineLength);
    if (width <= 0 || height <= 0 || !JpegStart(impl.get(), width, height, components, quality)) {
        if (!error) error = 1;
        return 0;
    }
    return 1;
}

int CDCTEncoder::Put(const uint8_t *bytes, int count) {
    if (!started || error || !impl) return 0;
    rows.put(bytes, count, [this](const uint8_t *row) {
        if (!error && impl->cinfo.next_scanline < impl->cinfo.image_height) JpegRow(impl.get(), row);
    });
    if (!error && next) error = next->getError();
    return error ? 0 : count;
}

int CDCTEncoder::End() {
    if (!impl) return 0;
    if (!error) {
        if (const uint8_t *row = rows.pendingRow()) {
            if (impl->cinfo.next_scanline < impl->cinfo.image_height) JpegRow(impl.get(), row);
        }
    }
    // Rows never given are written blank so the image is complete.
    std::vector<uint8_t> blank(size_t(lineLength), 0);
    while (!error && impl->cinfo.next_scanline < impl->cinfo.image_height) JpegRow(impl.get(), blank.data());
    if (!error) JpegFinish(impl.get());
    if (impl->created) jpeg_destroy_compress(&impl->cinfo);
    impl.reset();
    const int nextResult = next ? next->End() : 1;
    if (!error && next) error = next->getError();
    started = false;
    return !error && nextResult;
}

// ---------------------------------------------------------------------------
// CCITT Group 4

namespace {

tmsize_t TiffRead(thandle_t, void *, tmsize_t) { return 0; }
tmsize_t TiffWrite(thandle_t h, void *data, tmsize_t size) { return tmsize_t(tavro::XBufferTiffWrite(h, data, size)); }
toff_t TiffSeek(thandle_t h, toff_t offset, int whence) {
    return toff_t(tavro::XBufferTiffSeek(h, int64_t(offset), whence));
}
int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t h) { return toff_t(tavro::XBufferTiffSize(h)); }
int TiffMap(thandle_t, void **, toff_t *) { return 0; }
void TiffUnmap(thandle_t, void *, toff_t) {}
void TiffSilent(const char *, const char *, va_list) {}

}  // namespace

CCITT4Encoder::CCITT4Encoder(std::unique_ptr<CEncoder> nextA, int widthA, int heightA)
    : CEncoder(std::move(nextA)), width(widthA), height(heightA) {}

CCITT4Encoder::~CCITT4Encoder() { closeTiff(); }

void CCITT4Encoder::closeTiff() {
    if (tiff) TIFFClose(static_cast<TIFF *>(tiff));
    tiff = nullptr;
}

int CCITT4Encoder::Begin() {
    started = true;
    if (next) next->Begin();
    memory = std::make_unique<XBuffer>();
    memory->InitMemory(4096, 4096);
    TIFFSetErrorHandler(TiffSilent);
    TIFFSetWarningHandler(TiffSilent);
    TIFF *t = TIFFClientOpen("BMP2TIFF", "w", memory.get(), TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize, TiffMap,
                             TiffUnmap);
    if (!t || width <= 0 || height <= 0) {
        if (t) TIFFClose(t);
        error = 1;
        return 0;
    }
    tiff = t;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(t, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(height));
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, 72.0);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, 72.0);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    scanLineSize = int(TIFFScanlineSize(t));
    rows.reset(scanLineSize);
    row = 0;
    return 1;
}

int CCITT4Encoder::Put(const uint8_t *bytes, int count) {
    if (!started || error || !tiff) return 0;
    rows.put(bytes, count, [this](const uint8_t *line) {
        if (row < height &&
            TIFFWriteScanline(static_cast<TIFF *>(tiff), const_cast<uint8_t *>(line), uint32_t(row), 0) < 0)
            error = 1;
        ++row;
    });
    if (!error) error = memory->getStatus();
    return error ? 0 : count;
}

int CCITT4Encoder::End() {
    if (!tiff) return 0;
    if (const uint8_t *line = rows.pendingRow()) {
        if (row < height) TIFFWriteScanline(static_cast<TIFF *>(tiff), const_cast<uint8_t *>(line), uint32_t(row), 0);
        ++row;
    }
    // Rows never given are written white so the strip is complete.
    std::vector<uint8_t> blank(size_t(scanLineSize), 0);
    while (row < height) {
        TIFFWriteScanline(static_cast<TIFF *>(tiff), blank.data(), uint32_t(row), 0);
        ++row;
    }
    // The strip data, without the TIFF header and directory. Its place is read
    // after the data is flushed and before the directory is written: writing
    // the directory resets the fields, and the whole file past the header
    // would then take its place (directory, padding and all).
    TIFF *t = static_cast<TIFF *>(tiff);
    TIFFFlushData(t);
    uint64_t *offsets = nullptr;
    uint64_t *counts = nullptr;
    // Without a recorded strip there is nothing sound to pass on.
    int64_t stripStart = -1, stripLength = -1;
    if (TIFFGetField(t, TIFFTAG_STRIPOFFSETS, &offsets) && TIFFGetField(t, TIFFTAG_STRIPBYTECOUNTS, &counts) &&
        offsets && counts) {
        stripStart = int64_t(offsets[0]);
        stripLength = int64_t(counts[0]);
    }
    closeTiff();
    int ok = 1;
    if (stripStart < 0 || stripLength < 0 || stripStart + stripLength > memory->getLength()) {
        error = 1;
        ok = 0;
    } else if (next && stripLength > 0 &&
               next->Put(memory->getData() + stripStart, int(stripLength)) < int(stripLength)) {
        ok = 0;
    }
    memory.reset();
    const int nextResult = next ? next->End() : 1;
    started = false;
    return ok && nextResult && !error;
}
