// Sound clips of a document become WAVE files the player is handed: every
// stream of the input document (a few hundred objects at most) is read as
// a Sound and, where it is one, written out as a WAVE file, whatever its
// rate, channels, sample size, encoding and filters say.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "DocumentBytes.h"
#include "core/CachedBlockStream.h"
#include "core/XRefTable.h"
#include "document/MediaAction.h"

namespace {

// Objects looked at in one input.
constexpr int kMaxObjects = 256;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::unique_ptr<EngineDocument> doc = tavro::fuzz::OpenDrawnDocument(data, size);
    if (!doc) return 0;
    XRefTable *xref = doc->getXRef();
    const int count = int(std::min<int64_t>(xref->getEntryCount(), kMaxObjects));
    for (int num = 1; num < count; ++num) {
        PDFValue value, stored;
        xref->fetch(num, 0, &value);
        stored.initRef(num, 0);
        if (value.isStream())
            if (tavro::RefPtr<LinkSound> sound = LinkSound::Parse(&value, &stored, nullptr)) {
                PDFValue none;
                none.initNull();
                auto *out = new CachedBlockStream(nullptr, 0, nullptr, none, 0, 0, 0);
                // Held by the media file once built; the caller's otherwise.
                if (!sound->buildWaveFile(out)) delete out;
            }
        value.clear();
    }
    return 0;
}
