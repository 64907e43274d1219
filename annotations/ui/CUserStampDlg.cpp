#include "annotations/ui/CUserStampDlg.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

#include "annotations/stamps/ImageConverter.h"
#include "annotations/ui/CUserStampPreview.h"
#include "annotations/ui/StampMessages.h"
#include "book/CPDFBook.h"
#include "gdiplus/GpImageCodec.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"

namespace tavro {
namespace {

constexpr char kStampBookName[] = "TAVRO_STAMP_SOURCE";
// The preview's size, and the room a page image leaves on each axis.
constexpr int kPreviewWidth = 260, kPreviewHeight = 260;
constexpr int kThumbnailInset = 40;

}  // namespace

CUserStampDlg::CUserStampDlg(QWidget *parent) : QDialog(parent), m_book(std::make_unique<CPDFBook>(kStampBookName)) {
    setWindowTitle(QStringLiteral("User Define Stamp"));
    m_preview = new CUserStampPreview(this);
    m_preview->setObjectName(QString::number(kPreview));
    m_preview->setFixedSize(kPreviewWidth, kPreviewHeight);
    m_prev = new QPushButton(QStringLiteral("\u25C0"), this);
    m_next = new QPushButton(QStringLiteral("\u25B6"), this);
    m_prev->setObjectName(QString::number(kPrevPage));
    m_next->setObjectName(QString::number(kNextPage));
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QString::number(kPageLabel));
    m_pageLabel->setAlignment(Qt::AlignCenter);
    m_fileName = new QLineEdit(this);
    m_fileName->setObjectName(QString::number(kFileName));
    m_fileName->setReadOnly(true);
    m_browse = new QPushButton(QStringLiteral("..."), this);
    m_browse->setObjectName(QString::number(kBrowse));
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(QString::number(kNameEdit));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);

    auto *group = new QGroupBox(QStringLiteral("Preview"), this);
    auto *around = new QGridLayout(group);
    around->addWidget(m_prev, 0, 0);
    around->addWidget(m_preview, 0, 1);
    around->addWidget(m_next, 0, 2);
    around->addWidget(m_pageLabel, 1, 1);
    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("File"), this), 0, 0);
    fields->addWidget(m_fileName, 0, 1);
    fields->addWidget(m_browse, 0, 2);
    fields->addWidget(new QLabel(QStringLiteral("Name"), this), 1, 0);
    fields->addWidget(m_nameEdit, 1, 1, 1, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(fields);
    layout->addWidget(buttons);

    connect(m_prev, &QPushButton::clicked, this, [this] { OnPrevPage(); });
    connect(m_next, &QPushButton::clicked, this, [this] { OnNextPage(); });
    connect(m_browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Reset();
}

CUserStampDlg::~CUserStampDlg() {
    if (m_book->IsOpen()) m_book->CloseDocument();
}

QPushButton *CUserStampDlg::button(int id) const {
    switch (id) {
        case kPrevPage: return m_prev;
        case kNextPage: return m_next;
        case kBrowse: return m_browse;
        case QDialogButtonBox::Ok: return m_ok;
        default: return nullptr;
    }
}

void CUserStampDlg::Reset() {
    if (m_book->IsOpen()) m_book->CloseDocument();
    m_page = 0;
    m_path.clear();
    m_source.clear();
    m_kind = kPdfPage;
    m_prev->setEnabled(false);
    m_next->setEnabled(false);
    m_ok->setEnabled(false);
    m_pageLabel->clear();
    m_fileName->clear();
    m_preview->SetImage(nullptr);
}

void CUserStampDlg::OnBrowse() {
    plat::Prompt *prompt = plat::services().prompt;
    if (!prompt) return;
    plat::FileDialogRequest request;
    request.mode = plat::FileDialogRequest::Mode::Open;
    request.filters = {
        {"All Tavro Reader Files(*.pdf;*.Tavro)", {"*.pdf", "*.Tavro"}},
        {"PDF Files(*.pdf)", {"*.pdf"}},
        {"Tavro Files(*.Tavro)", {"*.Tavro"}},
        {"Image Files(*.jpg,*.png,*.tif,*.bmp)", {"*.jpg", "*.jpeg", "*.png", "*.tif", "*.tiff", "*.bmp"}},
    };
    const std::optional<plat::FileDialogResult> chosen = prompt->fileDialog(request);
    if (!chosen || chosen->paths.empty()) return;
    OnFileChosen(chosen->paths.front());
    m_nameEdit->setFocus();
}

void CUserStampDlg::OnFileChosen(const std::string &path) {
    const QFileInfo info(QString::fromStdString(path));
    const QString extension = info.suffix().toUpper();
    if (extension != QLatin1String("PDF") && extension != QLatin1String("TAVRO")) {
        if (m_book->IsOpen()) m_book->CloseDocument();
        m_page = 1;
        m_path = m_source = path;
        m_kind = kImage;
        m_preview->SetMode(CUserStampPreview::kFittedImage);
        m_prev->setEnabled(false);
        m_next->setEnabled(false);
        m_ok->setEnabled(true);
        m_pageLabel->clear();
        m_fileName->setText(info.fileName());
        LoadImagePreview();
        return;
    }
    if (m_book->IsOpen()) m_book->CloseDocument();
    if (m_book->OpenFile(path) != 1) {
        Reset();
        return;
    }
    m_page = 1;
    m_path = path;
    m_source.clear();
    m_kind = kPdfPage;
    m_preview->SetMode(CUserStampPreview::kPageImage);
    m_prev->setEnabled(true);
    m_next->setEnabled(true);
    m_ok->setEnabled(true);
    m_fileName->setText(info.fileName());
    m_book->SetCurrentPage(1, false);
    ShowPage();
}

void CUserStampDlg::ShowPage() {
    if (m_kind != kPdfPage || !m_book->IsOpen()) return;
    m_book->SetCurrentPage(m_page, false);
    m_pageLabel->setText(QStringLiteral("%1 / %2").arg(m_page).arg(m_book->m_pageCount));
    std::unique_ptr<plat::Bitmap> image;
    m_book->RenderThumbnail(m_page, m_preview->width() - kThumbnailInset, m_preview->height() - kThumbnailInset, false,
                            false, true, &image);
    m_preview->SetImage(std::move(image));
}

void CUserStampDlg::LoadImagePreview() {
    plat::Status status = plat::Ok;
    m_preview->SetImage(plat::LoadImageFile(m_source, &status));
}

void CUserStampDlg::OnPrevPage() {
    const int count = m_book->IsOpen() ? m_book->m_pageCount : 0;
    if (m_kind != kPdfPage || count <= 1) return;
    m_page = m_page <= 1 ? count : m_page - 1;
    ShowPage();
}

void CUserStampDlg::OnNextPage() {
    const int count = m_book->IsOpen() ? m_book->m_pageCount : 0;
    if (m_kind != kPdfPage || count <= 1) return;
    m_page = m_page >= count ? 1 : m_page + 1;
    ShowPage();
}

void CUserStampDlg::accept() {
    m_name = m_nameEdit->text();
    if (m_name.isEmpty()) {
        ShowStampWarning(kStampNameMissingText, kStampNameMissingCaption);
        m_nameEdit->setFocus();
        return;
    }
    if (m_kind == kImage) {
        const std::string pdf = m_book->MakeTempFilePath(m_source, ".pdf");
        if (!RunImageConverter(m_source.c_str(), pdf.c_str())) {
            ShowStampWarning(kStampImageFailedText, kStampImageFailedCaption);
            m_nameEdit->setFocus();
            return;
        }
        m_path = pdf;
    }
    QDialog::accept();
}

}  // namespace tavro
