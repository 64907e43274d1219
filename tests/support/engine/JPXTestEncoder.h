#pragma once
// JPEG 2000 test images: samples of any precision, sign and component
// sub-sampling, encoded losslessly with opj_compress or, for components of
// different sizes, with OpenJPEG's own encoder (header only: users link
// the engine, which links OpenJPEG).
#include <openjpeg.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace tavro::test {

struct JpxCase {
    const char *name;
    int width, height, comps, bits;
    bool isSigned;
    std::vector<int> dx, dy;  // per component, empty for none
};

inline int CompWidth(const JpxCase &c, int i) { return c.dx.empty() ? c.width : (c.width + c.dx[i] - 1) / c.dx[i]; }
inline int CompHeight(const JpxCase &c, int i) { return c.dy.empty() ? c.height : (c.height + c.dy[i] - 1) / c.dy[i]; }

// Planar samples of each component at its own size.
inline std::vector<std::vector<int>> MakeSamples(const JpxCase &c, uint32_t seed) {
    std::vector<std::vector<int>> planes(static_cast<size_t>(c.comps));
    const int64_t range = int64_t(1) << c.bits;
    for (int i = 0; i < c.comps; ++i) {
        int n = CompWidth(c, i) * CompHeight(c, i);
        for (int k = 0; k < n; ++k) {
            seed = seed * 1664525u + 1013904223u;
            int64_t v = (seed >> 4) % range;
            // Corners at the extremes of the range.
            if (k == 0) v = 0;
            if (k == 1) v = range - 1;
            if (c.isSigned) v -= range / 2;
            planes[i].push_back(static_cast<int>(v));
        }
    }
    return planes;
}

// The raw input of opj_compress: planar, big-endian above 8 bits.
inline std::string RawBytes(const JpxCase &c, const std::vector<std::vector<int>> &planes) {
    std::string raw;
    for (const auto &plane : planes)
        for (int v : plane) {
            if (c.bits > 8) raw.push_back(static_cast<char>((v >> 8) & 0xff));
            raw.push_back(static_cast<char>(v & 0xff));
        }
    return raw;
}

// OpenJPEG's own encoder into memory: the tool's raw input cannot give
// components of different sizes.
struct MemSink {
    std::string bytes;
    size_t pos = 0;
};

inline OPJ_SIZE_T SinkWrite(void *buffer, OPJ_SIZE_T n, void *data) {
    MemSink *m = static_cast<MemSink *>(data);
    if (m->pos + n > m->bytes.size()) m->bytes.resize(m->pos + n);
    memcpy(&m->bytes[m->pos], buffer, n);
    m->pos += n;
    return n;
}

inline OPJ_OFF_T SinkSkip(OPJ_OFF_T n, void *data) {
    MemSink *m = static_cast<MemSink *>(data);
    m->pos += static_cast<size_t>(n);
    return n;
}

inline OPJ_BOOL SinkSeek(OPJ_OFF_T p, void *data) {
    static_cast<MemSink *>(data)->pos = static_cast<size_t>(p);
    return OPJ_TRUE;
}

inline std::string EncodeWithLibrary(const JpxCase &c, const std::vector<std::vector<int>> &planes, bool jp2,
                                     int levels) {
    std::vector<opj_image_cmptparm_t> parms(static_cast<size_t>(c.comps));
    for (int i = 0; i < c.comps; ++i) {
        opj_image_cmptparm_t &p = parms[i];
        memset(&p, 0, sizeof p);
        p.dx = static_cast<OPJ_UINT32>(c.dx.empty() ? 1 : c.dx[i]);
        p.dy = static_cast<OPJ_UINT32>(c.dy.empty() ? 1 : c.dy[i]);
        p.w = static_cast<OPJ_UINT32>(CompWidth(c, i));
        p.h = static_cast<OPJ_UINT32>(CompHeight(c, i));
        p.prec = static_cast<OPJ_UINT32>(c.bits);
        p.sgnd = c.isSigned ? 1 : 0;
    }
    opj_image_t *image = opj_image_create(static_cast<OPJ_UINT32>(c.comps), parms.data(),
                                          c.comps == 1 ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SYCC);
    image->x1 = static_cast<OPJ_UINT32>(c.width);
    image->y1 = static_cast<OPJ_UINT32>(c.height);
    for (int i = 0; i < c.comps; ++i)
        for (size_t k = 0; k < planes[i].size(); ++k) image->comps[i].data[k] = planes[i][k];
    opj_cparameters_t params;
    opj_set_default_encoder_parameters(&params);
    params.tcp_numlayers = 1;
    params.tcp_rates[0] = 0;
    params.cp_disto_alloc = 1;
    params.numresolution = levels;
    params.tcp_mct = 0;
    opj_codec_t *codec = opj_create_compress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    MemSink sink;
    opj_stream_t *out = opj_stream_create(1 << 16, OPJ_FALSE);
    opj_stream_set_user_data(out, &sink, nullptr);
    opj_stream_set_write_function(out, SinkWrite);
    opj_stream_set_skip_function(out, SinkSkip);
    opj_stream_set_seek_function(out, SinkSeek);
    bool ok = opj_setup_encoder(codec, &params, image) && opj_start_compress(codec, image, out) &&
              opj_encode(codec, out) && opj_end_compress(codec, out);
    opj_stream_destroy(out);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    return ok ? sink.bytes : std::string();
}

// A codestream (.j2k) or JP2 file (.jp2), lossless: made with opj_compress,
// or with the library when components differ in size.
inline std::string Encode(const JpxCase &c, const std::vector<std::vector<int>> &planes, const char *ext) {
    TempDir dir;
    std::string in = dir.writeFile("in.raw", RawBytes(c, planes));
    std::string out = dir.file(std::string("out.") + ext);
    std::string format = std::to_string(c.width) + "," + std::to_string(c.height) + "," + std::to_string(c.comps) +
                         "," + std::to_string(c.bits) + "," + (c.isSigned ? "s" : "u");
    if (!c.dx.empty()) {
        format += "@";
        for (int i = 0; i < c.comps; ++i)
            format += (i ? ":" : "") + std::to_string(c.dx[i]) + "x" + std::to_string(c.dy[i]);
    }
    // As many resolution levels as the smallest component allows.
    int minSide = c.width < c.height ? c.width : c.height;
    for (int i = 0; i < c.comps; ++i) minSide = std::min({minSide, CompWidth(c, i), CompHeight(c, i)});
    int levels = 1;
    while (levels < 4 && (1 << levels) <= minSide) ++levels;
    if (!c.dx.empty()) return EncodeWithLibrary(c, planes, std::string(ext) == "jp2", levels);
    std::string log;
    int rc = RunTool(
        CommandLine({"opj_compress", "-i", in, "-o", out, "-F", format, "-mct", "0", "-n", std::to_string(levels)}) +
            " 2>&1",
        &log);
    std::string bytes;
    if (rc != 0 || !ReadFileBytes(out, &bytes)) return {};
    return bytes;
}

}  // namespace tavro::test
