#pragma once
// The JPXDecode filter: JPEG 2000 (a JP2 file or a bare codestream)
// decoded whole with OpenJPEG at the first rewind, every component brought
// to 8 bits, delivered pixel by pixel with the components interleaved.
#include <cstdint>

#include <openjpeg.h>

#include "core/Stream.h"

class JPXStream : public FilterStream {
public:
    // alphaOnly: the stream delivers the image's alpha channel (the first
    // component after the colour ones) as its one component, every sample
    // opaque when there is none.
    explicit JPXStream(std::unique_ptr<Stream> source, bool alphaOnly = false);
    ~JPXStream() override;
    std::unique_ptr<Stream> duplicate() override;
    int getKind() override { return StreamKind::JPX; }
    void rewind() override;
    void close() override;
    int readByte() override;
    int peekByte() override;
    int readBlock(char *buffer, int count) override;
    DynString *makePSFilterText(int level, const char *indent) override;
    bool isBinaryData(bool last = true) override;
    // Bits per component and the colour-space mode (1 gray, 2 RGB, 3 CMYK)
    // from the JP2 header boxes or the codestream's SIZ segment, without
    // decoding; an output not found is left as it is.
    void queryImageParams(int *bitsPerComponent, int *colorSpaceMode) override;

    // 2 for a JP2 file, 0 for a bare codestream, -1 otherwise; rewinds,
    // reads 12 bytes and closes the stream.
    static int detectFormat(Stream *stream);

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    int getComponentCount() const { return compCount; }
    // A stream of the same data delivering its alpha channel.
    std::unique_ptr<JPXStream> duplicateAlpha() { return std::make_unique<JPXStream>(str->duplicate(), true); }

private:
    bool prepareImage();
    void freeImage();
    int sampleAt(int comp, int x, int y) const;
    bool atEnd() const { return !image || curY >= height; }
    void advance();
    void scanCodestream(int *bitsPerComponent, int *colorSpaceMode);

    opj_image_t *image = nullptr;
    bool alphaOnly = false;
    int firstComp = 0;    // the image component delivered as component 0
    bool opaque = false;  // alpha asked for, none there: every sample 255
    int width = 0;
    int height = 0;
    int compCount = 0;
    int curX = 0;
    int curY = 0;
    int curComp = 0;
    // For components smaller than component 0 (subsampled chroma): each
    // column and row of component 0 mapped into the component's own grid.
    int **colMap = nullptr;
    int **rowMap = nullptr;
};

// An OpenJPEG input stream over an engine stream: filtered data is
// collected into memory first, raw data is read in place with seeks. Null
// for a null stream or data too large to collect.
opj_stream_t *DecodeJPXImage(Stream *stream);

// The image's colour components: those its colour space names (the first
// ones), so alpha and other extra channels are left out; all of them when
// the space is not given. colorSpaceMode as queryImageParams gives it (0
// unknown).
int JPXColorComponentCount(const opj_image_t *image, int colorSpaceMode);

// Brings every component to unsigned 8 bits in place.
void NormalizeJPXComponents(opj_image_t *image);
