#pragma once
// An annotation's pop-up note lives in the model (Contents, the popup
// state), in the PDF (Contents and RC, the Popup annotation with Rect and
// Open) and in its talk entry; these keep the three in step, each change
// with its undo record.
#include <string>

#include "book/UndoStack.h"

class CPDFBook;
class CTavroAnnotation;

namespace tavro {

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
