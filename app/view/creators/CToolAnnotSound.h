#pragma once
// Recorded sound: a click runs the outside recorder, and what it recorded
// becomes a sound annotation at the click, its samples in a stream of the
// document. Without the capture library the tool is inert: clicks reach
// the page as if no tool were current. The tool stays current.
#include <memory>

#include "view/creators/CToolAnnotCreator.h"

namespace tavro {
class AudioCaptureLibrary;
struct WaveFormatEx;
}  // namespace tavro

class CToolAnnotSound : public CToolAnnotCreator {
public:
    CToolAnnotSound(CPDFBook *book, plat::Window *view);
    ~CToolAnnotSound() override;

    bool OnLButtonDown(unsigned flags, tavro::BookPoint point) override;
    bool HasLibrary() const { return m_capture != nullptr; }

private:
    // The stream of the recording, or 0 (and nothing left behind) when it
    // cannot be a sound: a failed decoding, a format the file cannot hold,
    // no samples.
    int32_t DecodeRecording(intptr_t recording, tavro::WaveFormatEx *format);

    std::unique_ptr<tavro::AudioCaptureLibrary> m_capture;
};
