#include "editormodule/stamps/ui/CHeaderFooterDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "base/Utf16.h"
#include "book/CPDFBook.h"
#include "editormodule/stamps/HeaderFooterData.h"
#include "editormodule/stamps/StampHost.h"
#include "editormodule/stamps/StampStringIds.h"
#include "editormodule/stamps/ui/CWatermarkThumbView.h"
#include "gdiplus/GpBitmap.h"

namespace tavro::stamps {

namespace {

// The widest margin a spin takes, in points.
constexpr int kMaxMargin = 1000;
constexpr int kPreviewWidth = 260;
constexpr int kPreviewHeight = 340;

QSpinBox *MarginSpin(int id) {
    auto *spin = Named(new QSpinBox, id);
    spin->setRange(0, kMaxMargin);
    return spin;
}

}  // namespace

CHeaderFooterDlg::CHeaderFooterDlg(const std::u16string &path, QWidget *parent, HeaderFooterList *items, bool footer,
                                   CPDFBook *hostBook, StampTexts texts)
    : QDialog(parent), path_(path), hostItems_(items), footer_(footer), hostBook_(hostBook), texts_(std::move(texts)),
      edits_(items ? CopyHeaderFooterList(*items) : HeaderFooterList()) {
    setObjectName(QStringLiteral("4007"));
    BuildControls();
    OnInitDialog();
}

CHeaderFooterDlg::~CHeaderFooterDlg() = default;

void CHeaderFooterDlg::BuildControls() {
    setWindowTitle(texts_(kStrHeaderCaption));
    auto *grid = new QGridLayout(this);

    positionGroup_ = Named(new QGroupBox(texts_(kStrHeaderPosition)), 4025);
    auto *positions = new QHBoxLayout(positionGroup_);
    for (int column = 0; column < 3; ++column) {
        edits3_[column] = Named(new QLineEdit, 4022 + column);
        edits3_[column]->installEventFilter(this);
        positions->addWidget(edits3_[column]);
    }
    grid->addWidget(positionGroup_, 0, 0, 1, 2);

    auto *inserts = new QGridLayout;
    dates_ = Named(new QComboBox, 3069);
    numbers_ = Named(new QComboBox, 3070);
    auto *addDate = Named(new QPushButton(texts_(kStrAdd)), 4020);
    auto *addNumber = Named(new QPushButton(texts_(kStrAdd)), 4021);
    font_ = Named(new QComboBox, 3067);
    size_ = Named(new QComboBox, 3068);
    size_->setEditable(true);
    inserts->addWidget(new QLabel(texts_(kStrDate)), 0, 0);
    inserts->addWidget(dates_, 0, 1);
    inserts->addWidget(addDate, 0, 2);
    inserts->addWidget(new QLabel(texts_(kStrPageNumber)), 0, 3);
    inserts->addWidget(numbers_, 0, 4);
    inserts->addWidget(addNumber, 0, 5);
    inserts->addWidget(new QLabel(texts_(kStrFont)), 1, 0);
    inserts->addWidget(font_, 1, 1, 1, 2);
    inserts->addWidget(new QLabel(texts_(kStrSize)), 1, 3);
    inserts->addWidget(size_, 1, 4, 1, 2);
    grid->addLayout(inserts, 1, 0, 1, 2);

    auto *pages = new QGroupBox(texts_(kStrPages));
    auto *pageGrid = new QGridLayout(pages);
    subsets_[kEveryPage] = Named(new QRadioButton(texts_(kStrFullDocument)), 3064);
    subsets_[kPageRange] = Named(new QRadioButton(texts_(kStrSomePage)), 3065);
    subsets_[kOddPages] = Named(new QRadioButton(texts_(kStrOddSide)), 3080);
    subsets_[kEvenPages] = Named(new QRadioButton(texts_(kStrEvenSide)), 3081);
    first_ = Named(new QComboBox, 4003);
    last_ = Named(new QComboBox, 4004);
    pageGrid->addWidget(subsets_[kEveryPage], 0, 0, 1, 3);
    pageGrid->addWidget(subsets_[kPageRange], 1, 0);
    pageGrid->addWidget(first_, 1, 1);
    pageGrid->addWidget(new QLabel(texts_(kStrRangeTo)), 1, 2);
    pageGrid->addWidget(last_, 1, 3);
    pageGrid->addWidget(subsets_[kOddPages], 2, 0);
    pageGrid->addWidget(subsets_[kEvenPages], 2, 1, 1, 3);
    grid->addWidget(pages, 2, 0);

    auto *margins = new QGroupBox(texts_(kStrMargins));
    auto *marginGrid = new QGridLayout(margins);
    top_ = MarginSpin(3072), left_ = MarginSpin(4016), right_ = MarginSpin(4018), bottom_ = MarginSpin(3073);
    marginGrid->addWidget(new QLabel(texts_(kStrTop)), 0, 0);
    marginGrid->addWidget(top_, 0, 1);
    marginGrid->addWidget(new QLabel(texts_(kStrBottom)), 0, 2);
    marginGrid->addWidget(bottom_, 0, 3);
    marginGrid->addWidget(new QLabel(texts_(kStrLeft)), 1, 0);
    marginGrid->addWidget(left_, 1, 1);
    marginGrid->addWidget(new QLabel(texts_(kStrRight)), 1, 2);
    marginGrid->addWidget(right_, 1, 3);
    grid->addWidget(margins, 2, 1);

    auto *side = new QVBoxLayout;
    preview_ = new CWatermarkThumbView;
    preview_->SetRenderer([this] { return RenderImage(); });
    preview_->setFixedSize(kPreviewWidth, kPreviewHeight);
    side->addWidget(preview_);
    auto *pageRow = new QHBoxLayout;
    pageSpin_ = Named(new QSpinBox, 3034);
    zoom_ = Named(new QSlider(Qt::Horizontal), 3036);
    zoom_->setRange(1, kMaxThumbEnlargement);
    zoom_->setPageStep(1);
    pageRow->addWidget(new QLabel(texts_(kStrPreviewPage)));
    pageRow->addWidget(pageSpin_);
    pageRow->addWidget(new QLabel(texts_(kStrEnlargement)));
    pageRow->addWidget(zoom_);
    side->addLayout(pageRow);
    grid->addLayout(side, 0, 2, 4, 1);

    auto *buttons = new QHBoxLayout;
    auto *apply = Named(new QPushButton(texts_(kStrHeaderApply)), 4026);
    auto *cancel = Named(new QPushButton(texts_(kStrHeaderCancel)), 2);
    auto *erase = Named(new QPushButton(texts_(kStrDelete)), 4027);
    apply->setAutoDefault(false), cancel->setAutoDefault(false), erase->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(apply);
    buttons->addWidget(cancel);
    buttons->addWidget(erase);
    grid->addLayout(buttons, 3, 0, 1, 2);

    connect(apply, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(erase, &QPushButton::clicked, this, [this] {
        for (QLineEdit *edit : edits3_) edit->clear();
        ClearModeFormats(edits_, footer_);
        RefreshPreview();
    });
    connect(addDate, &QPushButton::clicked, this, &CHeaderFooterDlg::AddDate);
    connect(addNumber, &QPushButton::clicked, this, &CHeaderFooterDlg::AddPageNumber);
    connect(font_, &QComboBox::activated, this, [this](int index) {
        if (CHeaderFooterData *item = current()) {
            item->fontname = U(font_->itemText(index));
            item->postScriptName = font_->itemData(index).toByteArray().toStdString();
            RefreshPreview();
        }
    });
    connect(size_, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        CHeaderFooterData *item = current();
        if (!item || loading_) return;
        item->size = ReadTypedNumber(U(text), u' ');
        RefreshPreview();
    });
    for (int subset : {kEveryPage, kOddPages, kEvenPages, kPageRange})
        connect(subsets_[subset], &QRadioButton::clicked, this, [this, subset] { SetSubset(subset); });
    connect(first_, &QComboBox::activated, this, [this](int index) {
        if (CHeaderFooterData *item = current()) {
            item->start = index + 1;
            RefreshPreview();
        }
    });
    connect(last_, &QComboBox::activated, this, [this](int index) {
        CHeaderFooterData *item = current();
        if (!item) return;
        item->end = SnapLastPage(item->start, index + 1);
        if (item->end != index + 1) {
            last_->setCurrentIndex(item->end - 1);
            return;
        }
        RefreshPreview();
    });
    for (QSpinBox *spin : {top_, left_, right_, bottom_})
        connect(spin, &QSpinBox::valueChanged, this, [this] { StoreMargins(); });
    connect(pageSpin_, &QSpinBox::valueChanged, this, [this](int value) {
        page_ = ClampPage(value, pageCount_);
        RefreshPreview();
    });
    auto takeZoom = [this] {
        preview_->SetEnlargement(zoom_->value());
        RefreshPreview();
    };
    connect(zoom_, &QSlider::sliderReleased, this, takeZoom);
    connect(zoom_, &QSlider::actionTriggered, this, [this, takeZoom](int action) {
        // Keys and page clicks move without a release.
        if (action != QAbstractSlider::SliderMove) QTimer::singleShot(0, this, takeZoom);
    });
}

void CHeaderFooterDlg::OnInitDialog() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (footer_) {
        setWindowTitle(texts_(kStrFooterCaption));
        positionGroup_->setTitle(texts_(kStrFooterPosition));
    }
    std::string path = plat::Utf16ToUtf8(path_);
    if (path.empty() && hostBook_ && hostBook_->IsOpen()) {
        path = hostBook_->MakeTempFilePath(plat::Utf16ToUtf8(hostBook_->GetFilePath()), ".pdf");
        if (!path.empty() && hostBook_->SaveCopyAs(path) != 1) path.clear();
    }
    auto scratch = std::make_unique<CPDFBook>("");
    if (path.empty() || scratch->OpenFile(path) != 1) {
        QApplication::restoreOverrideCursor();
        return;
    }
    scratch_ = std::move(scratch);
    loading_ = true;
    pageCount_ = hostBook_ ? hostBook_->m_pageCount : scratch_->m_pageCount;
    page_ = ClampPage(hostBook_ && hostBook_->m_currentPage > 0 ? hostBook_->m_currentPage : 1, pageCount_);
    FillPageCombo(first_, pageCount_);
    FillPageCombo(last_, pageCount_);
    FillFontCombo(font_, SystemStampFontNames());
    FillSizeCombo(size_);
    zoom_->setValue(1);
    pageSpin_->setRange(1, std::max(pageCount_, 1));
    pageSpin_->setValue(page_);
    for (const char *pattern : kDatePatterns) dates_->addItem(QString::fromLatin1(pattern));
    for (const char *pattern : kPageNumberPatterns) numbers_->addItem(QString::fromUtf8(pattern));
    const std::array<std::u16string, 3> formats = ColumnFormats(edits_);
    for (int column = 0; column < 3; ++column) edits3_[column]->setText(Q(formats[column]));
    for (auto &item : edits_) {
        if (font_->count() == 0) break;
        int at = font_->findText(Q(item->fontname), Qt::MatchExactly);
        item->postScriptName = font_->itemData(at < 0 ? 0 : at).toByteArray().toStdString();
    }
    loading_ = false;
    QApplication::restoreOverrideCursor();
    edits3_[0]->setFocus();
    SelectPosition(PositionOfColumn(0, footer_));
}

