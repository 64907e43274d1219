#include "shell/ui/CEditButton.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

namespace tavro {

CEditButton::CEditButton(CommandSink target, QWidget *parent) : QLineEdit(parent), target_(std::move(target)) {}

void CEditButton::keyPressEvent(QKeyEvent *event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    const int key = event->key();
    if (mods == Qt::ControlModifier && (key == Qt::Key_C || key == Qt::Key_Insert)) return copy();
    if (mods == Qt::ControlModifier && key == Qt::Key_V) return paste();
    if (mods == Qt::ControlModifier && key == Qt::Key_X) return cut();
    if (mods == Qt::ShiftModifier && key == Qt::Key_Insert) return paste();
    if (mods == Qt::ShiftModifier && key == Qt::Key_Delete) return cut();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Posted: the receiver runs after the key is handled.
        QPointer<CEditButton> self(this);
        QTimer::singleShot(0, this, [self] {
            if (!self) return;
            if (self->target_)
                self->target_(self->m_commandId, self);
            else if (self->parentFrame)
                self->parentFrame(self->controlId, self);
        });
    }
    QLineEdit::keyPressEvent(event);
}

void CEditButton::mousePressEvent(QMouseEvent *event) {
    if (m_lockSelection) return;
    QLineEdit::mousePressEvent(event);
}

void CEditButton::focusInEvent(QFocusEvent *event) {
    QLineEdit::focusInEvent(event);
    if (m_lockSelection || m_selectStopChars.isEmpty()) return;
    const QString t = text();
    qsizetype stop = -1;
    for (qsizetype i = 0; i < t.size() && stop < 0; ++i)
        if (m_selectStopChars.contains(t[i])) stop = i;
    if (stop >= 1)
        setSelection(0, int(stop));
    else
        selectAll();
}

}  // namespace tavro
