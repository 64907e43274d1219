#include "panes/ui/CPaneAttachment.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QMimeDatabase>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "annotations/model/FileTypeIcons.h"
#include "base/Utf16.h"
#include "book/CPDFBook.h"
#include "book/DocEvents.h"
#include "commands/CommandIds.h"
#include "gdiplus/GpBitmap.h"
#include "shell/ShellHelpers.h"
#include "shell/ShellStrings.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"
#include "view/ViewConstants.h"

namespace tavro {
namespace {

constexpr int kCmdOpenButton = 1177, kCmdSaveButton = 1178;
constexpr int kCmdOpenAttachment = 33215, kCmdSaveAttachment = 33216, kCmdDeleteAttachment = 33217;
constexpr int kTextColumns = 425;  // "Name|Page|Modified|Size"
constexpr int kTextOpen = 4191, kTextSave = 4192, kTextFilter = 4193;
constexpr int kIconSide = 16;
constexpr int kRowRole = Qt::UserRole + 1;
// The columns' shares of the pane's width, in percent.
constexpr int kColumnShares[] = {40, 15, 30, 15};

// Menu 551.
const PaneMenu kAttachmentMenu = {
    {kCmdOpenAttachment, 5511}, {kCmdSaveAttachment, 5512}, {kCmdAddAttachment, 5513}, {kCmdDeleteAttachment, 5514}};

QString Text(int id) { return QString::fromStdString(ShellString(id)); }

// The desktop's icon of a file name's type, from the icon theme.
std::unique_ptr<plat::Bitmap> ThemeFileTypeIcon(const std::string &fileName, int size) {
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(QString::fromStdString(fileName), QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull()) return nullptr;
    const QImage image = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) return nullptr;
    return plat::Bitmap::CreateFromScan0(image.width(), image.height(), int(image.bytesPerLine()),
                                         plat::PixelFormat32bppARGB, image.constBits());
}

QIcon IconOf(const std::u16string &name) {
    const std::unique_ptr<plat::Bitmap> bitmap = FileTypeIcon(plat::Utf16ToUtf8(name), kIconSide);
    if (!bitmap) return {};
    QImage image(bitmap->GetWidth(), bitmap->GetHeight(), QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            plat::ARGB c = 0;
            bitmap->GetPixel(x, y, &c);
            image.setPixel(x, y, c);
        }
    return QIcon(QPixmap::fromImage(image));
}

QToolButton *HiddenButton(QWidget *parent, const char *name, int text) {
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(Text(text));
    b->setEnabled(false);
    b->hide();
    return b;
}

}  // namespace

CPaneAttachment::CPaneAttachment(QWidget *parent)
    : CPaneBase(parent), list_(new QTreeWidget(body())), open_(HiddenButton(body(), "open", kTextOpen)),
      save_(HiddenButton(body(), "save", kTextSave)), core_(this) {
    if (!HasFileTypeIconProvider()) SetFileTypeIconProvider(ThemeFileTypeIcon);
    auto *row = new QHBoxLayout;
    AddOptionButton(row, kAttachmentMenu);
    row->addWidget(open_);
    row->addWidget(save_);
    row->addStretch();
    column()->addLayout(row);
    list_->setObjectName(QStringLiteral("attachments"));
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setAllColumnsShowFocus(true);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setIconSize(QSize(kIconSide, kIconSide));
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    list_->setHeaderLabels(Text(kTextColumns).split(QLatin1Char('|')));
    list_->installEventFilter(this);
    column()->addWidget(list_, 1);
    connect(open_, &QToolButton::clicked, this, [this] { RunCommand(kCmdOpenButton); });
    connect(save_, &QToolButton::clicked, this, [this] { RunCommand(kCmdSaveButton); });
    connect(list_, &QWidget::customContextMenuRequested, this,
            [this](QPoint at) { ShowContextMenu(kAttachmentMenu, list_->viewport()->mapToGlobal(at)); });
    connect(list_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { core_.RowClicked(item->data(0, kRowRole).toInt()); });
    connect(list_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item) { core_.OpenRow(item->data(0, kRowRole).toInt()); });
}

void CPaneAttachment::SetBook(CPDFBook *book) {
    book_ = book;
    core_.SetBook(book);
}

void CPaneAttachment::AddDroppedFiles(const std::vector<std::string> &paths) { core_.AddFiles(paths); }

void CPaneAttachment::showRows(const std::vector<AttachmentRow> &rows) {
    list_->clear();
    for (size_t i = 0; i < rows.size(); ++i) {
        const AttachmentRow &r = rows[i];
        auto *item = new QTreeWidgetItem(list_);
        item->setText(0, QString::fromStdU16String(r.name));
        item->setIcon(0, IconOf(r.name));
        item->setText(1, QString::fromStdString(r.page));
        item->setText(2, QString::fromStdString(r.modified));
        item->setText(3, QString::fromStdString(r.size));
        item->setData(0, kRowRole, int(i));
        item->setToolTip(0, item->text(0));
    }
    open_->setEnabled(!rows.empty());
    save_->setEnabled(!rows.empty());
}