CHeaderFooterData *CHeaderFooterDlg::current() {
    if (currentPosition_ < 0) return nullptr;
    return &ItemOfPosition(edits_, currentPosition_);
}

void CHeaderFooterDlg::SelectPosition(int position) {
    currentPosition_ = position;
    CHeaderFooterData &item = ItemOfPosition(edits_, position);
    loading_ = true;
    ShowNumber(size_, item.size);
    if (font_->count() > 0) item.postScriptName = SelectFont(font_, item.fontname);
    if (item.pageSubset >= kEveryPage && item.pageSubset <= kPageRange) subsets_[item.pageSubset]->setChecked(true);
    const bool range = item.pageSubset == kPageRange;
    first_->setEnabled(range);
    last_->setEnabled(range);
    first_->setCurrentIndex(range ? item.start - 1 : -1);
    last_->setCurrentIndex(range ? item.end - 1 : -1);
    const MarginUse use = MarginsUsed(position, footer_);
    top_->setValue(item.top), left_->setValue(item.left), right_->setValue(item.right), bottom_->setValue(item.bottom);
    top_->setEnabled(use.top), left_->setEnabled(use.left), right_->setEnabled(use.right);
    bottom_->setEnabled(use.bottom);
    pageSpin_->setValue(page_);
    loading_ = false;
    RefreshPreview();
}

