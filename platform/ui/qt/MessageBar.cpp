#include "ui/qt/MessageBar.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

namespace plat {
namespace {

const QColor kBarColor(255, 242, 157);
const QColor kBorderColor(214, 190, 80);

}  // namespace

MessageBar::MessageBar(QWidget *parent) : QFrame(parent) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBarColor);
    pal.setColor(QPalette::WindowText, kBorderColor);  // the frame's line
    pal.setColor(QPalette::Text, Qt::black);
    pal.setColor(QPalette::ButtonText, Qt::black);
    setPalette(pal);
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(6, 3, 3, 3);
    label_ = new MarkupLabel(this);
    row_->addWidget(label_, 1);
    close_ = new QToolButton(this);
    close_->setText(QString::fromUtf8("\u00d7"));
    close_->setAutoRaise(true);
    close_->setToolTip(tr("Close"));
    connect(close_, &QToolButton::clicked, this, [this] {
        hide();
        if (onClosed) onClosed();
    });
    row_->addWidget(close_);
}

QPushButton *MessageBar::addButton(int id, const QString &caption) {
    auto *b = new QPushButton(caption, this);
    connect(b, &QPushButton::clicked, this, [this, id] {
        if (onButton) onButton(id);
    });
    row_->insertWidget(row_->count() - 1, b);
    buttons_.push_back(b);
    return b;
}

void MessageBar::removeButtons() {
    for (QPushButton *b : buttons_) delete b;
    buttons_.clear();
}

}  // namespace plat
