#include "print/ui/CMyPrintDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <cmath>

#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "print/ui/CPrintPreviewCtrl.h"
#include "shell/ShellStrings.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"
#include "ui/print/PdfPrintJob.h"

namespace {

constexpr double kPointsPerInch = 72;
// Without a limit of the queue's own, copies go up to this many.
constexpr int kMaxCopies = 999;
constexpr int kPreviewWidth = 300, kPreviewHeight = 360;
constexpr unsigned kOkButton = 0x30;  // OK with the warning icon

QString Text(int id, const char *fallback) { return QString::fromStdString(tavro::ShellString(id, fallback)); }

template <class W>
W *Named(W *w, int id) {
    w->setObjectName(QString::number(id));
    return w;
}

int Pixels(double points, int dpi) { return int(std::lround(points * dpi / kPointsPerInch)); }

}  // namespace

CMyPrintDialog::CMyPrintDialog(CPDFBook *book, const std::vector<plat::PrinterInfo> &printers,
                               const tavro::PrintPolicy &policy, QWidget *parent)
    : QDialog(parent), m_book(book), m_printers(printers), m_policy(policy) {
    setWindowTitle(Text(392, "Print"));
    if (m_printers.empty()) {
        plat::PrinterInfo pdf;
        pdf.name = kPdfFileEntry;
        pdf.description = tavro::ShellString(kPdfFileString, kPdfFileEntry);
        pdf.paper = plat::DefaultPdfPaper();
        pdf.isDefault = true;
        m_printers.push_back(pdf);
        m_pdfEntry = true;
    }
    if (m_book) m_currentPage = m_previewPage = std::clamp(m_book->m_currentPage, 1, std::max(1, PageCount()));
    m_pageRanges = {{1, std::max(1, PageCount())}};
    BuildControls();
    int chosen = 0;
    for (size_t i = 0; i < m_printers.size(); ++i)
        if (m_printers[i].isDefault) chosen = int(i);
    m_printer->setCurrentIndex(chosen);
    OnPrinterChanged(chosen);
}

CMyPrintDialog::~CMyPrintDialog() = default;

int CMyPrintDialog::PageCount() const { return m_book ? m_book->m_pageCount : 0; }

