#pragma once
// "Stamp Name": edits one stamp's name; OK with an empty name warns and
// stays open.
#include <QDialog>
#include <QString>

class QLineEdit;

namespace tavro {

class CStampModName : public QDialog {
public:
    enum : int { kNameEdit = 1237 };
    // name: the record's name, written only on OK.
    CStampModName(QString *name, QWidget *parent = nullptr);

    QLineEdit *nameEdit() const { return m_edit; }
    void accept() override;

private:
    QString *m_name;
    QLineEdit *m_edit;
};

}  // namespace tavro
