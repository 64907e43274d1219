#pragma once
// The small dialogs of the shell: "User Info" (the note writer's name,
// e-mail, phone and affiliation) and the page-range question before a
// scrap is applied to pages.
#include <QDialog>
#include <QString>

class QButtonGroup;
class QLineEdit;

namespace plat {
class QtPrompt;
}

namespace tavro {

class CTalkerSetupDlg : public QDialog {
public:
    explicit CTalkerSetupDlg(QWidget *parent = nullptr);

    // Filled by the caller before, read after the dialog; only OK changes them.
    QString name, email, phone, affiliation;

    int exec() override;
    QLineEdit *edit(int id) const;  // 1200 name, 1201 e-mail, 1202 phone, 1203 affiliation

    void accept() override;

private:
    QLineEdit *edits_[4] = {};
};

class CCropRectDlg : public QDialog {
public:
    enum PageRange { kAllPages = 0, kCurrentPage = 1, kSelectedPages = 2 };
    explicit CCropRectDlg(QWidget *parent = nullptr);

    int m_pageRange = kCurrentPage;
    QString m_pageText;

    int exec() override;
    QButtonGroup *rangeButtons() const { return range_; }
    QLineEdit *pageEdit() const { return pages_; }

    void accept() override;

private:
    QButtonGroup *range_;
    QLineEdit *pages_;
};

// The page-range question of the erase tool, run by name on the fields of
// the tool's dialog request.
void InstallCropRectDialog(plat::QtPrompt *prompt);
// The annotation layer's "User Info" (fields "nm", "telno", "email",
// "company") and the user stamp library, run by name.
void InstallAnnotationDialogs(plat::QtPrompt *prompt);

}  // namespace tavro
