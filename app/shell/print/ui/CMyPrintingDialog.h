#pragma once
// The progress box of a print job: the document (201), the printer (202),
// where it goes (203) and the page being printed (204), with a Cancel that
// stops the job after the page under way.
#include <QDialog>

class QLabel;

class CMyPrintingDialog : public QDialog {
public:
    explicit CMyPrintingDialog(QWidget *parent = nullptr);

    void SetTexts(const QString &document, const QString &printer, const QString &port);
    void SetPageText(const QString &text);

    // Sets the print-aborted flag and closes the box.
    void reject() override;

private:
    QLabel *m_document = nullptr, *m_printer = nullptr, *m_port = nullptr, *m_page = nullptr;
};
