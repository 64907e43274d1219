#pragma once
// The main frame's accelerator table: each key combination and the command
// it dispatches. Alt+X quits (the table's Close is Ctrl+F4's elsewhere).
#include <QKeySequence>
#include <vector>

namespace tavro {

struct FrameAccelerator {
    Qt::KeyboardModifiers modifiers;
    Qt::Key key;
    int command;
    QKeySequence sequence() const { return QKeySequence(QKeyCombination(modifiers, key)); }
};

const std::vector<FrameAccelerator> &FrameAccelerators();

}  // namespace tavro
