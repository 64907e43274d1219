#pragma once
// "User Define Stamp": picks a page of a PDF file, or an image file, and
// the name of a new stamp. After OK the owner reads page(), name(), path()
// and kind(); for an image, path() is a one-page PDF made from it, which
// the owner deletes once the stamp is added.
#include <QDialog>
#include <QString>
#include <memory>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class CPDFBook;

namespace tavro {

class CUserStampPreview;

class CUserStampDlg : public QDialog {
public:
    enum : int {
        kPreview = 1039,
        kPrevPage = 1238,
        kNextPage = 1240,
        kPageLabel = 1003,
        kFileName = 1220,
        kBrowse = 57601,
        kNameEdit = 1242,
    };
    enum Kind { kPdfPage = 0, kImage = 1 };

    explicit CUserStampDlg(QWidget *parent = nullptr);
    ~CUserStampDlg() override;

    int page() const { return m_page; }
    QString name() const { return m_name; }
    const std::string &path() const { return m_path; }
    // The image a kind-1 stamp was made from.
    const std::string &sourcePath() const { return m_source; }
    Kind kind() const { return m_kind; }

    // Back to nothing chosen.
    void Reset();
    // The open-file dialog, then OnFileChosen.
    void OnBrowse();
    void OnFileChosen(const std::string &path);
    void OnPrevPage();
    void OnNextPage();
    void accept() override;

    CUserStampPreview *preview() const { return m_preview; }
    QPushButton *button(int id) const;
    QLabel *pageLabel() const { return m_pageLabel; }
    QLineEdit *fileName() const { return m_fileName; }
    QLineEdit *nameEdit() const { return m_nameEdit; }

private:
    void ShowPage();
    void LoadImagePreview();

    std::unique_ptr<CPDFBook> m_book;
    int m_page = 0;
    QString m_name;
    std::string m_path, m_source;
    Kind m_kind = kPdfPage;
    CUserStampPreview *m_preview;
    QPushButton *m_prev, *m_next, *m_browse, *m_ok;
    QLabel *m_pageLabel;
    QLineEdit *m_fileName, *m_nameEdit;
};

}  // namespace tavro