void CHeaderFooterDlg::CommitEdit(int column) {
    CHeaderFooterData &item = ItemOfPosition(edits_, PositionOfColumn(column, footer_));
    const std::u16string text = U(edits3_[column]->text());
    if (item.format == text) return;
    item.format = text;
    RefreshPreview();
}

bool CHeaderFooterDlg::eventFilter(QObject *watched, QEvent *event) {
    for (int column = 0; column < 3; ++column) {
        if (watched != edits3_[column]) continue;
        if (event->type() == QEvent::FocusIn) SelectPosition(PositionOfColumn(column, footer_));
        if (event->type() == QEvent::FocusOut) CommitEdit(column);
    }
    return QDialog::eventFilter(watched, event);
}

void CHeaderFooterDlg::AddDate() {
    CHeaderFooterData *item = current();
    if (!item || dates_->currentIndex() < 0) return;
    const QDate today = QDate::currentDate();
    item->format = ExpandDatePattern(U(dates_->currentText()), today.year(), today.month(), today.day());
    edits3_[item->position % 3]->setText(Q(item->format));
    RefreshPreview();
}

void CHeaderFooterDlg::AddPageNumber() {
    CHeaderFooterData *item = current();
    if (!item || numbers_->currentIndex() < 0) return;
    item->format = PageNumberFormat(U(numbers_->currentText()));
    edits3_[item->position % 3]->setText(Q(item->format));
    RefreshPreview();
}