void CMyPrintDialog::BuildControls() {
    auto *grid = new QGridLayout(this);
    auto *printerBox = new QGroupBox(Text(1026, "Printer"), this);
    auto *pg = new QGridLayout(printerBox);
    m_printer = Named(new QComboBox(printerBox), 1139);
    // The queues by their names; our own file entry in the user's language.
    for (const plat::PrinterInfo &p : m_printers)
        m_printer->addItem(QString::fromStdString(m_pdfEntry ? p.description : p.name));
    m_properties = Named(new QPushButton(Text(1025, "Properties(&P)..."), printerBox), 1025);
    m_status = Named(new QLabel(printerBox), 1099);
    m_type = Named(new QLabel(printerBox), 1098);
    m_location = Named(new QLabel(printerBox), 1101);
    m_comment = Named(new QLabel(printerBox), 1100);
    m_toFile = Named(new QCheckBox(Text(1040, "Print to File(&L)"), printerBox), 1040);
    m_duplex = Named(new QCheckBox(Text(1030, "Duplex Printing(&D)"), printerBox), 1030);
    m_markups = Named(new QCheckBox(Text(1044, "Print Markups(&M)"), printerBox), 1044);
    pg->addWidget(new QLabel(Text(1093, "Name:"), printerBox), 0, 0);
    pg->addWidget(m_printer, 0, 1);
    pg->addWidget(m_properties, 0, 2);
    constexpr int kFirstCaption = 13830;
    const char *captions[] = {"Status:", "Type:", "Where:", "Comment:"};
    QLabel *values[] = {m_status, m_type, m_location, m_comment};
    for (int i = 0; i < 4; ++i) {
        pg->addWidget(new QLabel(Text(kFirstCaption + i, captions[i]), printerBox), i + 1, 0);
        pg->addWidget(values[i], i + 1, 1, 1, 2);
    }
    pg->addWidget(m_toFile, 5, 0, 1, 2);
    pg->addWidget(m_duplex, 6, 0, 1, 2);
    pg->addWidget(m_markups, 7, 0, 1, 2);
    grid->addWidget(printerBox, 0, 0);

    auto *rangeBox = new QGroupBox(Text(1072, "Print range"), this);
    auto *rg = new QGridLayout(rangeBox);
    m_all = Named(new QRadioButton(Text(1056, "All(&A)"), rangeBox), 1056);
    m_current = Named(new QRadioButton(Text(1057, "Current Page(&S)"), rangeBox), 1057);
    m_select = Named(new QRadioButton(Text(1058, "Select Pages(&G)"), rangeBox), 1058);
    m_ranges = Named(new QLineEdit(rangeBox), 1042);
    m_ranges->setPlaceholderText(
        Text(1079, "Enter Page number or page ranges separted with a comma(,). Ex) 1, 3, 5-7. 9-11"));
    m_pageCount = Named(new QLabel(QString::asprintf("(1 - %d)", PageCount()), rangeBox), 1047);
    rg->addWidget(m_all, 0, 0);
    rg->addWidget(m_current, 1, 0);
    rg->addWidget(m_select, 2, 0);
    rg->addWidget(m_ranges, 2, 1);
    rg->addWidget(m_pageCount, 3, 1);
    grid->addWidget(rangeBox, 1, 0);

    auto *copyBox = new QGroupBox(Text(1073, "Copies"), this);
    auto *cg = new QGridLayout(copyBox);
    m_copiesBox = Named(new QSpinBox(copyBox), 1154);
    m_copiesBox->setRange(1, kMaxCopies);
    m_collate = Named(new QCheckBox(Text(1041, "Collate(&O)"), copyBox), 1041);
    m_fit = Named(new QCheckBox(Text(1080, "Fit to Page Margin(&Z)"), copyBox), 1080);
    m_rotate = Named(new QCheckBox(Text(1081, "Auto Rotate and Center(&R)"), copyBox), 1081);
    m_asImage = Named(new QCheckBox(Text(1045, "Print as Images(&I)"), copyBox), 1045);
    auto *postScript = Named(new QCheckBox(QStringLiteral("PostScript Direct Printing"), copyBox), 1046);
    postScript->setVisible(false);
    postScript->setEnabled(false);
    cg->addWidget(new QLabel(Text(1074, "Number of copies:"), copyBox), 0, 0);
    cg->addWidget(m_copiesBox, 0, 1);
    cg->addWidget(m_collate, 1, 0, 1, 2);
    cg->addWidget(m_fit, 2, 0, 1, 2);
    cg->addWidget(m_rotate, 3, 0, 1, 2);
    cg->addWidget(m_asImage, 4, 0, 1, 2);
    grid->addWidget(copyBox, 2, 0);

    auto *previewBox = new QGroupBox(Text(1038, "Preview"), this);
    auto *vg = new QVBoxLayout(previewBox);
    m_preview = Named(new CPrintPreviewCtrl(previewBox), 1039);
    m_preview->setFixedSize(kPreviewWidth, kPreviewHeight);
    m_preview->SetBook(m_book);
    m_slider = Named(new QSlider(Qt::Horizontal, previewBox), 1134);
    m_paperLine = Named(new QLabel(previewBox), 1032);
    m_documentLine = Named(new QLabel(previewBox), 1035);
    m_counter = Named(new QLabel(previewBox), 1037);
    vg->addWidget(m_preview);
    vg->addWidget(m_slider);
    vg->addWidget(m_counter);
    vg->addWidget(m_paperLine);
    vg->addWidget(m_documentLine);
    grid->addWidget(previewBox, 0, 1, 3, 1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    grid->addWidget(buttons, 3, 0, 1, 2);
    if (!m_policy.infoMessage.empty()) {
        auto *info = new QLabel(QString::fromStdString(m_policy.infoMessage), this);
        info->setObjectName(QStringLiteral("infoLabel"));
        info->setAlignment(Qt::AlignCenter);
        grid->addWidget(info, 4, 0, 1, 2);
    }

    // The presets and what the policy allows.
    m_fit->setChecked(m_policy.autoFitApply);
    m_fit->setEnabled(m_policy.autoFitEnabled);
    m_fit->setVisible(m_policy.autoFitEnabled >= 1);
    m_rotate->setChecked(m_policy.autoRotateApply);
    m_rotate->setEnabled(m_policy.autoRotateEnabled);
    m_asImage->setChecked(m_policy.asImageApply);
    m_asImage->setEnabled(m_policy.asImageEnabled);
    m_asImage->setVisible(m_policy.asImageEnabled >= 1);
    m_duplex->setVisible(m_policy.duplexEnabled);
    m_duplex->setEnabled(m_policy.duplexEnabled);
    m_markups->setChecked(m_policy.printMarkups);
    for (QWidget *w : {static_cast<QWidget *>(m_all), static_cast<QWidget *>(m_current),
                       static_cast<QWidget *>(m_select), static_cast<QWidget *>(m_ranges)})
        w->setEnabled(m_policy.rangeEnabled);
    m_all->setChecked(true);

    connect(buttons, &QDialogButtonBox::accepted, this, &CMyPrintDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CMyPrintDialog::reject);
    connect(m_printer, &QComboBox::currentIndexChanged, this, [this](int i) { OnPrinterChanged(i); });
    connect(m_properties, &QPushButton::clicked, this, [this] {
        const plat::PrinterInfo &p = m_printers[size_t(std::max(0, m_printer->currentIndex()))];
        QPrinter printer(QPrinterInfo::printerInfo(QString::fromStdString(p.name)));
        printer.setPageOrientation(m_landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        QPageSetupDialog setup(&printer, this);
        if (setup.exec() == QDialog::Accepted) {
            m_landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
            const QSizeF size = printer.pageLayout().pageSize().size(QPageSize::Point);
            if (!size.isEmpty())
                m_printers[size_t(m_printer->currentIndex())].paper.widthPt = size.width(),
                m_printers[size_t(m_printer->currentIndex())].paper.heightPt = size.height();
        }
        UpdatePrinterCaps();
    });
    connect(m_all, &QRadioButton::clicked, this, [this] { OnRangeRadio(0); });
    connect(m_current, &QRadioButton::clicked, this, [this] { OnRangeRadio(1); });
    connect(m_select, &QRadioButton::clicked, this, [this] { OnRangeRadio(2); });
    connect(m_ranges, &QLineEdit::textEdited, this, [this] { OnRangeEdited(); });
    connect(m_ranges, &QLineEdit::editingFinished, this, [this] {
        if (m_select->isChecked() && !ParsePageRanges()) m_ranges->setText(QString::fromStdString(m_rangeText));
    });
    for (QCheckBox *box : {m_fit, m_rotate, m_markups})
        connect(box, &QCheckBox::toggled, this, [this] {
            RenderPreview();
            UpdateInfoTexts();
        });
    connect(m_slider, &QSlider::valueChanged, this, [this](int v) { OnSliderMoved(v); });
    connect(m_copiesBox, &QSpinBox::valueChanged, this, [this](int v) { m_collate->setEnabled(v >= 2); });
}

void CMyPrintDialog::SetPageRanges(const PageRangeList &ranges) {
    if (ranges.empty() || !m_policy.rangeEnabled) return;
    m_select->setChecked(true);
    m_ranges->setText(QString::fromStdString(PageRangesText(ranges)));
    m_pageRanges = ranges;
    SetPreviewPage(ranges.front().first);
}

void CMyPrintDialog::SetCopies(int copies) {
    m_copies = std::max(1, copies);
    UpdatePrinterCaps();
}

void CMyPrintDialog::SetPrintToFileAllowed(bool allowed) {
    m_printToFileAllowed = allowed;
    UpdatePrinterCaps();
}

void CMyPrintDialog::OnPrinterChanged(int index) {
    if (index < 0 || index >= int(m_printers.size())) {
        for (QLabel *l : {m_status, m_type, m_location, m_comment}) l->clear();
        return;
    }
    const plat::PrinterInfo &p = m_printers[size_t(index)];
    m_status->setText(QString::fromStdString(tavro::PrinterStatusLine(tavro::PrinterStateBits(p.state), p.queuedJobs)));
    m_type->setText(QString::fromStdString(p.makeAndModel));
    m_location->setText(QString::fromStdString(p.location));
    m_comment->setText(QString::fromStdString(p.description));
    m_properties->setEnabled(!m_pdfEntry);
    // The paper follows page 1.
    tavro::PaperOrientation o{false, false, p.paper.widthPt, p.paper.heightPt};
    if (m_book) m_book->AdjustPrintOrientation(&o);
    m_landscape = o.landscape;
    UpdatePrinterCaps();
}

plat::PrintPaper CMyPrintDialog::Sheet() const {
    const int index = std::max(0, m_printer->currentIndex());
    const plat::PrintPaper &p = m_printers[size_t(index)].paper;
    if (!m_landscape) return p;
    plat::PrintPaper s = p;
    s.widthPt = p.heightPt, s.heightPt = p.widthPt;
    s.leftPt = p.topPt, s.topPt = p.rightPt, s.rightPt = p.bottomPt, s.bottomPt = p.leftPt;
    return s;
}

tavro::PreviewPaper CMyPrintDialog::PreviewPaperOf() const {
    const plat::PrintPaper s = Sheet();
    tavro::PreviewPaper p;
    p.widthPx = Pixels(s.widthPt, s.dpi);
    p.heightPx = Pixels(s.heightPt, s.dpi);
    p.dpiX = p.dpiY = s.dpi;
    p.printable = {Pixels(s.leftPt, s.dpi), Pixels(s.topPt, s.dpi), p.widthPx - Pixels(s.rightPt, s.dpi),
                   p.heightPx - Pixels(s.bottomPt, s.dpi)};
    return p;
}

void CMyPrintDialog::UpdatePrinterCaps() {
    const int index = std::max(0, m_printer->currentIndex());
    const plat::PrinterInfo &p = m_printers[size_t(index)];
    const bool duplexShown = m_policy.duplexEnabled && p.duplex;
    m_duplex->setVisible(duplexShown);
    m_duplex->setEnabled(duplexShown);
    if (duplexShown && m_policy.duplexAutoSet >= 0) m_duplex->setChecked(m_policy.duplexAutoSet == 1);
    const int limit = m_policy.copiesMax > 0 ? m_policy.copiesMax : kMaxCopies;
    m_copies = std::min(m_copies, limit);
    m_copiesBox->setMaximum(limit);
    m_copiesBox->setValue(m_copies);
    m_copiesBox->setEnabled(m_policy.copiesEnabled && limit > 1);
    m_collate->setEnabled(m_policy.copiesEnabled && limit >= 2 && m_copies >= 2);
    // "PDF file" prints only to a file; a document whose copying is not
    // granted never does.
    const bool toFile = m_policy.printToFileEnabled > 0 && m_printToFileAllowed;
    m_toFile->setVisible(toFile || m_pdfEntry);
    m_toFile->setEnabled(toFile && !m_pdfEntry);
    if (m_pdfEntry) m_toFile->setChecked(toFile);
    SetPreviewPage(m_previewPage);
}

void CMyPrintDialog::RenderPreview() {
    m_preview->SetPage(m_previewPage);
    m_preview->Render(PreviewPaperOf(), m_fit->isChecked(), m_rotate->isChecked(), m_markups->isChecked());
}

void CMyPrintDialog::SetPreviewPage(int page) {
    m_previewPage = page;
    RenderPreview();
    m_pagesToPrint = CountPages(m_pageRanges);
    const QSignalBlocker quiet(m_slider);
    // A page that is not printed puts the slider at 0, below its range.
    const int position = PageToPrintIndex(m_pageRanges, page);
    m_slider->setRange(position > 0 ? 1 : 0, std::max(1, m_pagesToPrint));
    m_slider->setValue(position);
    UpdateInfoTexts();
}

void CMyPrintDialog::UpdateInfoTexts() {
    if (!m_book || !m_book->IsOpen() || m_previewPage < 1 || m_previewPage > PageCount()) return;
    double box[4] = {0, 0, 0, 0};
    m_book->GetPageCropBox(m_previewPage, box);
    const double unit = m_book->m_renderer ? m_book->m_renderer->GetPageUserUnit(m_previewPage) : 1;
    double w = unit * std::fabs(box[2] - box[0]), h = unit * std::fabs(box[3] - box[1]);
    if (m_book->m_renderer && m_book->m_renderer->GetPageRotate(m_previewPage) % 180 != 0) std::swap(w, h);
    const plat::PrintPaper s = Sheet();
    m_paperLine->setText(QString::fromStdString(tavro::PaperInfoText(s.widthPt, s.heightPt)));
    m_documentLine->setText(
        QString::fromStdString(tavro::DocumentInfoText(w, h, m_preview->printScale(), m_preview->rotated())));
    m_counter->setText(
        QString::fromStdString(tavro::PageCounterText(m_slider->value(), m_pagesToPrint, m_previewPage)));
}

bool CMyPrintDialog::ParsePageRanges() {
    return ::ParsePageRanges(m_ranges->text().toStdString(), PageCount(), &m_pageRanges, &m_rangeText);
}

void CMyPrintDialog::OnRangeRadio(int mode) {
    int page = m_previewPage;
    if (mode == 0) {
        m_pageRanges = {{1, PageCount()}};
    } else if (mode == 1) {
        m_pageRanges = {{m_currentPage, m_currentPage}};
        page = m_currentPage;
    } else {
        if (!ParsePageRanges()) return;
        page = m_pageRanges.front().first;
    }
    if (page >= 1 && page <= PageCount()) SetPreviewPage(page);
}

void CMyPrintDialog::OnRangeEdited() {
    m_select->setChecked(true);
    if (ParsePageRanges() && m_pageRanges.front().first >= 1 && m_pageRanges.front().first <= PageCount())
        SetPreviewPage(m_pageRanges.front().first);
}

void CMyPrintDialog::OnSliderMoved(int position) {
    if (position < 1) return;
    m_slider->setMinimum(1);
    m_previewPage = MapPrintIndexToPage(m_pageRanges, position);
    RenderPreview();
    UpdateInfoTexts();
}

void CMyPrintDialog::accept() {
    int mode = 0;
    if (m_current->isChecked()) {
        mode = 1;
        m_pageRanges = {{m_currentPage, m_currentPage}};
    } else if (m_select->isChecked()) {
        mode = 2;
        if (!ParsePageRanges()) {
            const std::string text = tavro::ShellString(1049, "The print range has been specified incorrectly.");
            if (plat::Prompt *prompt = plat::services().prompt)
                prompt->messageBox(text, tavro::ShellString(57344, "Tavro Reader 3.0"), kOkButton);
            m_ranges->setFocus();
            return;
        }
    } else {
        m_pageRanges = {{1, PageCount()}};
    }
    m_pagesToPrint = CountPages(m_pageRanges);
    PrintChoice &c = m_choice;
    c.printer = m_printers[size_t(std::max(0, m_printer->currentIndex()))];
    c.isPdfFile = m_pdfEntry;
    c.printToFile = m_toFile->isChecked() && m_toFile->isVisible();
    c.rangeMode = mode;
    c.pageRanges = m_pageRanges;
    c.pagesToPrint = m_pagesToPrint;
    c.fit = m_fit->isChecked();
    c.rotate = m_rotate->isChecked();
    c.markups = m_markups->isChecked();
    c.asImage = m_asImage->isChecked() && m_policy.asImageEnabled;
    c.asImageDpi = m_policy.asImageDpi;
    c.copies = m_copiesBox->value();
    c.collate = m_collate->isChecked();
    c.duplex = m_duplex->isVisible() && m_duplex->isChecked() ? m_policy.duplexDirection : plat::DuplexNone;
    c.landscape = m_landscape;
    c.paper = c.printer.paper;
    QDialog::accept();
}
