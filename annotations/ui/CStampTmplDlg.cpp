#include "annotations/ui/CStampTmplDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <unistd.h>

#include "annotations/ui/CStampModName.h"
#include "annotations/ui/CUserStampDlg.h"
#include "annotations/ui/CUserStampPreview.h"
#include "annotations/ui/StampMessages.h"
#include "book/CPDFBook.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"

namespace tavro {
namespace {

constexpr char kStoreBookName[] = "TAVRO_STAMP_STORE";
constexpr int kPreviewWidth = 240, kPreviewHeight = 240;
constexpr int kThumbnailInset = 40;

std::string StoreFolder(std::string folder) {
    if (!folder.empty()) return folder;
    const std::string index = GetUserStampPath(1);
    const size_t slash = index.rfind('/');
    return slash == std::string::npos ? std::string() : index.substr(0, slash);
}

QString ToQString(const std::u16string &text) { return QString::fromStdU16String(text); }

}  // namespace

CStampTmplDlg::CStampTmplDlg(QWidget *parent, std::string folder)
    : QDialog(parent), m_store(StoreFolder(std::move(folder))), m_book(std::make_unique<CPDFBook>(kStoreBookName)) {
    setWindowTitle(QStringLiteral("User Define Stamp Template"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QString::number(kList));
    m_preview = new CUserStampPreview(this);
    m_preview->setObjectName(QString::number(kPreview));
    m_preview->setFixedSize(kPreviewWidth, kPreviewHeight);
    m_file = new QLineEdit(this);
    m_file->setObjectName(QString::number(kFileEdit));
    m_file->setReadOnly(true);

    struct ButtonSpec {
        int id;
        const char *caption;
        void (CStampTmplDlg::*run)();
    };
    const ButtonSpec specs[5] = {
        {kAddStamp, "Add Stamp", &CStampTmplDlg::OnAddStamp},
        {kDeleteStamp, "Delete Stamp", &CStampTmplDlg::OnDeleteStamp},
        {kModifyName, "Modify Name", &CStampTmplDlg::OnModifyName},
        {kMoveTop, "Top", &CStampTmplDlg::OnMoveTop},
        {kMoveBottom, "Bottom", &CStampTmplDlg::OnMoveBottom},
    };
    auto *side = new QVBoxLayout;
    for (int i = 0; i < 5; ++i) {
        m_buttons[i] = new QPushButton(QString::fromLatin1(specs[i].caption), this);
        m_buttons[i]->setObjectName(QString::number(specs[i].id));
        side->addWidget(m_buttons[i]);
        connect(m_buttons[i], &QPushButton::clicked, this, [this, run = specs[i].run] { (this->*run)(); });
    }
    side->addStretch();

    auto *templates = new QGroupBox(QStringLiteral("Stamp Template"), this);
    auto *templateLayout = new QVBoxLayout(templates);
    templateLayout->addWidget(new QLabel(QString::fromUtf8(StampString(kStampTemplateTitle)), this));
    auto *row = new QHBoxLayout;
    row->addWidget(m_list, 1);
    row->addLayout(side);
    templateLayout->addLayout(row);
    auto *previewGroup = new QGroupBox(QStringLiteral("Preview"), this);
    auto *previewLayout = new QGridLayout(previewGroup);
    previewLayout->addWidget(m_preview, 0, 0, 1, 2);
    previewLayout->addWidget(new QLabel(QStringLiteral("File"), this), 1, 0);
    previewLayout->addWidget(m_file, 1, 1);
    auto *body = new QHBoxLayout;
    body->addWidget(templates, 1);
    body->addWidget(previewGroup);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addWidget(buttons);
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int) { OnSelChange(); });

    runCreation = [](CUserStampDlg &dialog) { return dialog.exec() == QDialog::Accepted; };
    runNameDialog = [](QDialog &dialog) { return dialog.exec() == QDialog::Accepted; };

    // A store that is there but does not read is said once and left alone.
    if (m_store.Load() == UserStampStore::State::Unreadable) ReportFailure();
    if (m_store.state() == UserStampStore::State::Open && OpenStorePdf()) LoadStampList();
    if (m_list->count() > 0) Select(0);
}

CStampTmplDlg::~CStampTmplDlg() {
    if (m_book->IsOpen()) m_book->CloseDocument();
}

QPushButton *CStampTmplDlg::button(int id) const {
    for (QPushButton *b : m_buttons)
        if (b && b->objectName().toInt() == id) return b;
    return nullptr;
}

