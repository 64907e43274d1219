#include "editormodule/stamps/ui/CWatermarkDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <unistd.h>

#include "base/Utf16.h"
#include "book/CPDFBook.h"
#include "book/EngineStartup.h"
#include "editormodule/stamps/BookStamps.h"
#include "editormodule/stamps/HeaderFooterData.h"
#include "editormodule/stamps/StampHost.h"
#include "editormodule/stamps/StampStringIds.h"
#include "editormodule/stamps/ui/CWatermarkThumbView.h"
#include "gdiplus/GpBitmap.h"
#include "shell/ShellHelpers.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"

namespace tavro::stamps {

namespace {

constexpr int kPreviewWidth = 260;
constexpr int kPreviewHeight = 340;
// The farthest a watermark moves from its place, in points.
constexpr int kMaxMove = 5000;
// The rotation "Diagonal" writes.
constexpr int kDiagonalDegrees = 55;

QSpinBox *MoveSpin(int id) {
    auto *spin = Named(new QSpinBox, id);
    spin->setRange(-kMaxMove, kMaxMove);
    return spin;
}

}  // namespace

CWatermarkDlg::CWatermarkDlg(const std::u16string &path, int mode, QWidget *parent, StampTexts texts)
    : QDialog(parent), path_(path), mode_(mode), texts_(std::move(texts)) {
    setObjectName(QStringLiteral("3033"));
    BuildControls();
    // Moves over the dialog and over children that do not track the mouse.
    setMouseTracking(true);
}

CWatermarkDlg::~CWatermarkDlg() {
    scratch_.reset();
    if (madeWorkingPath_ && !workingPath_.empty()) ::unlink(workingPath_.c_str());
}

void CWatermarkDlg::BuildControls() {
    setWindowTitle(texts_(kStrWatermarkCaption));
    auto *grid = new QGridLayout(this);
    auto *settings = new QGridLayout;
    int row = 0;
    list_ = Named(new QComboBox, 3066);
    settings->addWidget(new QLabel(texts_(kStrWatermarkList)), row, 0);
    settings->addWidget(list_, row++, 1, 1, 3);
    textType_ = Named(new QRadioButton(texts_(kStrTextType)), 3062);
    imageType_ = Named(new QRadioButton(texts_(kStrImageType)), 3063);
    settings->addWidget(textType_, row++, 0, 1, 4);
    text_ = Named(new QPlainTextEdit, 3086);
    text_->setFixedHeight(60);
    text_->installEventFilter(this);
    settings->addWidget(text_, row++, 0, 1, 4);
    font_ = Named(new QComboBox, 3067);
    size_ = Named(new QComboBox, 3068);
    size_->setEditable(true);
    settings->addWidget(font_, row, 0, 1, 2);
    settings->addWidget(size_, row++, 2, 1, 2);
    align_ = Named(new QComboBox, 3069);
    for (int id : {kStrAlignLeft, kStrAlignCenter, kStrAlignRight}) align_->addItem(texts_(id));
    color_ = Named(new QPushButton(texts_(kStrColor)), 3031);
    settings->addWidget(new QLabel(texts_(kStrAlign)), row, 0);
    settings->addWidget(align_, row, 1);
    settings->addWidget(color_, row++, 2, 1, 2);
    settings->addWidget(imageType_, row++, 0, 1, 4);
    file_ = Named(new QLineEdit, 3078);
    browse_ = new QPushButton(QStringLiteral("..."));
    settings->addWidget(new QLabel(texts_(kStrFile)), row, 0);
    settings->addWidget(file_, row, 1, 1, 2);
    settings->addWidget(browse_, row++, 3);
    sourcePage_ = Named(new QSpinBox, 3070);
    settings->addWidget(new QLabel(texts_(kStrSourcePage)), row, 0);
    settings->addWidget(sourcePage_, row++, 1);
    zoom_ = Named(new QLineEdit, 3071);
    rotation_ = Named(new QLineEdit, 3072);
    opacity_ = Named(new QLineEdit, 3073);
    zoom_->installEventFilter(this);
    settings->addWidget(new QLabel(texts_(kStrZoom)), row, 0);
    settings->addWidget(zoom_, row, 1);
    settings->addWidget(new QLabel(texts_(kStrRotation)), row, 2);
    settings->addWidget(rotation_, row++, 3);
    settings->addWidget(new QLabel(texts_(kStrOpacity)), row, 0);
    settings->addWidget(opacity_, row, 1);
    diagonal_ = Named(new QCheckBox(texts_(kStrDiagonal)), 4015);
    settings->addWidget(diagonal_, row++, 2, 1, 2);
    vPos_ = Named(new QComboBox, 3075);
    hPos_ = Named(new QComboBox, 3077);
    for (int id : {kStrVPosUp, kStrVPosMiddle, kStrVPosBottom}) vPos_->addItem(texts_(id));
    for (int id : {kStrAlignLeft, kStrAlignCenter, kStrAlignRight}) hPos_->addItem(texts_(id));
    moveY_ = MoveSpin(3076), moveX_ = MoveSpin(3074);
    settings->addWidget(new QLabel(texts_(kStrVPos)), row, 0);
    settings->addWidget(vPos_, row, 1);
    settings->addWidget(new QLabel(texts_(kStrMove)), row, 2);
    settings->addWidget(moveY_, row++, 3);
    settings->addWidget(new QLabel(texts_(kStrHPos)), row, 0);
    settings->addWidget(hPos_, row, 1);
    settings->addWidget(new QLabel(texts_(kStrMove)), row, 2);
    settings->addWidget(moveX_, row++, 3);
    grid->addLayout(settings, 0, 0);

    auto *pages = new QGroupBox(texts_(kStrPages));
    auto *pageGrid = new QGridLayout(pages);
    const int scopeIds[] = {3064, 3065, 3080, 3081};
    const int scopeTexts[] = {kStrFullDocument, kStrSomePage, kStrOddSide, kStrEvenSide};
    for (int i = 0; i < 4; ++i) scopes_.push_back(Named(new QRadioButton(texts_(scopeTexts[i])), scopeIds[i]));
    first_ = Named(new QComboBox, 4003);
    last_ = Named(new QComboBox, 4004);
    pageGrid->addWidget(scopes_[kScopeFullDocument], 0, 0, 1, 4);
    pageGrid->addWidget(scopes_[kScopeSomePages], 1, 0);
    pageGrid->addWidget(first_, 1, 1);
    pageGrid->addWidget(new QLabel(texts_(kStrRangeTo)), 1, 2);
    pageGrid->addWidget(last_, 1, 3);
    pageGrid->addWidget(scopes_[kScopeOddSide], 2, 0);
    pageGrid->addWidget(scopes_[kScopeEvenSide], 2, 1, 1, 3);
    background_ = Named(new QCheckBox(texts_(kStrBackground)), 3084);
    printout_ = Named(new QCheckBox(texts_(kStrPrintout)), 3085);
    pageGrid->addWidget(background_, 3, 0, 1, 4);
    pageGrid->addWidget(printout_, 4, 0, 1, 4);
    grid->addWidget(pages, 1, 0);

    auto *side = new QVBoxLayout;
    preview_ = new CWatermarkThumbView;
    preview_->setFocusPolicy(Qt::ClickFocus);
    preview_->SetRenderer([this] { return RenderImage(); });
    preview_->setFixedSize(kPreviewWidth, kPreviewHeight);
    side->addWidget(preview_);
    auto *pageRow = new QHBoxLayout;
    pageSpin_ = Named(new QSpinBox, 3034);
    pageCountLabel_ = new QLabel;
    enlarge_ = Named(new QSlider(Qt::Horizontal), 3036);
    enlarge_->setRange(1, kMaxThumbEnlargement);
    enlarge_->setPageStep(1);
    pageRow->addWidget(pageSpin_);
    pageRow->addWidget(pageCountLabel_);
    pageRow->addWidget(enlarge_);
    side->addLayout(pageRow);
    side->addStretch();
    grid->addLayout(side, 0, 1, 2, 1);

    auto *buttons = new QHBoxLayout;
    auto *apply = Named(new QPushButton(texts_(kStrWatermarkApply)), 1);
    auto *cancel = Named(new QPushButton(texts_(kStrWatermarkCancel)), 2);
    apply->setDefault(true);
    cancel->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(apply);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 2, 0, 1, 2);

