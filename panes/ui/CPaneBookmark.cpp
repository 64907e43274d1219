#include "panes/ui/CPaneBookmark.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

#include "book/CPDFBook.h"
#include "book/DocEvents.h"
#include "commands/CommandIds.h"
#include "panes/BookmarkColors.h"
#include "panes/ui/ColorPickerButton.h"
#include "panes/ui/OwnerDrawnLists.h"
#include "shell/ShellFolders.h"
#include "shell/ShellStrings.h"
#include "ui/core/Profile.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"
#include "view/PageViewInfo.h"
#include "view/tags/CLayerBookmark.h"

namespace tavro {
namespace {

constexpr int kCmdAddTag = 1018;
constexpr int kCmdRemoveTags = 456;
constexpr int kCmdEditTitle = 33004;
constexpr int kTextTitle = 434, kTextPage = 435;
constexpr int kTextRemoveCaption = 436, kTextRemoveQuestion = 437;
constexpr int kTitleWidth = 200, kPageWidth = 100;
constexpr int kIconSide = 16;
constexpr char kProfileSection[] = "PaneBookmark";
constexpr char kProfileColor[] = "Color";

// Menu 319.
const PaneMenu kBookmarkMenu = {{kCmdShowBookmarks, 3191},
                                {kCmdHideBookmarks, 3192},
                                {kCmdExportBookmarks, 3193},
                                {kCmdImportBookmarks, 3194},
                                {kCmdEditTitle, 3195}};

QString Text(int id) { return QString::fromStdString(ShellString(id)); }

// The buttons' icons, drawn here: a plus and a cross.
QIcon DrawIcon(bool plus) {
    QPixmap pixmap(kIconSide, kIconSide);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(plus ? QColor(30, 130, 60) : QColor(190, 40, 40), 2.5, Qt::SolidLine, Qt::RoundCap));
    if (plus) {
        p.drawLine(QPointF(8, 3), QPointF(8, 13));
        p.drawLine(QPointF(3, 8), QPointF(13, 8));
    } else {
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
    }
    return QIcon(pixmap);
}

QToolButton *Button(QWidget *parent, const char *name, int text, bool plus) {
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(Text(text));
    button->setToolTip(Text(text));
    button->setIcon(DrawIcon(plus));
    button->setIconSize(QSize(kIconSide, kIconSide));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    return button;
}

std::string ProfileKey() { return plat::ProfileKeyPath(kProfileName, kProfileSection); }

}  // namespace

CPaneBookmark::CPaneBookmark(QWidget *parent)
    : CPaneBase(parent), list_(new CColoredBookmarkListCtrl(body())), add_(Button(body(), "add", kCmdAddTag, true)),
      remove_(Button(body(), "remove", kCmdRemoveTags, false)), picker_(new ColorPickerButton(body())) {
    // The colour choice outlives documents and runs.
    uint32_t color = CPageViewInfo::kDefaultColor;
    if (plat::Profile *profile = plat::services().profile)
        plat::ReadDword(*profile, ProfileKey(), kProfileColor, &color);
    SetCurrentTagColor(color & 0xFFFFFF);

    auto *row = new QHBoxLayout;
    row->addWidget(add_);
    row->addWidget(remove_);
    AddOptionButton(row, kBookmarkMenu);
    picker_->setObjectName(QStringLiteral("colorPicker"));
    row->addWidget(picker_);
    row->addStretch();
    column()->addLayout(row);
    connect(add_, &QToolButton::clicked, this, [this] { RunCommand(kCmdAddTag); });
    connect(remove_, &QToolButton::clicked, this, [this] { RunCommand(kCmdRemoveTags); });
    picker_->setColor(CurrentTagColor());
    picker_->setDefaultColor(NextBookmarkColor(CurrentTagColor()));
    picker_->colorChosen = [this](uint32_t chosen) { OnColorChosen(chosen); };

    list_->setObjectName(QStringLiteral("bookmarkList"));
    list_->setColumnWidth(0, kTitleWidth);
    list_->setColumnWidth(1, kPageWidth);
    list_->setColumnTitles({Text(kTextTitle), Text(kTextPage)});
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    list_->installEventFilter(this);
    column()->addWidget(list_);
    connect(list_, &QWidget::customContextMenuRequested, this,
            [this](QPoint at) { ShowContextMenu(kBookmarkMenu, list_->viewport()->mapToGlobal(at)); });
    connect(list_, &QAbstractItemView::clicked, this, [this] { OnRowClicked(); });
    connect(list_, &QAbstractItemView::doubleClicked, this, [this] { RunCommand(kCmdEditTitle); });
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateButtons(); });
    list_->titleEditEnded = [this](int at, const QString *text) { TitleEditEnded(at, text); };
    UpdateButtons();
}

