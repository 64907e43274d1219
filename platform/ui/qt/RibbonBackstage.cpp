#include "ui/qt/RibbonBackstage.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QToolButton>

namespace plat {
namespace {

constexpr int kColumnWidth = 160;
const QColor kColumnColor(43, 87, 154);
// The column's buttons: white on the column, the chosen page's dark on
// white, and a hover that keeps the text (the back arrow too) readable.
const char kColumnStyle[] = "QToolButton { color: white; background: transparent; border: none; padding-left: 16px; }"
                            "QToolButton:hover { background: rgba(255, 255, 255, 48); }"
                            "QToolButton:checked { color: rgb(43, 87, 154); background: white; }";

}  // namespace

void RibbonBackstage::setBackText(const QString &text) { back_->setToolTip(text); }

RibbonBackstage::RibbonBackstage(QWidget *window) : QWidget(window) {
    setAutoFillBackground(true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *column = new QWidget(this);
    column->setFixedWidth(kColumnWidth);
    column->setAutoFillBackground(true);
    QPalette pal = column->palette();
    pal.setColor(QPalette::Window, kColumnColor);
    pal.setColor(QPalette::ButtonText, Qt::white);
    column->setPalette(pal);
    column->setStyleSheet(QString::fromLatin1(kColumnStyle));
    column_ = new QVBoxLayout(column);
    column_->setContentsMargins(0, 8, 0, 8);
    column_->setSpacing(0);
    column_->addStretch();
    row->addWidget(column);
    pages_ = new QStackedWidget(this);
    row->addWidget(pages_, 1);
    back_ = addButton(QString::fromUtf8("\u2190"));
    back_->setToolTip(tr("Back"));
    connect(back_, &QToolButton::clicked, this, [this] { close(); });
    window->installEventFilter(this);
    // It takes the focus when it opens, so that Escape reaches it.
    setFocusPolicy(Qt::StrongFocus);
    hide();
}

QToolButton *RibbonBackstage::addButton(const QString &caption) {
    auto *b = new QToolButton(column_->parentWidget());
    b->setText(caption);
    b->setAutoRaise(true);
    b->setCheckable(false);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setMinimumHeight(32);
    column_->insertWidget(column_->count() - 1, b);
    buttons_.push_back(b);
    return b;
}

void RibbonBackstage::addPage(const QString &caption, QWidget *page) {
    const int index = pages_->addWidget(page);
    QToolButton *b = addButton(caption);
    b->setCheckable(true);
    pageButtons_.push_back(b);
    connect(b, &QToolButton::clicked, this, [this, index] { showPage(index); });
}

void RibbonBackstage::addPage(const QString &caption, std::function<QWidget *()> make) {
    addPage(caption, new QWidget);
    makers_[pages_->count() - 1] = std::move(make);
}

void RibbonBackstage::addCommand(int id, const QString &caption) {
    QToolButton *b = addButton(caption);
    connect(b, &QToolButton::clicked, this, [this, id] {
        close();
        if (onCommand) onCommand(id);
    });
}

void RibbonBackstage::clear() {
    close();
    while (pages_->count() > 0) {
        QWidget *page = pages_->widget(0);
        pages_->removeWidget(page);
        delete page;
    }
    for (size_t i = 1; i < buttons_.size(); ++i) delete buttons_[i];
    buttons_.resize(1);
    pageButtons_.clear();
    makers_.clear();
}

int RibbonBackstage::pageCount() const { return pages_->count(); }
int RibbonBackstage::currentPage() const { return pages_->currentIndex(); }

void RibbonBackstage::showPage(int index) {
    if (index < 0 || index >= pages_->count()) return;
    if (auto maker = makers_.find(index); maker != makers_.end()) {
        const std::function<QWidget *()> make = std::move(maker->second);
        makers_.erase(maker);
        QWidget *placeholder = pages_->widget(index);
        pages_->insertWidget(index, make());
        pages_->removeWidget(placeholder);
        delete placeholder;
    }
    pages_->setCurrentIndex(index);
    for (size_t i = 0; i < pageButtons_.size(); ++i) pageButtons_[i]->setChecked(int(i) == index);
}

void RibbonBackstage::open() {
    setGeometry(parentWidget()->rect());
    showPage(0);
    show();
    raise();
    setFocus();
}

void RibbonBackstage::close() { hide(); }

bool RibbonBackstage::eventFilter(QObject *watched, QEvent *e) {
    if (watched == parentWidget() && e->type() == QEvent::Resize && isVisible()) setGeometry(parentWidget()->rect());
    return false;
}

bool RibbonBackstage::event(QEvent *e) {
    // Escape is the backstage's own while it is open, before any shortcut
    // of the window.
    if (e->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape) {
        e->accept();
        return true;
    }
    return QWidget::event(e);
}

void RibbonBackstage::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(e);
}

void RibbonBackstage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), palette().base());
}

}  // namespace plat