void CPaneAttachment::selectRow(int row) {
    list_->clearSelection();
    QTreeWidgetItem *item = row >= 0 ? list_->topLevelItem(row) : nullptr;
    if (!item) return;
    list_->setCurrentItem(item);
    item->setSelected(true);
    list_->scrollToItem(item);
}

std::vector<int> CPaneAttachment::SelectedRows() const {
    std::vector<int> rows;
    for (QTreeWidgetItem *item : list_->selectedItems()) rows.push_back(item->data(0, kRowRole).toInt());
    return rows;
}

int CPaneAttachment::FirstSelectedRow() const {
    const std::vector<int> rows = SelectedRows();
    return rows.empty() ? -1 : rows.front();
}

void CPaneAttachment::AddFromDialog() {
    plat::Prompt *prompt = plat::services().prompt;
    if (!prompt || !AttachmentsChangeable(book_)) return;
    plat::FileDialogRequest request;
    request.mode = plat::FileDialogRequest::Mode::OpenMany;
    request.filters = FileFiltersFromText(ShellString(kTextFilter));
    if (const std::optional<plat::FileDialogResult> chosen = prompt->fileDialog(request)) core_.AddFiles(chosen->paths);
}

intptr_t CPaneAttachment::OnDocEvent(uint32_t code, intptr_t lParam) {
    if (code == uint32_t(DOC_EVENT_ANNOTS_CHANGED) && book_) {
        // An annotation's file comes and goes with it: listed again once
        // the change is done (a removal is announced before it happens).
        const int kind = int((lParam & kDocEventKindMask) >> 16);
        if (kind == kAnnotsAdded || kind == kAnnotsRemoved) QTimer::singleShot(0, this, [this] { core_.Refill(); });
        return 1;
    }
    if (code != uint32_t(DOC_EVENT_ATTACHMENTS_CHANGED)) return book_ ? 1 : 0;
    return core_.OnAttachmentsChanged(lParam);
}

bool CPaneAttachment::CommandState(int id, bool *enabled, bool *) {
    const bool selected = FirstSelectedRow() >= 0;
    switch (id) {
        case kCmdOpenButton:
        case kCmdSaveButton:
        case kCmdOpenAttachment:
        case kCmdSaveAttachment: *enabled = selected; return true;
        case kCmdAddAttachment: *enabled = AttachmentsChangeable(book_); return true;
        case kCmdDeleteAttachment: *enabled = selected && AttachmentsChangeable(book_); return true;
        default: return false;
    }
}

bool CPaneAttachment::OnCommand(int id) {
    switch (id) {
        case kCmdOpenButton:
        case kCmdOpenAttachment: return core_.OpenRow(FirstSelectedRow());
        case kCmdSaveButton:
        case kCmdSaveAttachment: return core_.SaveRow(FirstSelectedRow());
        case kCmdAddAttachment: AddFromDialog(); return true;
        case kCmdDeleteAttachment: return core_.DeleteRows(SelectedRows());
        default: return false;
    }
}

bool CPaneAttachment::eventFilter(QObject *watched, QEvent *event) {
    if (watched != list_ || event->type() != QEvent::KeyPress) return CPaneBase::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (key->key() == Qt::Key_Delete && mods == Qt::NoModifier) {
        if (!SelectedRows().empty() && book_ && book_->CanModify()) RunCommand(kCmdDeleteAttachment);
        return true;
    }
    const bool undo = key->key() == Qt::Key_Z && mods == Qt::ControlModifier;
    const bool redo = (key->key() == Qt::Key_Y && mods == Qt::ControlModifier) ||
                      (key->key() == Qt::Key_Z && mods == (Qt::ControlModifier | Qt::ShiftModifier));
    if (undo || redo) {
        if (link_.viewCommand) link_.viewCommand(undo ? kCmdUndo : kCmdRedo);
        return true;
    }
    return CPaneBase::eventFilter(watched, event);
}

void CPaneAttachment::resizeEvent(QResizeEvent *event) {
    CPaneBase::resizeEvent(event);
    // Shares of the list's own width, so that no scroll bar comes of them.
    const int width = list_->viewport()->width();
    for (int c = 0; c < 4; ++c) list_->setColumnWidth(c, width * kColumnShares[c] / 100);
}

std::string CPaneAttachment::dumpRows() const {
    std::string out;
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list_->topLevelItem(i);
        for (int c = 0; c < 4; ++c) out += (c ? "\t" : "") + item->text(c).toStdString();
        out += DumpMarks(item->isSelected(), false, false) + "\n";
    }
    return out;
}

}  // namespace tavro
