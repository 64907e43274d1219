#pragma once
// The link properties dialog: the look of a link's rectangle and what the
// link does. It edits a record the caller fills before and reads after;
// the controls carry their template ids as object names.
#include <QDialog>
#include <map>
#include <string>

#include "ui/core/Prompt.h"
#include "view/linkedit/CLinkData.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CLinkDlg : public QDialog {
public:
    enum ControlId {
        kLinkType = 1221,
        kHighlightStyle = 1223,
        kBorderWidth = 1224,
        kBorderType = 1225,
        kBorderColor = 1106,
        kGoToPage = 1229,
        kWebLink = 1230,
        kOpenFile = 1231,
        kPageList = 1226,
        kUrlEdit = 1233,
        kFileEdit = 1219,
    };

    explicit CLinkDlg(QWidget *parent = nullptr);

    // Set before DoModal: the page list's length and the document's path
    // (UTF-8; empty when it has none).
    int m_pageCount = 1;
    std::string m_documentPath;
    CLinkData *m_data = nullptr;

    // Accepted or Rejected; on Accepted the record holds the choices.
    int DoModal();
    // Loads the controls from the record (what DoModal does first).
    void InitControls();
    QWidget *control(int id) const;
    QColor color() const;

protected:
    void accept() override;
    void done(int result) override;

private:
    void OnLinkTypeChanged();
    void OnAction(int kind);
    void ChooseColor();
    void BrowseFile();
    void SetColor(uint32_t color);

    std::map<int, QWidget *> controls_;
    QComboBox *linkType_, *highlight_, *width_, *borderType_, *pages_;
    QPushButton *color_;
    QRadioButton *actions_[3];
    QLineEdit *url_, *file_;
    uint32_t colorRef_ = 0;
    int actionKind_ = 0;
};

namespace tavro {

// Registers the dialog under its name on the program's prompt, over the
// record's fields.
void RegisterLinkDialog(plat::Prompt *prompt);

}  // namespace tavro
