#pragma once
// The outside audio-capture library the sound tool records with
// ("libTavroAudioCapture.so" in the program folder): its recorder window
// gives a recording, which it decodes into blocks of samples that the
// program's write callback appends to a stream of the document. The calls
// use C linkage and fixed-width types; the sample format is the 18-byte
// little-endian record the library fills.
#include <cstdint>
#include <memory>
#include <string>

class CDocUpdateEditor;

namespace plat {
class Module;
}

namespace tavro {

#pragma pack(push, 1)
struct WaveFormatEx {
    uint16_t formatTag;
    uint16_t channels;
    uint32_t samplesPerSec;
    uint32_t avgBytesPerSec;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    uint16_t extraSize;
};
#pragma pack(pop)
static_assert(sizeof(WaveFormatEx) == 18, "the library's format record is 18 bytes");

extern "C" {
// data: one block of samples, which the callback may change in place.
// Its result: the length written, 0 or negative when nothing was.
using AudioWriteCallback = int (*)(void *context, int32_t stream, uint8_t *data, int32_t length, int32_t bits);
// window: the view's native window id (0 for none); folder: the
// instance's private temporary folder, UTF-8 with a trailing "/". The
// recording, 0 when nothing was recorded.
using ShowRecorderFn = intptr_t (*)(uintptr_t window, const char *folder);
using DestroyRecordingFn = void (*)(intptr_t recording);
// Negative on failure.
using DecodeAudioStreamFn = int32_t (*)(intptr_t recording, WaveFormatEx *format, AudioWriteCallback write,
                                        void *context, int32_t stream);
}

// The library's file name in the program folder.
constexpr char kAudioCaptureLibrary[] = "libTavroAudioCapture.so";

// The loaded library with its three calls; it stays loaded while the
// holder lives.
class AudioCaptureLibrary {
public:
    // Null when the library is absent or lacks one of the calls.
    static std::unique_ptr<AudioCaptureLibrary> Load();
    ~AudioCaptureLibrary();

    intptr_t ShowRecorder(uintptr_t window, const std::string &folder) const {
        return showRecorder_(window, folder.c_str());
    }
    int32_t Decode(intptr_t recording, WaveFormatEx *format, AudioWriteCallback write, void *context,
                   int32_t stream) const {
        return decode_(recording, format, write, context, stream);
    }
    void Destroy(intptr_t recording) const { destroy_(recording); }

private:
    AudioCaptureLibrary() = default;

    std::unique_ptr<plat::Module> module_;
    ShowRecorderFn showRecorder_ = nullptr;
    DestroyRecordingFn destroy_ = nullptr;
    DecodeAudioStreamFn decode_ = nullptr;
};

// Where the decoded samples go: the update editor's stream, and how many
// bytes reached it.
struct SoundSink {
    CDocUpdateEditor *editor = nullptr;
    int64_t written = 0;
};

// The write callback (context: a SoundSink): 8-bit samples go unchanged,
// 16-bit ones with each complete pair of bytes swapped (little-endian
// samples become the big-endian ones a PDF sound holds), other sizes not
// at all (0).
extern "C" int WriteSoundSamples(void *context, int32_t stream, uint8_t *data, int32_t length, int32_t bits);

// Whether the format is one a sound annotation can hold: a positive rate
// (at most a million a second) and channel count, 8 or 16 bits.
bool IsStorableSoundFormat(const WaveFormatEx &format);

}  // namespace tavro