    connect(apply, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(list_, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= int(listed_.size())) return;
        chosen_ = index;
        record_->CopyFrom(*listed_[size_t(index)]);
        LoadRecord(*record_, false);
    });
    connect(textType_, &QRadioButton::clicked, this, [this] { SetSourceKind(kTextWatermark, true); });
    connect(imageType_, &QRadioButton::clicked, this, [this] { SetSourceKind(kFileWatermark, true); });
    connect(text_, &QPlainTextEdit::textChanged, this, [this] {
        if (loading_) return;
        // The text keeps the dialog's CR LF line breaks.
        record_->text = U(text_->toPlainText().replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
    });
    connect(font_, &QComboBox::activated, this, [this](int index) {
        record_->font = U(font_->itemText(index));
        record_->postScriptName = font_->itemData(index).toByteArray().toStdString();
        RefreshPreview();
    });
    connect(size_, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        if (loading_) return;
        record_->fontSize = ReadTypedNumber(U(text), u' ');
        RefreshPreview();
    });
    connect(align_, &QComboBox::activated, this, [this](int index) {
        record_->textAlign = index;
        RefreshPreview();
    });
    connect(color_, &QPushButton::clicked, this, [this] {
        plat::Prompt *prompt = plat::services().prompt;
        if (!prompt) return;
        if (std::optional<plat::ColorRef> chosen = prompt->chooseColor(record_->color)) {
            record_->color = *chosen;
            ShowColor();
            RefreshPreview();
        }
    });
    connect(file_, &QLineEdit::textChanged, this, &CWatermarkDlg::SetFile);
    connect(browse_, &QPushButton::clicked, this, [this] {
        plat::Prompt *prompt = plat::services().prompt;
        if (!prompt) return;
        plat::FileDialogRequest request;
        request.filters = FileFiltersFromText(texts_(kStrFileFilter).toStdString());
        if (auto result = prompt->fileDialog(request); result && !result->paths.empty())
            file_->setText(QString::fromStdString(result->paths[0]));
    });
    connect(sourcePage_, &QSpinBox::valueChanged, this, [this](int value) {
        if (loading_) return;
        record_->page = ClampPage(value, sourcePageCount_);
        RefreshPreview();
    });
    connect(zoom_, &QLineEdit::editingFinished, this, &CWatermarkDlg::TakeZoom);
    connect(rotation_, &QLineEdit::textEdited, this, &CWatermarkDlg::TakeRotation);
    connect(opacity_, &QLineEdit::textEdited, this, &CWatermarkDlg::TakeOpacity);
    connect(diagonal_, &QCheckBox::clicked, this, [this](bool on) {
        rotation_->setText(Q(DegreesText(on ? kDiagonalDegrees : 0)));
        TakeRotation();
    });
    connect(vPos_, &QComboBox::activated, this, [this](int index) {
        record_->vPos = VPosOfIndex(index);
        RefreshPreview();
    });
    connect(hPos_, &QComboBox::activated, this, [this](int index) {
        record_->hPos = index;
        RefreshPreview();
    });
    connect(moveX_, &QSpinBox::valueChanged, this, [this](int value) {
        if (loading_) return;
        record_->posX = value;
        RefreshPreview();
    });
    connect(moveY_, &QSpinBox::valueChanged, this, [this](int value) {
        if (loading_) return;
        record_->posY = value;
        RefreshPreview();
    });
    for (int i = 0; i < 4; ++i)
        connect(scopes_[size_t(i)], &QRadioButton::clicked, this, [this, i] { SetScope(WatermarkScopeChoice(i)); });
    connect(first_, &QComboBox::activated, this, [this](int index) {
        record_->scopeStartPage = index + 1;
        RefreshPreview();
    });
    connect(last_, &QComboBox::activated, this, [this](int index) {
        record_->scopeEndPage = SnapLastPage(record_->scopeStartPage, index + 1);
        if (record_->scopeEndPage != index + 1) {
            last_->setCurrentIndex(record_->scopeEndPage - 1);
            return;
        }
        RefreshPreview();
    });
    auto viewType = [this](int bit, QCheckBox *box) {
        record_->viewType = ToggleViewType(record_->viewType, bit, box->isChecked());
        background_->setChecked(record_->viewType & 1);
        printout_->setChecked(record_->viewType & 2);
    };
    connect(background_, &QCheckBox::clicked, this, [this, viewType] { viewType(0, background_); });
    connect(printout_, &QCheckBox::clicked, this, [this, viewType] { viewType(1, printout_); });
    connect(pageSpin_, &QSpinBox::valueChanged, this, [this](int value) {
        if (loading_) return;
        page_ = ClampPage(value, pageCount_);
        RefreshPreview();
    });
    auto takeEnlargement = [this] {
        preview_->SetEnlargement(enlarge_->value());
        RefreshPreview();
    };
    connect(enlarge_, &QSlider::sliderReleased, this, takeEnlargement);
    connect(enlarge_, &QSlider::actionTriggered, this, [this, takeEnlargement](int action) {
        if (action != QAbstractSlider::SliderMove) QTimer::singleShot(0, this, takeEnlargement);
    });
}

