#include "shell/ui/CBackstagePageSample.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include "shell/SampleCatalog.h"
#include "shell/ui/ShellText.h"

namespace tavro {
namespace {

// Strings of the page.
constexpr int kTextOpen = 4351, kTextDownload = 4352, kTextDownloading = 4353, kTextAll = 4355, kTextTitle = 4356;
constexpr int kTextCancel = 4294;
// The grid's spacing beside a cell, and the title's line below it.
constexpr int kCellGap = 17;
constexpr int kTitleHeight = 24;
constexpr QSize kButtonSize(120, 36);
constexpr int kNameRole = Qt::UserRole + 1;
// The category column: its buttons' width and height, the icon side, and
// the scroll of one line.
constexpr int kCategoryWidth = 160, kCategoryHeight = 32, kCategoryIcon = 32, kCategoryLineStep = 10;
// The default look before the frame gives its own.
constexpr QRgb kDefaultAccent = 0xFF2B579A, kDefaultText = 0xFF5E5E5E;

// The page's pictures, drawn by tools/make-shell-art.py: the two category
// icons side by side, the Download and Open buttons and the small download
// icon.
const QImage &PageArt(int id) {
    static const QImage icons(QStringLiteral(":/shell/art/sample-4353.png"));
    static const QImage download(QStringLiteral(":/shell/art/sample-4355.png"));
    static const QImage open(QStringLiteral(":/shell/art/sample-4356.png"));
    static const QImage arrow(QStringLiteral(":/shell/art/sample-4357.png"));
    return id == 4353 ? icons : id == 4355 ? download : id == 4356 ? open : arrow;
}

// Icon i (0 "ALL", 1 a category) of the category strip.
QIcon CategoryIcon(int i) {
    const QImage &strip = PageArt(4353);
    return QIcon(QPixmap::fromImage(strip.copy(i * kCategoryIcon, 0, kCategoryIcon, kCategoryIcon)));
}

QFont Bold(const QFont &base, int pixels) {
    QFont f = base;
    f.setBold(true);
    f.setPixelSize(pixels);
    return f;
}

QRect ThumbRectIn(const QRect &cell) {
    return QRect(cell.x() + (cell.width() - kSampleCellSide) / 2, cell.y(), kSampleCellSide, kSampleCellSide);
}

QRect ButtonRectIn(const QRect &cell) {
    const QRect thumb = ThumbRectIn(cell);
    return QRect(thumb.center() - QPoint(kButtonSize.width() / 2, kButtonSize.height() / 2), kButtonSize);
}

class SampleDelegate : public QStyledItemDelegate {
public:
    explicit SampleDelegate(CCorvaleImageList *list) : QStyledItemDelegate(list), list_(list) {}
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override {
        return QSize(kSampleCellSide + kCellGap, kSampleCellSide + kTitleHeight);
    }
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        const QRect cell = option.rect;
        const QRect thumb = ThumbRectIn(cell);
        p->save();
        p->drawPixmap(thumb.topLeft(), index.data(Qt::DecorationRole).value<QPixmap>());
        const bool selected = option.state & QStyle::State_Selected;
        if (selected) {
            // The picture blended half with white, the button on it.
            p->fillRect(thumb, QColor(255, 255, 255, 128));
            const std::string name = index.data(kNameRole).toString().toStdString();
            const bool local = list_->isLocal && list_->isLocal(name);
            const QRect button = ButtonRectIn(cell);
            p->drawImage(button, PageArt(local ? 4356 : 4355));
            p->setPen(Qt::white);
            p->setFont(Bold(option.font, 16));
            const QString label = ShellText(local ? kTextOpen : kTextDownload);
            if (local) {
                p->drawText(button, Qt::AlignCenter | Qt::TextSingleLine, label);
            } else {
                // The small download icon 2 pixels before the label, the two
                // centred together.
                const QImage &icon = PageArt(4357);
                const int textWidth = p->fontMetrics().horizontalAdvance(label);
                const int total = icon.width() + 2 + textWidth;
                const int x0 = button.x() + (button.width() - total) / 2;
                p->drawImage(QPoint(x0, button.center().y() - icon.height() / 2), icon);
                p->drawText(QRect(x0 + icon.width() + 2, button.y(), textWidth + 1, button.height()),
                            Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, label);
            }
        }
        p->setPen(option.palette.color(QPalette::Text));
        p->setFont(Bold(option.font, 13));
        const QString title =
            p->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, cell.width());
        p->drawText(cell, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine, title);
        p->restore();
    }

private:
    CCorvaleImageList *list_;
};

}  // namespace

