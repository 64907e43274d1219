#pragma once
// The header and footer dialog: the three texts of the header (or of the
// footer) with their font, size, pages and margins, and a live preview of
// one page stamped on a scratch copy of the document. The dialog edits
// copies of the host's items and hands them back only on OK.
#include <QDialog>
#include <array>
#include <memory>
#include <string>

#include "editormodule/stamps/StampDialogRules.h"
#include "editormodule/stamps/ui/StampDialogWidgets.h"

class CPDFBook;

namespace plat {
class Bitmap;
}
class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QSlider;
class QSpinBox;

namespace tavro::stamps {

class CWatermarkThumbView;

class CHeaderFooterDlg : public QDialog {
public:
    // path: the document the preview copies (empty: a copy of the host's
    // book is written to its temporary folder); items: the host's list,
    // replaced by the dialog's copies on OK.
    CHeaderFooterDlg(const std::u16string &path, QWidget *parent, HeaderFooterList *items, bool footer,
                     CPDFBook *hostBook, StampTexts texts);
    ~CHeaderFooterDlg() override;

    void SelectPosition(int position);
    // Asks for a preview; changes that come while one is made give one
    // more after it.
    void RefreshPreview();
    CWatermarkThumbView *preview() const { return preview_; }
    const HeaderFooterList &edits() const { return edits_; }

    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void OnInitDialog();
    void BuildControls();
    void AddDate();
    void AddPageNumber();
    void SetSubset(int subset);
    void StoreMargins();
    std::unique_ptr<plat::Bitmap> RenderImage();
    void CommitEdit(int column);
    CHeaderFooterData *current();

    std::u16string path_;
    HeaderFooterList *hostItems_;
    bool footer_;
    CPDFBook *hostBook_;
    StampTexts texts_;
    std::unique_ptr<CPDFBook> scratch_;
    HeaderFooterList edits_;
    int currentPosition_ = -1;
    int page_ = 1;
    int pageCount_ = 0;
    bool loading_ = false;

    QGroupBox *positionGroup_ = nullptr;
    std::array<QLineEdit *, 3> edits3_{};
    QComboBox *dates_ = nullptr;
    QComboBox *numbers_ = nullptr;
    QComboBox *font_ = nullptr;
    QComboBox *size_ = nullptr;
    std::array<QRadioButton *, 4> subsets_{};  // by subset number
    QComboBox *first_ = nullptr;
    QComboBox *last_ = nullptr;
    QSpinBox *top_ = nullptr;
    QSpinBox *left_ = nullptr;
    QSpinBox *right_ = nullptr;
    QSpinBox *bottom_ = nullptr;
    QSpinBox *pageSpin_ = nullptr;
    QSlider *zoom_ = nullptr;
    CWatermarkThumbView *preview_ = nullptr;
};

}  // namespace tavro::stamps
