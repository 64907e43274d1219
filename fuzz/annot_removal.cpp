// Arbitrary bytes opened as a document bound to the annotation editing
// service: on the first pages every annotation is looked up, marked,
// asked for its replies, changed through the setters (each builds and
// stores its appearance again), given a pop-up and a reply, and the
// annotations removed with their pop-ups and replies by both removals
// (Popup and IRT links may form cycles or long chains), some put back, and
// the update written into memory.
#include <cstdint>
#include <memory>
#include <vector>

#include "DocumentBytes.h"
#include "EditedDocument.h"
#include "MemoryOutput.h"
#include "annotations/edit/PageAnnotEditor.h"
#include "core/DynString.h"
#include "document/EngineDocument.h"
#include "document/PageAnnotation.h"

namespace {

constexpr int kPages = 4;
constexpr int kAnnots = 32;
constexpr int kReplies = 8;
// Annotations of a page changed through the setters.
constexpr int kEdited = 6;

void EditPage(PageAnnotEditor &editor, int page, bool listed) {
    tavro::AnnotPageSelection selection(editor, page);
    if (!selection.locked()) return;
    std::vector<PageAnnotation *> half;
    std::vector<int32_t> numbers;
    for (int i = 0; i < editor.GetAnnotCount() && i < kAnnots; ++i) {
        int32_t replies[kReplies];
        editor.GetReplies(i, replies, kReplies);
        editor.FindAnnotByObjNum(editor.GetAnnotObjNum(i));
        editor.FindAnnotByName("a", true);
        editor.IsVisible(i);
        editor.MarkToggleLayer(i);
        editor.SetHiddenInView(i, i % 2 == 0);
        editor.RecordAnnotChange(editor.GetAnnot(i), i % 3 == 0);
        if (i < kEdited) {
            double x0, y0, x1, y1;
            editor.GetRect(i, &x0, &y0, &x1, &y1, i % 2 == 0);
            editor.SetColor(i, 0, 0.5, 1);
            editor.SetOpacity(i, 0.5);
            editor.SetRect(i, i % 2 == 0, x0 + 1, y0, x1 + 1, y1 + 2);
            editor.SetContents(i, u"fuzz");
            editor.SetNameValue(i, "Name", i % 3 ? "Key" : "");
            const double dash[] = {2, 1};
            editor.SetBorder(i, i % 5, dash, 2, 1.5);
            if (i == 0) {
                editor.CreatePopup(i, true, 0, 0, 100, 100);
                editor.CreateReply(i, 0, 0, 0, u"reply", u"", 1);
            }
        }
        numbers.push_back(editor.GetAnnotObjNum(i));
        if (i % 2) half.push_back(editor.GetAnnot(i));
    }
    editor.RebuildAppearancesInRect(page);
    EngineDocument *doc = editor.document();
    doc->lock();
    if (listed) {
        editor.RemoveAnnots(page, half);
    } else {
        for (int left = editor.GetAnnotCount(); left > 0 && editor.GetAnnotCount() > 0; --left)
            editor.DeleteAnnotObject(editor.GetAnnot(0));
    }
    doc->unlock();
    for (size_t i = 0; i < numbers.size() && i < 4; ++i) editor.ReinsertAnnot(int(i) * 7 - 3, numbers[i]);
    editor.CountAllAnnots();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > tavro::fuzz::kMaxDrawnInput) return 0;
    tavro::fuzz::QuietEngineErrors();
    tavro::fuzz::EditedDocument edited(data, size);
    EngineDocument *doc = edited.document();
    if (!doc) return 0;
    {
        PageAnnotEditor editor;
        editor.Attach(doc, &edited.update);
        for (int p = 1; p <= kPages && p <= doc->getPageCount(); ++p) EditPage(editor, p, p % 2 == 0);
        editor.Detach();
    }
    tavro::fuzz::WriteToMemory(edited.writer);
    return 0;
}