CPaneBookmark::~CPaneBookmark() {
    list_->titleEditEnded = nullptr;
    core_.SetBook(nullptr);
    if (plat::Profile *profile = plat::services().profile)
        profile->write(ProfileKey(), kProfileColor, plat::ProfileValue::Dword(CurrentTagColor()));
}

void CPaneBookmark::SetBook(CPDFBook *book) {
    list_->cancelTitleEdit();
    book_ = book;
    core_.SetBook(book);
    Refill();
}

void CPaneBookmark::Refill() {
    list_->cancelTitleEdit();
    list_->rows()->clear();
    for (int i = 0; i < core_.RowCount(); ++i) {
        const CPageViewInfo *tag = core_.Row(i);
        list_->addTag(QString::fromStdU16String(tag->title), tag->page, tag->color);
    }
    UpdateButtons();
}

std::vector<int> CPaneBookmark::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex &index : list_->selectionModel()->selectedIndexes()) rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CPaneBookmark::UpdateButtons() {
    add_->setEnabled(core_.CanAdd());
    remove_->setEnabled(core_.CanRemove(SelectedRows().size()));
}

void CPaneBookmark::TakeColor(uint32_t color) {
    picker_->setColor(color);
    SetCurrentTagColor(color);
    picker_->setDefaultColor(NextBookmarkColor(color));
}

void CPaneBookmark::SelectRow(int row) {
    const QModelIndex index = list_->rows()->index(row, 0);
    if (!index.isValid()) return;
    list_->clearSelection();
    list_->scrollTo(index);
    list_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    if (const CPageViewInfo *tag = core_.Row(row)) TakeColor(tag->color);
}

void CPaneBookmark::OnAdd() {
    const int row = core_.Add(picker_->color());
    if (row < 0) return;
    Refill();
    SelectRow(row);
    list_->setFocus();
    list_->editTitle(row);
}

void CPaneBookmark::TitleEditEnded(int row, const QString *text) {
    const std::u16string title = text ? text->toStdU16String() : std::u16string();
    core_.EndTitleEdit(row, text ? &title : nullptr);
    if (const CPageViewInfo *tag = core_.Row(row); tag && list_->rows()->item(row))
        list_->rows()->item(row)->setText(QString::fromStdU16String(tag->title));
    UpdateButtons();
}

void CPaneBookmark::OnRemove() {
    const std::vector<int> rows = SelectedRows();
    plat::Prompt *prompt = plat::services().prompt;
    if (!core_.CanRemove(rows.size()) || !prompt) return;
    const plat::MessageBoxRequest request{ShellString(kTextRemoveQuestion), ShellString(kTextRemoveCaption),
                                          plat::Buttons::YesNo, plat::Icon::Information, 0};
    if (prompt->messageBox(request) != plat::Answer::Yes) return;
    core_.Remove(rows);
    Refill();
}

void CPaneBookmark::OnEditTitle() {
    const std::vector<int> rows = SelectedRows();
    if (rows.size() == 1) list_->editTitle(rows.front());
}

void CPaneBookmark::OnRowClicked() {
    const std::vector<int> rows = SelectedRows();
    const CPageViewInfo *tag = rows.empty() ? nullptr : core_.Row(rows.front());
    if (!tag) return;
    TakeColor(tag->color);
    core_.GoTo(rows.front());
    if (link_.focusView) link_.focusView();
}

