#pragma once
// The watermark dialog: one watermark's text or file, font, size,
// alignment, colour, zoom, rotation, opacity, place and pages, with a live
// preview of one page stamped on a scratch copy. Mode 0 edits the
// document's watermarks, 1 adds one without listing them, 2 writes a copy
// without any and ends at once.
#include <QDialog>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "editormodule/stamps/StampDialogRules.h"
#include "editormodule/stamps/WatermarkData.h"
#include "editormodule/stamps/ui/StampDialogWidgets.h"

class CPDFBook;

namespace plat {
class Bitmap;
}
class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMouseEvent;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;

namespace tavro::stamps {

class CWatermarkThumbView;

class CWatermarkDlg : public QDialog {
public:
    CWatermarkDlg(const std::u16string &path, int mode, QWidget *parent, StampTexts texts);
    ~CWatermarkDlg() override;

    // Set by a host before exec: its book, its record (changed in place)
    // and a working file it made (never deleted by the dialog).
    void SetBook(CPDFBook *book) { book_ = book; }
    void SetRecord(CWatermarkData *record) { record_ = record; }
    void SetWorkingPath(const std::string &path) { workingPath_ = path; }

    // Starts the dialog (mode 2 ends here with the copy) and runs it.
    int exec() override;
    void accept() override;

    void LoadRecord(const CWatermarkData &record, bool isNew);
    void SetSourceKind(int type, bool isNew);
    void EnableSettings(bool on);
    void RefreshPreview();

    CWatermarkData &record() { return *record_; }
    // Mode 2: the copy without watermarks.
    const std::string &resultPath() const { return resultPath_; }
    // The watermark list's chosen entry (-1 none): the one an edit
    // replaces.
    int chosenIndex() const { return chosen_; }
    CWatermarkThumbView *preview() const { return preview_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Enter anywhere but on a button or in the text moves the focus to
    // the preview.
    void keyPressEvent(QKeyEvent *event) override;
    // Moving over the dialog clears the preview's highlighted zone.
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    bool OnInitDialog();
    void BuildControls();
    void Fail();
    std::unique_ptr<plat::Bitmap> RenderImage();
    void SetFile(const QString &path);
    void TakeRotation();
    void TakeOpacity();
    void TakeZoom();
    void SetScope(WatermarkScopeChoice choice);
    void ShowColor();

    std::u16string path_;
    int mode_;
    StampTexts texts_;
    CPDFBook *book_ = nullptr;
    std::unique_ptr<CPDFBook> ownBook_;
    CWatermarkData *record_ = nullptr;
    std::unique_ptr<CWatermarkData> ownRecord_;
    std::string workingPath_;
    bool madeWorkingPath_ = false;
    std::string resultPath_;
    std::unique_ptr<CPDFBook> scratch_;
    std::vector<std::unique_ptr<CWatermarkData>> listed_;
    int32_t previewWatermark_ = 0;
    int page_ = 1;
    int pageCount_ = 0;
    int sourcePageCount_ = 1;
    int chosen_ = -1;
    bool loading_ = false;
    bool started_ = false;

    QComboBox *list_ = nullptr;
    QRadioButton *textType_ = nullptr;
    QRadioButton *imageType_ = nullptr;
    QPlainTextEdit *text_ = nullptr;
    QComboBox *font_ = nullptr;
    QComboBox *size_ = nullptr;
    QComboBox *align_ = nullptr;
    QPushButton *color_ = nullptr;
    QLineEdit *file_ = nullptr;
    QPushButton *browse_ = nullptr;
    QSpinBox *sourcePage_ = nullptr;
    QLineEdit *zoom_ = nullptr;
    QLineEdit *rotation_ = nullptr;
    QLineEdit *opacity_ = nullptr;
    QComboBox *vPos_ = nullptr;
    QSpinBox *moveY_ = nullptr;
    QComboBox *hPos_ = nullptr;
    QSpinBox *moveX_ = nullptr;
    QCheckBox *diagonal_ = nullptr;
    std::vector<QRadioButton *> scopes_;  // by WatermarkScopeChoice
    QComboBox *first_ = nullptr;
    QComboBox *last_ = nullptr;
    QCheckBox *background_ = nullptr;
    QCheckBox *printout_ = nullptr;
    QSpinBox *pageSpin_ = nullptr;
    QLabel *pageCountLabel_ = nullptr;
    QSlider *enlarge_ = nullptr;
    CWatermarkThumbView *preview_ = nullptr;
};

}  // namespace tavro::stamps
