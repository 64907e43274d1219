#pragma once
// Encoders that make the data of filter tests and fuzz seeds: ASCII85, LZW
// (following the decoder's code table), JPEG through libjpeg, and CCITT fax
// data through libtiff's tiffcp.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <jpeglib.h>

#include "support/Fixtures.h"
#include "support/TempDir.h"
#include "support/engine/TiffTestEncoder.h"

namespace tavro::test {

inline std::string Ascii85(const std::string &data) {
    std::string out;
    for (size_t i = 0; i < data.size(); i += 4) {
        size_t n = std::min<size_t>(4, data.size() - i);
        uint32_t t = 0;
        for (size_t k = 0; k < 4; ++k) t = (t << 8) | (k < n ? static_cast<unsigned char>(data[i + k]) : 0);
        if (n == 4 && t == 0) {
            out += 'z';
            continue;
        }
        char g[5];
        for (int k = 4; k >= 0; --k) {
            g[k] = static_cast<char>('!' + t % 85);
            t /= 85;
        }
        out.append(g, n + 1);
        if (i % 60 == 0) out += "\r\n";
    }
    return out + "~>";
}

class BitWriter {
public:
    void put(unsigned code, int width) {
        acc = (acc << width) | code;
        bits += width;
        while (bits >= 8) {
            out.push_back(static_cast<char>(acc >> (bits - 8)));
            bits -= 8;
        }
        acc &= (1u << bits) - 1;
    }
    std::string finish() {
        if (bits > 0) out.push_back(static_cast<char>(acc << (8 - bits)));
        bits = 0;
        return out;
    }

private:
    uint32_t acc = 0;
    int bits = 0;
    std::string out;
};

// An LZW encoder that follows the decoder's table exactly. With clears
// false it never sends a clear code after the first, so the decoder's
// table overflows; `overflows` counts how often.
struct LzwEncoder {
    int early = 1;
    bool clears = true;
    int overflows = 0;
    int forcedWidth = 0;  // the width the decoder reads the next code with

    std::string encode(const std::string &data) {
        BitWriter w;
        std::map<std::pair<int, int>, int> dict;
        int sent = 0;  // codes since the last clear
        auto decoderNext = [&] { return 258 + (sent > 0 ? sent - 1 : 0); };
        auto width = [&] {
            if (forcedWidth) return std::exchange(forcedWidth, 0);
            int d = decoderNext() + early;
            return d >= 2048 ? 12 : d >= 1024 ? 11 : d >= 512 ? 10 : 9;
        };
        w.put(256, 9);
        size_t i = 0;
        while (i < data.size()) {
            // Longest match from i.
            int cur = static_cast<unsigned char>(data[i]);
            size_t j = i + 1;
            for (; j < data.size(); ++j) {
                auto it = dict.find({cur, static_cast<unsigned char>(data[j])});
                if (it == dict.end()) break;
                cur = it->second;
            }
            if (decoderNext() == 4097) {
                // The decoder's table is full: clear it (or let it clear
                // itself) and start again from i with an empty table.
                // A decoder that clears by itself has read this code at the
                // full table's width.
                if (clears)
                    w.put(256, width());
                else
                    forcedWidth = width();
                overflows += !clears;
                dict.clear();
                sent = 0;
                continue;
            }
            w.put(static_cast<unsigned>(cur), width());
            ++sent;
            int code = 258 + sent - 1;
            if (j < data.size() && code <= 4095) dict[{cur, static_cast<unsigned char>(data[j])}] = code;
            i = j;
        }
        w.put(257, width());
        return w.finish();
    }
};

struct JpegSpec {
    int width = 16;
    int height = 16;
    int comps = 3;
    J_COLOR_SPACE input = JCS_RGB;
    J_COLOR_SPACE stored = JCS_YCbCr;
    bool adobe = false;
    bool progressive = false;
    int quality = 100;
};

// A JPEG of the given pixels made with libjpeg's compressor.
inline std::string EncodeJpeg(const JpegSpec &spec, const std::vector<unsigned char> &pixels) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char *mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = static_cast<JDIMENSION>(spec.width);
    c.image_height = static_cast<JDIMENSION>(spec.height);
    c.input_components = spec.comps;
    c.in_color_space = spec.input;
    jpeg_set_defaults(&c);
    jpeg_set_colorspace(&c, spec.stored);
    c.write_Adobe_marker = spec.adobe ? TRUE : FALSE;
    c.write_JFIF_header = FALSE;
    jpeg_set_quality(&c, spec.quality, TRUE);
    if (spec.progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    const size_t stride = static_cast<size_t>(spec.width) * spec.comps;
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<unsigned char *>(pixels.data()) + c.next_scanline * stride;
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::string out(reinterpret_cast<char *>(mem), size);
    free(mem);
    return out;
}

}  // namespace tavro::test