QImage SampleCellImage(const QImage &thumbnail) {
    QImage cell(kSampleCellSide, kSampleCellSide, QImage::Format_ARGB32_Premultiplied);
    cell.fill(Qt::white);
    QPainter p(&cell);
    if (!thumbnail.isNull() && thumbnail.width() > 0 && thumbnail.height() > 0) {
        const double f =
            std::min(double(kSampleCellSide) / thumbnail.width(), double(kSampleCellSide) / thumbnail.height());
        const int w = int(thumbnail.width() * f), h = int(thumbnail.height() * f);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect((kSampleCellSide - w) / 2, (kSampleCellSide - h) / 2, w, h), thumbnail);
    }
    p.setPen(QColor(0xDC, 0xDC, 0xDC));
    p.drawRect(0, 0, kSampleCellSide - 1, kSampleCellSide - 1);
    return cell;
}

CCorvaleImageList::CCorvaleImageList(QWidget *parent) : QListView(parent), model_(new QStandardItemModel(this)) {
    setObjectName(QStringLiteral("4719"));
    setViewMode(QListView::IconMode);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setSpacing(0);
    setGridSize(QSize(kSampleCellSide + kCellGap, kSampleCellSide + kTitleHeight + 8));
    setModel(model_);
    setItemDelegate(new SampleDelegate(this));
}

void CCorvaleImageList::ResetItems() {
    model_->clear();
    names_.clear();
    pressed_ = QPersistentModelIndex();
}

void CCorvaleImageList::AddItem(const std::string &name, const std::string &thumbPath, const std::string &title) {
    auto *item = new QStandardItem(QString::fromStdString(title));
    item->setData(QPixmap::fromImage(SampleCellImage(QImage(QString::fromStdString(thumbPath)))), Qt::DecorationRole);
    item->setData(QString::fromStdString(name), kNameRole);
    item->setEditable(false);
    model_->appendRow(item);
    names_.push_back(name);
}

QRect CCorvaleImageList::ButtonRect(const QModelIndex &index) const { return ButtonRectIn(visualRect(index)); }

void CCorvaleImageList::mousePressEvent(QMouseEvent *event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // Only a selected sample's button acts; a first click selects.
    pressed_ = index.isValid() && selectionModel()->isSelected(index) &&
                       ButtonRect(index).contains(event->position().toPoint())
                   ? QPersistentModelIndex(index)
                   : QPersistentModelIndex();
    QListView::mousePressEvent(event);
}

void CCorvaleImageList::mouseReleaseEvent(QMouseEvent *event) {
    QListView::mouseReleaseEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!pressed_.isValid() || index != QModelIndex(pressed_) ||
        !ButtonRect(index).contains(event->position().toPoint()))
        return;
    const std::string name = names_[size_t(index.row())];
    pressed_ = QPersistentModelIndex();
    clearSelection();
    if (onButton) onButton(name);
}

