#include "view/creators/AudioCapture.h"

#include <utility>

#include "platform/ui/core/ModuleLoader.h"
#include "platform/ui/core/Services.h"
#include "writer/update/CDocUpdateEditor.h"

namespace tavro {

namespace {

constexpr int kByteSamples = 8;
constexpr int kWordSamples = 16;
// The fastest rate a sound is taken at: far above any recorder's, and in
// range of the 32-bit number the file stores.
constexpr uint32_t kMaxSampleRate = 1000000;

}  // namespace

std::unique_ptr<AudioCaptureLibrary> AudioCaptureLibrary::Load() {
    plat::ModuleLoader *loader = plat::services().modules;
    std::unique_ptr<plat::Module> module = loader ? loader->load(kAudioCaptureLibrary) : nullptr;
    if (!module) return nullptr;
    std::unique_ptr<AudioCaptureLibrary> library(new AudioCaptureLibrary);
    library->showRecorder_ = reinterpret_cast<ShowRecorderFn>(module->symbol("TAVROAUDIOCAPTURE_ShowRecorder"));
    library->destroy_ = reinterpret_cast<DestroyRecordingFn>(module->symbol("TAVROAUDIOCAPTURE_Destroy"));
    library->decode_ = reinterpret_cast<DecodeAudioStreamFn>(module->symbol("TAVROAUDIOCAPTURE_DecodeAudioStream"));
    if (!library->showRecorder_ || !library->destroy_ || !library->decode_) return nullptr;
    library->module_ = std::move(module);
    return library;
}

AudioCaptureLibrary::~AudioCaptureLibrary() = default;

extern "C" int WriteSoundSamples(void *context, int32_t stream, uint8_t *data, int32_t length, int32_t bits) {
    auto *sink = static_cast<SoundSink *>(context);
    if (!sink || !sink->editor || !data || length <= 0) return 0;
    if (bits == kWordSamples) {
        for (int32_t i = 0; i + 1 < length; i += 2) std::swap(data[i], data[i + 1]);
    } else if (bits != kByteSamples) {
        return 0;
    }
    // The editor takes its lock for the write.
    const int put = sink->editor->WriteStreamHandle(stream, data, length);
    if (put > 0) sink->written += put;
    return put > 0 ? length : put;
}

bool IsStorableSoundFormat(const WaveFormatEx &format) {
    return format.samplesPerSec > 0 && format.samplesPerSec <= kMaxSampleRate && format.channels > 0 &&
           (format.bitsPerSample == kByteSamples || format.bitsPerSample == kWordSamples);
}

}  // namespace tavro
