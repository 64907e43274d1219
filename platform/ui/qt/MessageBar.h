#pragma once
// The message bar: a strip over a view with markup text, buttons and a
// close box. Closing hides it.
#include "ui/qt/MarkupLabel.h"

#include <QFrame>
#include <functional>

class QHBoxLayout;
class QPushButton;
class QToolButton;

namespace plat {

class MessageBar : public QFrame {
public:
    explicit MessageBar(QWidget *parent = nullptr);

    void setMarkup(const QString &markup) { label_->setMarkup(markup); }
    MarkupLabel *label() const { return label_; }
    // A button left of the close box; its id goes to onButton.
    QPushButton *addButton(int id, const QString &caption);
    void removeButtons();
    QToolButton *closeButton() const { return close_; }

    std::function<void(int id)> onButton;
    std::function<void()> onClosed;

private:
    QHBoxLayout *row_;
    MarkupLabel *label_;
    QToolButton *close_;
    std::vector<QPushButton *> buttons_;
};

}  // namespace plat
