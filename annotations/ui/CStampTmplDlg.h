#pragma once
// "User Define Stamp Template": the user's stamps in a list with a
// preview; adds, renames, deletes and reorders them. Every change is saved
// at once; OK only closes.
#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "annotations/stamps/UserStampStore.h"

class QLineEdit;
class QListWidget;
class QPushButton;
class CPDFBook;

namespace tavro {

class CUserStampDlg;
class CUserStampPreview;

class CStampTmplDlg : public QDialog {
public:
    enum : int {
        kPreview = 1039,
        kList = 1230,
        kAddStamp = 1235,
        kDeleteStamp = 1239,
        kModifyName = 1236,
        kMoveTop = 1243,
        kMoveBottom = 1241,
        kFileEdit = 1219,
    };
    // folder: where the store lives; empty: the user's stamp folder.
    explicit CStampTmplDlg(QWidget *parent = nullptr, std::string folder = {});
    ~CStampTmplDlg() override;

    void OnAddStamp();
    void OnDeleteStamp();
    void OnModifyName();
    void OnMoveTop();
    void OnMoveBottom();
    void OnSelChange();

    // How the creation and name dialogs are run (tests answer them);
    // true for OK.
    std::function<bool(CUserStampDlg &)> runCreation;
    std::function<bool(QDialog &)> runNameDialog;

    const UserStampStore &store() const { return m_store; }
    QListWidget *list() const { return m_list; }
    QLineEdit *fileEdit() const { return m_file; }
    CUserStampPreview *preview() const { return m_preview; }
    QPushButton *button(int id) const;

private:
    void LoadStampList();
    void ShowSelectedStamp();
    void Select(int row);
    void ReportFailure();
    bool OpenStorePdf();

    UserStampStore m_store;
    std::unique_ptr<CPDFBook> m_book;
    QListWidget *m_list;
    QLineEdit *m_file;
    CUserStampPreview *m_preview;
    QPushButton *m_buttons[5] = {};
};

}  // namespace tavro
