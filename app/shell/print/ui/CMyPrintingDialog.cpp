#include "print/ui/CMyPrintingDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "shell/ShellStrings.h"
#include "view/ViewPrinting.h"

namespace {

constexpr int kAppNameString = 57344;

QLabel *NamedLabel(QWidget *parent, int id) {
    auto *label = new QLabel(parent);
    label->setObjectName(QString::number(id));
    return label;
}

}  // namespace

CMyPrintingDialog::CMyPrintingDialog(QWidget *parent) : QDialog(parent) {
    setWindowTitle(QString::fromStdString(tavro::ShellString(kAppNameString, "Tavro Reader 3.0")));
    auto *grid = new QGridLayout(this);
    m_document = NamedLabel(this, 201);
    m_printer = NamedLabel(this, 202);
    m_port = NamedLabel(this, 203);
    m_page = NamedLabel(this, 204);
    grid->addWidget(m_document, 0, 0, Qt::AlignHCenter);
    grid->addWidget(m_printer, 1, 0, Qt::AlignHCenter);
    grid->addWidget(m_port, 2, 0, Qt::AlignHCenter);
    grid->addWidget(m_page, 3, 0, Qt::AlignHCenter);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    grid->addWidget(buttons, 4, 0, Qt::AlignHCenter);
    connect(buttons, &QDialogButtonBox::rejected, this, &CMyPrintingDialog::reject);
    setMinimumWidth(320);
}

void CMyPrintingDialog::SetTexts(const QString &document, const QString &printer, const QString &port) {
    m_document->setText(document);
    m_printer->setText(printer);
    m_port->setText(port);
    adjustSize();
    // Centred over the window that prints.
    if (QWidget *owner = parentWidget())
        move(owner->mapToGlobal(owner->rect().center()) - QPoint(width() / 2, height() / 2));
}

void CMyPrintingDialog::SetPageText(const QString &text) { m_page->setText(text); }

void CMyPrintingDialog::reject() {
    tavro::SetPrintAborted();
    QDialog::reject();
}
