#include "annotations/ui/CStampModName.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "annotations/ui/StampMessages.h"

namespace tavro {

CStampModName::CStampModName(QString *name, QWidget *parent) : QDialog(parent), m_name(name) {
    setWindowTitle(QStringLiteral("Stamp Name"));
    m_edit = new QLineEdit(*name, this);
    m_edit->setObjectName(QString::number(kNameEdit));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Name"), m_edit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    m_edit->setFocus();
}

void CStampModName::accept() {
    const QString text = m_edit->text();
    if (text.isEmpty()) {
        ShowStampWarning(kStampNameMissingText, kStampNameMissingCaption);
        m_edit->setFocus();
        return;
    }
    *m_name = text;
    QDialog::accept();
}

}  // namespace tavro