void CPaneBookmark::OnColorChosen(uint32_t color) {
    SetCurrentTagColor(color);
    if (color == picker_->defaultColor()) picker_->setDefaultColor(NextBookmarkColor(color));
    const std::vector<int> rows = SelectedRows();
    if (!core_.Recolor(rows, color)) return;
    for (int row : rows)
        if (const CPageViewInfo *tag = core_.Row(row); tag && list_->rows()->item(row))
            list_->rows()->item(row)->setData(tag->color, kRoleTagColor);
}

intptr_t CPaneBookmark::OnDocEvent(uint32_t code, intptr_t lParam) {
    if (code != uint32_t(DOC_EVENT_BOOKMARK_CHANGED) || !book_) return 0;
    const int kind = int(lParam >> 16) & 0xFFFF, index = int(lParam & 0xFFFF);
    switch (kind) {
        case kTagChanged:
            if (index == kNoTagIndex || index >= list_->rows()->rowCount()) {
                Refill();
            } else if (const CPageViewInfo *tag = core_.Row(index)) {
                QStandardItem *item = list_->rows()->item(index);
                const QString title = QString::fromStdU16String(tag->title);
                if (item->text() != title) item->setText(title);
                item->setData(tag->color, kRoleTagColor);
            }
            break;
        case kTagSelected: SelectRow(index == kNoTagIndex ? core_.CurrentPageRow() : index); break;
        case kTagListChanged: Refill(); break;
        default: break;
    }
    UpdateButtons();
    return 1;
}

bool CPaneBookmark::CommandState(int id, bool *enabled, bool *checked) {
    switch (id) {
        case kCmdAddTag: *enabled = core_.CanAdd(); return true;
        case kCmdRemoveTags: *enabled = core_.CanRemove(SelectedRows().size()); return true;
        case kCmdEditTitle: *enabled = core_.Editable() && SelectedRows().size() == 1; return true;
        case kCmdShowBookmarks:
        case kCmdHideBookmarks:
        case kCmdExportBookmarks:
        case kCmdImportBookmarks: return link_.viewCommandState && link_.viewCommandState(id, enabled, checked);
        default: return false;
    }
}

bool CPaneBookmark::OnCommand(int id) {
    switch (id) {
        case kCmdAddTag: OnAdd(); return true;
        case kCmdRemoveTags: OnRemove(); return true;
        case kCmdEditTitle: OnEditTitle(); return true;
        default: return false;
    }
}

bool CPaneBookmark::ListKey(QKeyEvent *event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    const auto view = [this](int id) {
        if (link_.viewCommand) link_.viewCommand(id);
        return true;
    };
    switch (event->key()) {
        case Qt::Key_A:
            if (mods != Qt::ControlModifier) return false;
            list_->selectAll();
            return true;
        case Qt::Key_Z:
            if (mods == Qt::ControlModifier) return view(kCmdUndo);
            if (mods == (Qt::ControlModifier | Qt::ShiftModifier)) return view(kCmdRedo);
            return false;
        case Qt::Key_Y: return mods == Qt::ControlModifier && view(kCmdRedo);
        case Qt::Key_Delete:
            if (mods) return false;
            RunCommand(kCmdRemoveTags);
            return true;
        case Qt::Key_F6: RunCommand(kCmdToggleBookmark); return true;
        default: return false;
    }
}

bool CPaneBookmark::eventFilter(QObject *watched, QEvent *event) {
    if (watched == list_ && event->type() == QEvent::KeyPress && ListKey(static_cast<QKeyEvent *>(event))) return true;
    return CPaneBase::eventFilter(watched, event);
}

std::string CPaneBookmark::dumpRows() const {
    std::string out;
    for (int i = 0; i < list_->rows()->rowCount(); ++i) {
        const QStandardItem *item = list_->rows()->item(i);
        out += item->text().toStdString() + " {page " + std::to_string(item->data(kRolePage).toInt()) + "}";
        out += DumpMarks(list_->selectionModel()->isSelected(item->index()), false, false) + '\n';
    }
    return out;
}

}  // namespace tavro
