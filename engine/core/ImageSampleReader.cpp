#include "core/ImageSampleReader.h"

#include <cstdlib>

#include "core/BitExpansion.h"
#include "core/Memory.h"
#include "core/Stream.h"

ImageSampleReader::ImageSampleReader(Stream *source, int w, int comps, int bpc)
    : str(source), width(w), components(comps), bits(bpc) {
    // The sizes come from the image dictionary: sizes the engine will not
    // allocate leave the reader without lines instead of ending the process.
    if (width <= 0 || components <= 0 || bits <= 0 || bits > 16) return;
    const int64_t nValues = tavro::CheckedMul(width, components);
    const int64_t nBits = tavro::CheckedMul(nValues, bits);
    if (nValues < 0 || nBits < 0 || nValues > 0x7fffffff || nBits / 8 + 1 > 0x7fffffff) return;
    const int64_t size = (nBits + 7) / 8;
    packed = static_cast<unsigned char *>(tavro::TryAllocArray(size, 1));
    if (!packed) return;
    if (bits == 8) {
        unpacked = packed;
    } else {
        const int64_t unpackedSize = bits == 1 ? size * 8 : nValues;
        unpacked = static_cast<unsigned char *>(tavro::TryAllocArray(unpackedSize, 1));
        if (!unpacked) {
            free(packed);
            packed = nullptr;
            return;
        }
    }
    values = static_cast<int>(nValues);
    lineSize = static_cast<int>(size);
    index = values;  // the first pixel reads a line
}

ImageSampleReader::~ImageSampleReader() {
    if (unpacked != packed) free(unpacked);
    free(packed);
}

const unsigned char *ImageSampleReader::readPackedLine() {
    if (!packed) return nullptr;
    return str->readBlock(reinterpret_cast<char *>(packed), lineSize) == lineSize ? packed : nullptr;
}

unsigned char *ImageSampleReader::readLine() {
    if (!readPackedLine()) return nullptr;
    switch (bits) {
        case 8: return packed;
        case 1: {
            // A byte's eight samples at once (the buffer holds a whole
            // number of bytes' samples).
            static const tavro::BitExpansion kZeroOne(0, 1);
            for (int i = 0; i < lineSize; ++i) kZeroOne.expand(packed[i], unpacked + 8 * static_cast<size_t>(i));
            return unpacked;
        }
        case 16:
            for (int i = 0; i < values; ++i) unpacked[i] = packed[2 * i];
            return unpacked;
        default: {
            // Samples most significant bit first across byte boundaries; depths
            // above 8 keep their high byte.
            const unsigned mask = (1u << bits) - 1;
            unsigned buf = 0;
            int have = 0;
            for (int i = 0, j = 0; i < values; ++i) {
                while (have < bits) {
                    buf = ((buf << 8) | packed[j++]) & 0xffffff;
                    have += 8;
                }
                unsigned v = (buf >> (have - bits)) & mask;
                have -= bits;
                unpacked[i] = static_cast<unsigned char>(bits > 8 ? v >> (bits - 8) : v);
            }
            return unpacked;
        }
    }
}

bool ImageSampleReader::nextPixel(unsigned char *out) {
    if (index >= values) {
        if (!readLine()) return false;
        index = 0;
    }
    for (int i = 0; i < components; ++i) out[i] = unpacked[index + i];
    index += components;
    return true;
}