void CWatermarkDlg::Fail() {
    QApplication::restoreOverrideCursor();
    if (plat::Prompt *prompt = plat::services().prompt) {
        plat::MessageBoxRequest request;
        request.text = texts_(kStrCannotCreateWatermark).toStdString();
        request.caption = windowTitle().toStdString();
        request.icon = plat::Icon::Error;
        prompt->messageBox(request);
    }
}

bool CWatermarkDlg::OnInitDialog() {
    started_ = true;
    if (!book_) {
        ownBook_ = std::make_unique<CPDFBook>("WatermarkDlg");
        if (ownBook_->OpenFile(plat::Utf16ToUtf8(path_)) != 1) {
            ownBook_.reset();
            Fail();
            return false;
        }
        book_ = ownBook_.get();
    }
    if (!record_) {
        ownRecord_ = std::make_unique<CWatermarkData>();
        record_ = ownRecord_.get();
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (workingPath_.empty()) {
        workingPath_ = book_->MakeTempFilePath(plat::Utf16ToUtf8(book_->GetFilePath()), ".watermark.pdf");
        madeWorkingPath_ = true;
        if (book_->SaveCopyAs(workingPath_) != 1) {
            Fail();
            return false;
        }
    }
    scratch_ = std::make_unique<CPDFBook>("");
    if (scratch_->OpenFile(workingPath_) != 1) {
        scratch_.reset();
        Fail();
        return false;
    }
    if (mode_ != 1) {
        for (ListedWatermark &w : ListWatermarks(*scratch_)) {
            list_->addItem(Q(w.label));
            listed_.push_back(std::make_unique<CWatermarkData>(w.record));
            RemoveWatermark(*scratch_, w.form);
        }
    }
    if (mode_ == 2) {
        // A fresh name in the private temporary folder, ".pdf" at its end.
        char name[64];
        std::snprintf(name, sizeof name, "/watermarks-removed-%d-%p.pdf", int(::getpid()), static_cast<void *>(this));
        resultPath_ = GetAppTempFolder() + name;
        QApplication::restoreOverrideCursor();
        if (scratch_->SaveCopyAs(resultPath_) != 1) resultPath_.clear();
        return true;
    }
    loading_ = true;
    pageCount_ = book_->m_pageCount;
    FillPageCombo(first_, scratch_->m_pageCount);
    FillPageCombo(last_, scratch_->m_pageCount);
    page_ = ClampPage(book_->m_currentPage > 0 ? book_->m_currentPage : 1, pageCount_);
    pageSpin_->setRange(1, std::max(pageCount_, 1));
    pageCountLabel_->setText(texts_(kStrPageCount).replace(QStringLiteral("%d"), QString::number(pageCount_)));
    bool existing = false;
    if (mode_ == 0) {
        if (!listed_.empty()) {
            list_->setCurrentIndex(0);
            chosen_ = 0;
            record_->CopyFrom(*listed_[0]);
            existing = true;
        }
    } else {
        list_->setEnabled(false);
        record_->scopeStartPage = record_->scopeEndPage = page_;
    }
    FillFontCombo(font_, SystemStampFontNames());
    FillSizeCombo(size_);
    enlarge_->setValue(1);
    loading_ = false;
    QApplication::restoreOverrideCursor();
    // The first listed watermark shows as it is, so that Apply keeps it.
    LoadRecord(*record_, !existing);
    return true;
}

int CWatermarkDlg::exec() {
    if (!started_ && !OnInitDialog()) return QDialog::Rejected;
    if (mode_ == 2) {
        setResult(resultPath_.empty() ? QDialog::Rejected : QDialog::Accepted);
        return result();
    }
    return QDialog::exec();
}

void CWatermarkDlg::ShowColor() {
    const QColor c(RedOf(record_->color), GreenOf(record_->color), BlueOf(record_->color));
    color_->setStyleSheet(QStringLiteral("QPushButton { border: 3px solid %1; padding: 3px; }").arg(c.name()));
}

void CWatermarkDlg::LoadRecord(const CWatermarkData &shown, bool isNew) {
    loading_ = true;
    CWatermarkData &r = *record_;
    if (&shown != record_) r.CopyFrom(shown);
    std::string ps;
    if (isNew) {
        ps = SelectFont(font_, plat::Utf8ToUtf16(kDefaultStampFont));
        sourcePage_->setRange(1, 1);
        sourcePage_->setValue(1);
    } else {
        if (r.type == kFileWatermark) {
            file_->setText(Q(r.file));
            if (!QFileInfo::exists(Q(r.file))) {
                loading_ = false;
                EnableSettings(false);
                return;
            }
        } else {
            text_->setPlainText(Q(r.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        }
        ps = SelectFont(font_, r.font);
    }
    if (font_->currentIndex() >= 0) {
        r.font = U(font_->currentText());
        r.postScriptName = ps;
    }
    ShowColor();
    ShowNumber(size_, r.fontSize);
    align_->setCurrentIndex(std::max(0, std::min(r.textAlign, 2)));
    zoom_->setText(Q(PercentText(r.zoom)));
    rotation_->setText(Q(DegreesText(r.rotate)));
    opacity_->setText(Q(PercentText(r.alpha)));
    vPos_->setCurrentIndex(VPosOfIndex(std::max(0, std::min(r.vPos, 2))));
    hPos_->setCurrentIndex(std::max(0, std::min(r.hPos, 2)));
    moveX_->setValue(r.posX);
    moveY_->setValue(r.posY);
    background_->setChecked(r.viewType & 1);
    printout_->setChecked(r.viewType & 2);
    pageSpin_->setValue(page_);
    if (!isNew) {
        sourcePage_->setValue(r.page);
        sourcePage_->setEnabled(false);
    }
    EnableSettings(true);
    if (isNew) {
        textType_->setChecked(true);
        scopes_[kScopeFullDocument]->setChecked(true);
        first_->setEnabled(false);
        last_->setEnabled(false);
        r.scopeType = 0;
        loading_ = false;
        SetSourceKind(kTextWatermark, true);
    } else {
        textType_->setEnabled(false);
        imageType_->setEnabled(false);
        (r.type == kTextWatermark ? textType_ : imageType_)->setChecked(true);
        const bool some = r.scopeType == 1;
        scopes_[size_t(ScopeChoiceOf(r))]->setChecked(true);
        first_->setEnabled(some);
        last_->setEnabled(some);
        first_->setCurrentIndex(some ? r.scopeStartPage - 1 : -1);
        last_->setCurrentIndex(some ? r.scopeEndPage - 1 : -1);
        loading_ = false;
        SetSourceKind(r.type, false);
    }
    RefreshPreview();
}

void CWatermarkDlg::SetSourceKind(int type, bool isNew) {
    const bool text = type == kTextWatermark;
    for (QWidget *w : std::initializer_list<QWidget *>{text_, font_, color_, size_, align_}) w->setEnabled(text);
    file_->setEnabled(!text && isNew);
    browse_->setEnabled(!text && isNew);
    sourcePage_->setEnabled(!text && record_->fileType == kPdfFile && isNew);
    zoom_->setEnabled(!text);
    (text ? static_cast<QWidget *>(text_) : file_)->setFocus();
    record_->type = type;
    RefreshPreview();
}

void CWatermarkDlg::EnableSettings(bool on) {
    for (QWidget *w : std::initializer_list<QWidget *>{text_, font_, size_, align_, color_, file_, browse_, sourcePage_,
                                                       zoom_, rotation_, opacity_, vPos_, moveY_, hPos_, moveX_,
                                                       diagonal_, background_, printout_})
        w->setEnabled(on);
    for (QRadioButton *scope : scopes_) scope->setEnabled(on);
}

void CWatermarkDlg::SetFile(const QString &path) {
    if (loading_) return;
    record_->file = U(path);
    if (IsPdfSourcePath(record_->file)) {
        record_->fileType = kPdfFile;
        CPDFBook source("");
        sourcePageCount_ = source.OpenFile(path.toStdString()) == 1 ? std::max(source.m_pageCount, 1) : 1;
        sourcePage_->setRange(1, sourcePageCount_);
        sourcePage_->setEnabled(true);
    } else {
        record_->fileType = kImageFile;
        sourcePage_->setEnabled(false);
    }
    RefreshPreview();
}

void CWatermarkDlg::TakeRotation() {
    const int typed = ReadTypedNumber(U(rotation_->text()), u'\u00B0');
    record_->rotate = ClampRotation(typed);
    if (record_->rotate != typed) rotation_->setText(Q(DegreesText(record_->rotate)));
    RefreshPreview();
}

void CWatermarkDlg::TakeOpacity() {
    const int typed = ReadTypedNumber(U(opacity_->text()), u'%');
    record_->alpha = ClampOpacity(typed);
    if (record_->alpha != typed) opacity_->setText(Q(PercentText(record_->alpha)));
    RefreshPreview();
}

void CWatermarkDlg::TakeZoom() {
    record_->zoom = ClampZoom(ReadTypedNumber(U(zoom_->text()), u'%'));
    zoom_->setText(Q(PercentText(record_->zoom)));
    RefreshPreview();
}

void CWatermarkDlg::SetScope(WatermarkScopeChoice choice) {
    ApplyScopeChoice(*record_, choice);
    const bool some = choice == kScopeSomePages;
    first_->setEnabled(some);
    last_->setEnabled(some);
    RefreshPreview();
}

bool CWatermarkDlg::eventFilter(QObject *watched, QEvent *event) {
    if (watched == text_ && event->type() == QEvent::FocusOut) RefreshPreview();
    return QDialog::eventFilter(watched, event);
}

void CWatermarkDlg::keyPressEvent(QKeyEvent *event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QWidget *focus = focusWidget();
    // The text edit keeps its Enter; a button's Enter presses it.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && focus != text_ &&
        !qobject_cast<QPushButton *>(focus)) {
        preview_->setFocus();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CWatermarkDlg::mouseMoveEvent(QMouseEvent *event) {
    preview_->ClearHighlight();
    QDialog::mouseMoveEvent(event);
}

void CWatermarkDlg::RefreshPreview() {
    if (!scratch_ || loading_) return;
    preview_->RequestRender();
}

void CWatermarkDlg::accept() {
    plat::Prompt *prompt = plat::services().prompt;
    auto tell = [&](int id, QWidget *focus) {
        if (prompt) {
            plat::MessageBoxRequest request;
            request.text = texts_(id).replace(QStringLiteral("\\n"), QStringLiteral("\n")).toStdString();
            request.caption = windowTitle().toStdString();
            request.icon = plat::Icon::Information;
            prompt->messageBox(request);
        }
        focus->setFocus();
    };
    if (record_->type == kTextWatermark && record_->text.empty()) return tell(kStrNoWatermarkText, text_);
    if (record_->type == kFileWatermark && record_->file.empty()) return tell(kStrNoWatermarkFile, file_);
    if (!book_ || !book_->IsOpen() || !book_->CanModify()) return;
    QDialog::accept();
}

std::unique_ptr<plat::Bitmap> CWatermarkDlg::RenderImage() {
    return RenderWatermarkPreview(*record_, *scratch_, page_, preview_->RenderWidth(), preview_->RenderHeight(),
                                  &previewWatermark_);
}

}  // namespace tavro::stamps
