#pragma once
// The print dialog: the queues with their status, type, location and
// comment, print to file, page ranges as text, copies and collate, duplex,
// fit, rotation, markups and printing as images, with a live preview and a
// slider over the pages to print. Policy and print sub-skin hide or preset
// options. Without any queue the list holds "PDF file", printed to a file.
#include <QDialog>
#include <vector>

#include "book/PrintPageRanges.h"
#include "print/PrintDialogModel.h"
#include "ui/core/PrinterBackend.h"
#include "view/ViewPrinting.h"

class CPDFBook;
class CPrintPreviewCtrl;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;

using tavro::PrintChoice;

class CMyPrintDialog : public QDialog {
public:
    // The text of the entry that prints to a PDF file.
    static constexpr const char *kPdfFileEntry = "PDF file";
    static constexpr int kPdfFileString = 4589;

    CMyPrintDialog(CPDFBook *book, const std::vector<plat::PrinterInfo> &printers, const tavro::PrintPolicy &policy,
                   QWidget *parent = nullptr);
    ~CMyPrintDialog() override;

    // Presets before the dialog runs: ranges (selecting "Select Pages"),
    // copies (cut to the limit), the current page.
    void SetPageRanges(const PageRangeList &ranges);
    void SetCopies(int copies);
    void SetPrintToFileAllowed(bool allowed);

    const PrintChoice &choice() const { return m_choice; }
    CPrintPreviewCtrl *preview() const { return m_preview; }
    const PageRangeList &pageRanges() const { return m_pageRanges; }
    int pagesToPrint() const { return m_pagesToPrint; }
    int previewPage() const { return m_previewPage; }

    bool ParsePageRanges();
    void SetPreviewPage(int page);
    void UpdatePrinterCaps();
    void UpdateInfoTexts();

    void accept() override;

private:
    void BuildControls();
    void OnPrinterChanged(int index);
    void OnRangeRadio(int mode);
    void OnRangeEdited();
    void OnSliderMoved(int position);
    void RenderPreview();
    int PageCount() const;
    tavro::PreviewPaper PreviewPaperOf() const;
    plat::PrintPaper Sheet() const;

    CPDFBook *m_book;
    std::vector<plat::PrinterInfo> m_printers;
    bool m_pdfEntry = false;
    tavro::PrintPolicy m_policy;
    bool m_printToFileAllowed = true;
    PageRangeList m_pageRanges;
    std::string m_rangeText;
    int m_pagesToPrint = 0;
    int m_previewPage = 1;
    int m_currentPage = 1;
    int m_copies = 1;
    bool m_landscape = false;
    PrintChoice m_choice;

    QComboBox *m_printer = nullptr;
    QPushButton *m_properties = nullptr;
    QLabel *m_status = nullptr, *m_type = nullptr, *m_location = nullptr, *m_comment = nullptr;
    QCheckBox *m_toFile = nullptr, *m_duplex = nullptr, *m_markups = nullptr;
    QRadioButton *m_all = nullptr, *m_current = nullptr, *m_select = nullptr;
    QLineEdit *m_ranges = nullptr;
    QLabel *m_pageCount = nullptr;
    QSpinBox *m_copiesBox = nullptr;
    QCheckBox *m_collate = nullptr, *m_fit = nullptr, *m_rotate = nullptr, *m_asImage = nullptr;
    CPrintPreviewCtrl *m_preview = nullptr;
    QSlider *m_slider = nullptr;
    QLabel *m_paperLine = nullptr, *m_documentLine = nullptr, *m_counter = nullptr;
};
