// Arbitrary bytes opened as a document whose annotations become models:
// on the first pages every annotation is built into a model with all the
// feature keys read (drag-drop, toggle layers, animated screens, single-
// point typewriters, replies whose IRT entries loop), written back into its
// annotation, and the update written into memory.
#include <cstdint>
#include <memory>

#include "DocumentBytes.h"
#include "EditedDocument.h"
#include "MemoryOutput.h"
#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/load/AnnotLoader.h"
#include "annotations/load/AnnotWriter.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "document/EngineDocument.h"
#include "gdiplus/GpGraphics.h"
#include "talk/TalkClient.h"

namespace {

constexpr int kPages = 3;
constexpr int kAnnots = 32;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > tavro::fuzz::kMaxDrawnInput) return 0;
    tavro::fuzz::QuietEngineErrors();
    tavro::fuzz::EditedDocument edited(data, size);
    EngineDocument *doc = edited.document();
    if (!doc) return 0;
    {
        std::unique_ptr<CTalkClient> talks = CreateTalkClient();
        talks->Activate(u"", tavro::LocalTalkActivation());
        CTavroAnnotManager manager;
        manager.m_talkClient = talks.get();
        PageAnnotEditor editor;
        editor.Attach(doc, &edited.update);
        for (int p = 1; p <= kPages && p <= doc->getPageCount(); ++p) {
            tavro::AnnotPageSelection page(editor, p);
            if (!page.locked()) continue;
            for (int i = 0; i < editor.GetAnnotCount() && i < kAnnots; ++i) {
                std::unique_ptr<CTavroAnnotation> model(BuildModel(manager, &editor, p, i, 1, 1, 1));
                if (!model) continue;
                model->ToXml();
                WriteModel(manager, &editor, model.get(), 1, 1);
                if (CTalk *talk = talks->FindTalk(model->name))
                    WriteReplies(&editor, model.get(), model->annotNumber, talk);
            }
        }
        manager.m_talkClient = nullptr;
        editor.Detach();
    }
    tavro::fuzz::WriteToMemory(edited.writer);
    return 0;
}