void CXTPProgressCtrlThemeCorvale::paintEvent(QPaintEvent *event) {
    const int span = maximum() - minimum();
    if (span <= 0) return QProgressBar::paintEvent(event);
    QPainter p(this);
    const QRect bar = rect().adjusted(1, 1, -1, -1);
    p.fillRect(rect(), Qt::white);
    p.setPen(QColor(188, 188, 188));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const bool vertical = orientation() == Qt::Vertical;
    const int length = vertical ? bar.height() : bar.width();
    const int chunk = vertical ? std::max(1, bar.width() * 2 / 3) : kChunk;
    // The track: one tile each chunk and gap while a whole tile fits.
    for (int at = 0; at + chunk <= length; at += chunk + kGap) {
        const QRect tile = vertical ? QRect(bar.x(), bar.bottom() + 1 - at - chunk, bar.width(), chunk)
                                    : QRect(bar.x() + at, bar.y(), chunk, bar.height());
        p.fillRect(tile, QColor(236, 236, 236));
    }
    const int filled = int(int64_t(length) * (value() - minimum()) / span);
    const int count = ChunkCount(filled, chunk);
    p.setClipRect(bar);
    for (int i = 0; i < count; ++i) {
        const int at = i * (chunk + kGap);
        const QRect piece = vertical ? QRect(bar.x(), bar.bottom() + 1 - at - chunk, bar.width(), chunk)
                                     : QRect(bar.x() + at, bar.y(), chunk, bar.height());
        p.fillRect(piece, QColor(43, 87, 154));
    }
}

CBackstagePageSample_Downloading::CBackstagePageSample_Downloading(const std::string &folder, const std::string &name,
                                                                   QWidget *parent)
    : QDialog(parent), folder_(folder), name_(name), bar_(new CXTPProgressCtrlThemeCorvale) {
    setObjectName(QStringLiteral("4354"));
    resize(410, 200);
    setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(ShellText(kTextDownloading));
    text->setObjectName(QStringLiteral("4721"));
    bar_->setObjectName(QStringLiteral("4720"));
    bar_->setRange(0, 100);
    bar_->setValue(0);
    auto *cancel = new QPushButton(ShellText(kTextCancel, "Cancel"));
    cancel->setObjectName(QStringLiteral("4722"));
    cancel->setFixedSize(114, 32);
    layout->addWidget(text);
    layout->addWidget(bar_);
    layout->addWidget(cancel, 0, Qt::AlignHCenter);
    // Cancel only asks the transfer to stop; the worker's report ends the dialog.
    connect(cancel, &QPushButton::clicked, this, [this] {
        continue_ = false;
        cancel_.Cancel();
    });
}

CBackstagePageSample_Downloading::~CBackstagePageSample_Downloading() {
    continue_ = false;
    cancel_.Cancel();
    if (worker_.joinable()) worker_.join();
}

int CBackstagePageSample_Downloading::exec() {
    worker_ = std::thread([this] {
        const bool ok = DownloadSample(
            folder_, name_,
            [this](int64_t done, int64_t expected) {
                // No size known: the bar runs without an end.
                const int position = expected > 0 ? int(double(done) / double(expected) * 100) : -1;
                QMetaObject::invokeMethod(
                    this,
                    [this, position] {
                        if (position < 0) {
                            bar_->setRange(0, 0);
                        } else if (position != bar_->value()) {
                            bar_->setRange(0, 100);
                            bar_->setValue(std::min(position, 100));
                        }
                    },
                    Qt::QueuedConnection);
                return continue_.load();
            },
            &cancel_);
        QMetaObject::invokeMethod(
            this, [this, ok] { Finish(ok); }, Qt::QueuedConnection);
    });
    return QDialog::exec();
}

void CBackstagePageSample_Downloading::Finish(bool ok) {
    if (worker_.joinable()) worker_.join();
    if (ok && continue_) {
        bar_->setRange(0, 100);
        bar_->setValue(100);
        accept();
    } else {
        reject();
    }
}

