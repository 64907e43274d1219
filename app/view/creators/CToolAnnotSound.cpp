#include "view/creators/CToolAnnotSound.h"

#include <memory>

#include "annotations/model/AnnotMarks.h"
#include "book/CPDFBook.h"
#include "book/EngineStartup.h"
#include "platform/ui/core/Window.h"
#include "view/creators/AudioCapture.h"
#include "view/creators/CreatorServices.h"
#include "writer/update/CDocUpdateEditor.h"

CToolAnnotSound::CToolAnnotSound(CPDFBook *book, plat::Window *view)
    : CToolAnnotCreator(book, view, tavro::kToolSound), m_capture(tavro::AudioCaptureLibrary::Load()) {
    m_cursor = tavro::kCursorCrosshair;
}

CToolAnnotSound::~CToolAnnotSound() = default;

int32_t CToolAnnotSound::DecodeRecording(intptr_t recording, tavro::WaveFormatEx *format) {
    CDocUpdateEditor *editor = tavro::BookUpdateEditor(m_book);
    const int32_t stream = editor ? editor->NewStreamHandle() : 0;
    if (stream == 0) return 0;
    tavro::SoundSink sink{editor, 0};
    const int32_t decoded = m_capture->Decode(recording, format, tavro::WriteSoundSamples, &sink, stream);
    // No half stream and no silent sound reach the file.
    if (decoded < 0 || !tavro::IsStorableSoundFormat(*format) || sink.written == 0) {
        editor->CloseStreamHandle(stream);
        return 0;
    }
    return stream;
}

bool CToolAnnotSound::OnLButtonDown(unsigned, tavro::BookPoint point) {
    if (!HasManager() || !m_capture) return false;
    tavro::ScopedTrackingCursor cursor(m_feedback, tavro::kCursorCrosshair);
    const int page = m_book->m_currentPage;
    const TFPoint at = PagePointOn(page, point);
    std::string folder = GetAppTempFolder();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    const intptr_t recording = m_capture->ShowRecorder(m_view ? m_view->nativeId() : 0, folder);
    if (recording == 0) return true;
    tavro::WaveFormatEx format{};
    if (const int32_t stream = DecodeRecording(recording, &format)) {
        auto model = NewSoundModel(at.x, at.y, at.x, at.y);
        model->page = page;
        model->samplingRate = int32_t(format.samplesPerSec);
        model->channels = format.channels;
        model->bitsPerSample = format.bitsPerSample;
        // CreateAnnotation drops the stream when no annotation takes it.
        if (CreateAnnotation(std::move(model), stream, 0) >= 0) InvalidateView();
    }
    m_capture->Destroy(recording);
    return true;
}