bool CStampTmplDlg::OpenStorePdf() {
    if (m_book->IsOpen()) m_book->CloseDocument();
    return m_book->OpenFile(m_store.pdfPath()) == 1;
}

void CStampTmplDlg::ReportFailure() {
    if (m_store.lastError().empty()) return;
    constexpr unsigned kWarningOk = 0x30;  // MB_OK | MB_ICONWARNING
    if (plat::Prompt *prompt = plat::services().prompt)
        prompt->messageBox(m_store.lastError(), StampString(kStampImageFailedCaption), kWarningOk);
}

void CStampTmplDlg::LoadStampList() {
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    for (const StampRecord &r : m_store.records()) m_list->addItem(ToQString(r.name));
}

void CStampTmplDlg::Select(int row) {
    if (row >= m_list->count()) row = m_list->count() - 1;
    {
        const QSignalBlocker quiet(m_list);
        m_list->setCurrentRow(row);
    }
    OnSelChange();
}

void CStampTmplDlg::OnSelChange() {
    const int row = m_list->currentRow();
    const std::vector<StampRecord> &records = m_store.records();
    m_file->setText(row >= 0 && row < int(records.size()) ? ToQString(records[size_t(row)].file) : QString());
    ShowSelectedStamp();
}

void CStampTmplDlg::ShowSelectedStamp() {
    const int row = m_list->currentRow();
    const std::vector<StampRecord> &records = m_store.records();
    if (row < 0 || row >= int(records.size()) || !m_book->IsOpen()) return;
    const int page = QString::fromStdU16String(records[size_t(row)].page).toInt();
    m_book->SetCurrentPage(page, false);
    std::unique_ptr<plat::Bitmap> image;
    m_book->RenderThumbnail(page, m_preview->width() - kThumbnailInset, m_preview->height() - kThumbnailInset, false,
                            false, true, &image);
    m_preview->SetMode(CUserStampPreview::kPageImage);
    m_preview->SetImage(std::move(image));
}

void CStampTmplDlg::OnAddStamp() {
    CUserStampDlg dialog(this);
    if (!runCreation(dialog)) return;
    const std::u16string name = dialog.name().toStdU16String();
    // The store's PDF is rewritten: the book lets go of it first.
    if (m_book->IsOpen()) m_book->CloseDocument();
    const bool added = dialog.kind() == CUserStampDlg::kImage
                           ? m_store.AddFromImagePage(dialog.path(), dialog.sourcePath(), name)
                           : m_store.AddFromPdf(dialog.path(), dialog.page(), name);
    if (dialog.kind() == CUserStampDlg::kImage) unlink(dialog.path().c_str());
    if (!added) ReportFailure();
    if (m_store.state() == UserStampStore::State::Open) OpenStorePdf();
    LoadStampList();
    Select(m_list->count() - 1);
}

void CStampTmplDlg::OnDeleteStamp() {
    const int row = m_list->currentRow();
    if (row < 0) return;
    if (m_store.records().size() == 1 && m_book->IsOpen()) m_book->CloseDocument();
    if (!m_store.Delete(row)) {
        ReportFailure();
        return;
    }
    LoadStampList();
    if (m_list->count() == 0) {
        m_preview->SetImage(nullptr);
        m_file->clear();
        return;
    }
    // The entry that took the deleted one's place.
    Select(row);
}

void CStampTmplDlg::OnModifyName() {
    const int row = m_list->currentRow();
    if (row < 0 || row >= int(m_store.records().size())) return;
    QString name = ToQString(m_store.records()[size_t(row)].name);
    CStampModName dialog(&name, this);
    if (!runNameDialog(dialog)) return;
    if (!m_store.Rename(row, name.toStdU16String())) ReportFailure();
    LoadStampList();
    Select(row);
}

void CStampTmplDlg::OnMoveTop() {
    const int row = m_list->currentRow();
    if (row <= 0) return;
    if (!m_store.MoveTop(row)) ReportFailure();
    LoadStampList();
    Select(0);
}

void CStampTmplDlg::OnMoveBottom() {
    const int row = m_list->currentRow();
    if (row < 0 || row >= m_list->count() - 1) return;
    if (!m_store.MoveBottom(row)) ReportFailure();
    LoadStampList();
    Select(m_list->count() - 1);
}

}  // namespace tavro