CBackstagePageSample_View::CBackstagePageSample_View(std::string folder, std::function<void(const std::string &)> open,
                                                     QWidget *parent)
    : QWidget(parent), folder_(std::move(folder)), open_(std::move(open)), group_(new QButtonGroup(this)),
      title_(new QLabel(ShellText(kTextTitle, "Sample"))), categoryArea_(new QScrollArea),
      grid_(new CCorvaleImageList) {
    setObjectName(QStringLiteral("samplePage"));
    auto *layout = new QHBoxLayout(this);
    auto *side = new QVBoxLayout;
    title_->setObjectName(QStringLiteral("4506"));
    side->addWidget(title_);
    // The buttons scroll (vertically only) when the page is too low for them.
    auto *column = new QWidget;
    auto *left = new QVBoxLayout(column);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    categoryArea_->setObjectName(QStringLiteral("4361"));
    categoryArea_->setFrameShape(QFrame::NoFrame);
    categoryArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    categoryArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    categoryArea_->verticalScrollBar()->setSingleStep(kCategoryLineStep);
    std::vector<std::string> texts = SampleCategoryButtons(folder_);
    texts.insert(texts.begin(), ShellText(kTextAll, "ALL").toStdString());
    for (size_t i = 0; i < texts.size(); ++i) {
        auto *b = new QToolButton;
        b->setObjectName(QString::number(i == 0 ? 4727 : 2000 + int(i) - 1));
        b->setText(QString::fromStdString(texts[i]));
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setFixedSize(kCategoryWidth, kCategoryHeight);
        b->setIcon(CategoryIcon(i == 0 ? 0 : 1));
        b->setIconSize(QSize(kCategoryIcon, kCategoryIcon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        group_->addButton(b);
        left->addWidget(b);
        buttons_.push_back(b);
        const std::string category = texts[i];
        connect(b, &QToolButton::clicked, this, [this, i, category] {
            if (i == 0)
                ShowAllSamples();
            else
                ShowCategory(category);
        });
    }
    group_->setExclusive(true);
    left->addStretch();
    categoryArea_->setWidget(column);
    categoryArea_->setWidgetResizable(true);
    categoryArea_->setFixedWidth(kCategoryWidth + categoryArea_->verticalScrollBar()->sizeHint().width());
    side->addWidget(categoryArea_, 1);
    layout->addLayout(side);
    auto *separator = new QFrame;
    separator->setObjectName(QStringLiteral("4717"));
    separator->setFrameShape(QFrame::VLine);
    layout->addWidget(separator);
    layout->addWidget(grid_, 1);
    grid_->isLocal = [this](const std::string &name) { return IsSampleLocal(folder_, name); };
    grid_->onButton = [this](const std::string &name) { OpenSample(name); };
    ShowAllSamples();
    buttons_[0]->setChecked(true);
    ApplyLook(QColor::fromRgb(kDefaultAccent), QColor::fromRgb(kDefaultText), palette().color(QPalette::Window));
}

void CBackstagePageSample_View::ApplyLook(const QColor &accent, const QColor &text, const QColor &background) {
    title_->setStyleSheet(QStringLiteral("color: %1; font-size: 20px;").arg(text.name()));
    for (QToolButton *b : buttons_)
        b->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; text-align: left; padding-left: 6px; }"
                                        "QToolButton:hover { background: %2; }"
                                        "QToolButton:checked { background: %3; color: white; }")
                             .arg(text.name(), accent.lighter(180).name(), accent.name()));
    QPalette page = palette();
    page.setColor(QPalette::Window, background);
    page.setColor(QPalette::WindowText, text);
    setPalette(page);
    categoryArea_->viewport()->setAutoFillBackground(false);
    categoryArea_->widget()->setAutoFillBackground(false);
    QPalette list = grid_->palette();
    list.setColor(QPalette::Highlight, accent);
    list.setColor(QPalette::Text, text);
    grid_->setPalette(list);
    grid_->viewport()->update();
}

void CBackstagePageSample_View::ShowAllSamples() {
    grid_->ResetItems();
    for (const SampleEntry &e : ListAllSamples(folder_)) grid_->AddItem(e.name, e.thumb, e.title);
}

void CBackstagePageSample_View::ShowCategory(const std::string &category) {
    grid_->ResetItems();
    for (const SampleEntry &e : ListCategorySamples(folder_, category)) grid_->AddItem(e.name, e.thumb, e.title);
}

void CBackstagePageSample_View::OpenSample(const std::string &name) {
    if (!IsSampleLocal(folder_, name)) {
        CBackstagePageSample_Downloading dialog(folder_, name, window());
        if (dialog.exec() != QDialog::Accepted || !IsSampleLocal(folder_, name)) return;
    }
    if (open_) open_(folder_ + "/" + name);
}

}  // namespace tavro
