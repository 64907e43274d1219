#pragma once
// An annotation's pop-up note lives in the model (Contents, the popup
// state), in the PDF (Contents and RC, the Popup annotation with Rect and
// Open) and in its talk entry; these keep the three in step, each change
// with its undo record.
#include <functional>
#include <memory>
#include <string>

#include "book/UndoStack.h"

class CPDFBook;
class CTavroAnnotation;

namespace plat {
class Bitmap;
class Window;
}  // namespace plat

namespace tavro {

// Kind of DOC_EVENT_ANNOTS_CHANGED: an annotation's replies changed.
constexpr int kAnnotsRepliesChanged = 0x04;
// Kind of DOC_EVENT_ANNOTS_CHANGED: the note's snapshot is stale.
constexpr int kAnnotsNoteStale = 0x07;

// The picture of a model's open note as its window draws it, hidden, over
// the view (the note window's code installs it at start-up); null when
// none can be made.
using PopupSnapshotRenderer =
    std::function<std::unique_ptr<plat::Bitmap>(CPDFBook *book, plat::Window *view, CTavroAnnotation *model)>;
void SetPopupSnapshotRenderer(PopupSnapshotRenderer renderer);

// The snapshot of an open note that has none: 1 when one was made.
int ShowPopupNoteWindow(CTavroAnnotation *model, CPDFBook *book, plat::Window *view);
// Snapshots for the open notes of the pages shown; those of other pages
// (or filtered out) dropped, so they are made afresh when they show.
void RefreshPopupNotes(CPDFBook *book, plat::Window *view);

// The open value, place and size written to the model and its Popup (made
// when missing): 1 when anything changed.
int SetAnnotPopupOpen(CPDFBook *book, CTavroAnnotation *model, int open, int width, int height, double x, double y);
// A note's edited text to its talk entry (found by the key, the model's NM
// or a reply's talkId), the model and the PDF annotation (the model's own
// or the reply numbered objNum): 1 when anything changed.
int ApplyPopupNoteEdit(CPDFBook *book, CTavroAnnotation *model, const std::u16string &talkKey, int objNum,
                       const std::u16string &text, bool postRefresh);

}  // namespace tavro

class CUndoAnnotPopup : public CUndoInfo {
public:
    // The old state from the model.
    CUndoAnnotPopup(const CTavroAnnotation &model, int open, double x, double y, int width, int height);
    int Undo() override { return Apply(m_old); }
    int Redo() override { return Apply(m_new); }

    struct State {
        int open = 0;
        double x = 0, y = 0;
        int width = 0, height = 0;
    };

private:
    int Apply(const State &state);

    int m_page;
    int m_annotNumber;
    State m_old, m_new;
};

class CUndoAnnotPopupContents : public CUndoInfo {
public:
    CUndoAnnotPopupContents(const CTavroAnnotation &model, int target, std::u16string oldContents,
                            std::u16string newContents, std::u16string oldRich, std::u16string newRich);
    int Undo() override { return Apply(m_oldContents, m_oldRich); }
    int Redo() override { return Apply(m_newContents, m_newRich); }

private:
    int Apply(const std::u16string &contents, const std::u16string &rich);

    int m_page;
    int m_annotNumber;
    int m_target;
    std::u16string m_oldRich, m_newRich, m_oldContents, m_newContents;
};