void CHeaderFooterDlg::SetSubset(int subset) {
    CHeaderFooterData *item = current();
    if (!item) return;
    item->pageSubset = subset;
    const bool range = subset == kPageRange;
    if (!range) {
        item->start = item->end = -1;
        first_->setCurrentIndex(-1);
        last_->setCurrentIndex(-1);
    }
    first_->setEnabled(range);
    last_->setEnabled(range);
    RefreshPreview();
}

void CHeaderFooterDlg::StoreMargins() {
    CHeaderFooterData *item = current();
    if (!item || loading_) return;
    item->top = top_->value(), item->left = left_->value(), item->right = right_->value();
    item->bottom = bottom_->value();
    RefreshPreview();
}

void CHeaderFooterDlg::RefreshPreview() {
    if (!scratch_ || loading_) return;
    preview_->RequestRender();
}

void CHeaderFooterDlg::accept() {
    // The edit that has the focus counts.
    for (int column = 0; column < 3; ++column)
        if (edits3_[column]->hasFocus()) CommitEdit(column);
    if (hostItems_) *hostItems_ = std::move(edits_);
    edits_.clear();
    QDialog::accept();
}

std::unique_ptr<plat::Bitmap> CHeaderFooterDlg::RenderImage() {
    return RenderHeaderFooterPreview(*scratch_, edits_, page_, preview_->RenderWidth(), preview_->RenderHeight(),
                                     footer_);
}

}  // namespace tavro::stamps
