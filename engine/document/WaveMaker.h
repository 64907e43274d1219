#pragma once
// Turns the samples of a PDF sound into a RIFF WAVE file: a 58-byte header
// (fmt with 18 bytes, fact, data) written first and again with the sizes at
// the end. Samples arrive as the sound stream has them (multi-byte samples
// big-endian, unsigned or two's complement) and are written in the form
// WAVE expects: 8-bit unsigned, 16- and 32-bit signed little-endian;
// muLaw and ALaw codes unchanged.
#include <cstdint>
#include <vector>

class CachedBlockStream;

class CWaveMaker {
public:
    static constexpr int kHeaderSize = 58;
    static constexpr int kBufferSamples = 1024;

    // encoding: SoundEncoding (raw, signed, muLaw, ALaw).
    CWaveMaker(int32_t rate, int32_t channels, int32_t bits, int32_t encoding);
    virtual ~CWaveMaker() = default;
    CWaveMaker(const CWaveMaker &) = delete;
    CWaveMaker &operator=(const CWaveMaker &) = delete;

    // Writes the header at the output's current position.
    void Begin(CachedBlockStream *output);
    // One sample of bytesPerSample bytes.
    void AddSample(const uint8_t *bytes);
    // Writes what is buffered, the pad byte and the final header.
    void Finish();

    int getBytesPerSample() const { return bytesPerSample; }
    int64_t getSamplesWritten() const { return samplesWritten; }

private:
    void flush();
    void fillHeader();

    int32_t rate;
    int32_t channels;
    int32_t bits;
    int32_t encoding;
    int64_t samplesWritten = 0;
    int bytesPerSample;
    CachedBlockStream *output = nullptr;  // not owned
    int32_t headerPos = 0;
    uint8_t header[kHeaderSize];
    std::vector<uint8_t> buffer;
    int samplesBuffered = 0;
};
