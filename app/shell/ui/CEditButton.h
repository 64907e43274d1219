#pragma once
// A line edit that reports Enter as a command (33085 "Go To Page" by
// default) to a target, handles the clipboard keys itself and, on focus,
// selects its text up to the first stop character.
#include <QLineEdit>
#include <QPointer>
#include <functional>

namespace tavro {

class CEditButton : public QLineEdit {
public:
    // What Enter posts: the command id and the edit. Without a target the
    // parent frame is told the edit's own id.
    using CommandSink = std::function<void(int command, CEditButton *edit)>;

    CEditButton(CommandSink target, QWidget *parent = nullptr);

    int m_commandId = 33085;
    bool m_lockSelection = false;
    QString m_selectStopChars;
    // The edit's control id, reported when there is no target.
    int controlId = 0;
    // The parent frame's sink for Enter without a target.
    CommandSink parentFrame;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    CommandSink target_;
};

}  // namespace tavro
