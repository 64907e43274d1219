#include "document/WaveMaker.h"

#include <cstring>

#include "core/CachedBlockStream.h"
#include "document/MediaAction.h"

namespace {

constexpr int kFormatPCM = 1;
constexpr int kFormatALaw = 6;
constexpr int kFormatMuLaw = 7;
constexpr int kFmtChunkSize = 18;
constexpr int kFactChunkSize = 4;
// The RIFF size counts everything after its own field: the header's 50
// bytes, the data and the pad byte.
constexpr int kRiffSizeBase = CWaveMaker::kHeaderSize - 8;

void Put16(uint8_t *p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void Put32(uint8_t *p, uint32_t v) {
    Put16(p, v & 0xffff);
    Put16(p + 2, v >> 16);
}

}  // namespace

CWaveMaker::CWaveMaker(int32_t rateA, int32_t channelsA, int32_t bitsA, int32_t encodingA)
    : rate(rateA), channels(channelsA), bits(bitsA), encoding(encodingA), bytesPerSample(bitsA / 8) {
    std::memset(header, 0, sizeof header);
    std::memcpy(header, "RIFF", 4);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    Put32(header + 16, kFmtChunkSize);
    std::memcpy(header + 38, "fact", 4);
    Put32(header + 42, kFactChunkSize);
    std::memcpy(header + 50, "data", 4);
}

void CWaveMaker::fillHeader() {
    const int tag = encoding == soundMuLaw ? kFormatMuLaw : encoding == soundALaw ? kFormatALaw : kFormatPCM;
    Put16(header + 20, uint32_t(tag));
    Put16(header + 22, uint32_t(channels));
    Put32(header + 24, uint32_t(rate));
    Put32(header + 28, uint32_t(rate) * uint32_t(bytesPerSample) * uint32_t(channels));
    Put16(header + 32, uint32_t(channels * bytesPerSample));
    Put16(header + 34, uint32_t(bytesPerSample * 8));
    const uint32_t dataSize = uint32_t(samplesWritten * bytesPerSample);
    Put32(header + 4, dataSize + (dataSize & 1) + kRiffSizeBase);
    Put32(header + 46, uint32_t(samplesWritten / channels));
    Put32(header + 54, dataSize);
}

void CWaveMaker::Begin(CachedBlockStream *out) {
    output = out;
    samplesWritten = 0;
    samplesBuffered = 0;
    buffer.assign(size_t(kBufferSamples) * size_t(bytesPerSample), 0);
    fillHeader();
    headerPos = output->getPos();
    output->write(reinterpret_cast<const char *>(header), kHeaderSize);
}

void CWaveMaker::AddSample(const uint8_t *bytes) {
    uint8_t *dst = buffer.data() + size_t(samplesBuffered) * size_t(bytesPerSample);
    const int n = bytesPerSample;
    if (encoding == soundMuLaw || encoding == soundALaw) {
        std::memcpy(dst, bytes, size_t(n));
    } else {
        // The stream's samples are big-endian; WAVE wants little-endian,
        // with 8-bit samples unsigned and wider ones signed. So a signed
        // byte and an unsigned wider sample get their top bit flipped.
        const bool flipTop = (encoding == soundSigned) == (n == 1);
        for (int i = 0; i < n; ++i) dst[i] = bytes[n - 1 - i];
        if (flipTop) dst[n - 1] ^= 0x80;
    }
    ++samplesWritten;
    if (++samplesBuffered == kBufferSamples) flush();
}

void CWaveMaker::flush() {
    if (samplesBuffered > 0)
        output->write(reinterpret_cast<const char *>(buffer.data()), samplesBuffered * bytesPerSample);
    samplesBuffered = 0;
}

void CWaveMaker::Finish() {
    flush();
    const int64_t dataSize = samplesWritten * bytesPerSample;
    if (dataSize & 1) {
        const char pad = 0;
        output->write(&pad, 1);
    }
    fillHeader();
    output->writeAt(reinterpret_cast<const char *>(header), kHeaderSize, headerPos);
    output->setPos(headerPos);
}
