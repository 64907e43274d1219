#pragma once
// What the page view needs of neighbours that are not built yet, as small
// interfaces the program installs: the book's undo stack, as the view's undo
// commands see it, and the media players the view destroys before an undo.
#include <functional>

namespace tavro {

class ViewUndoStack {
public:
    virtual ~ViewUndoStack() = default;
    virtual bool IsIdle() const = 0;
    virtual int GetPosition() const = 0;
    virtual int GetCount() const = 0;
    // The page a record reports (0 none) for its undo and for its redo.
    virtual int GetUndoPage(int record) const = 0;
    virtual int GetRedoPage(int record) const = 0;
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    virtual void Clear() = 0;
};

struct ViewNeighbours {
    ViewUndoStack *undo = nullptr;
    // Destroys every media player of the view.
    std::function<void()> destroyPlayers;
};

}  // namespace tavro
