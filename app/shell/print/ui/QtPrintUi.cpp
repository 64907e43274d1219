#include "print/ui/QtPrintUi.h"

#include <QApplication>

#include "base/Utf16.h"
#include "book/CPDFBook.h"
#include "print/ui/CMyPrintDialog.h"
#include "print/ui/CMyPrintingDialog.h"
#include "shell/ShellHelpers.h"
#include "shell/SkinConfig.h"

namespace tavro {
namespace {

constexpr const char kPdfExtension[] = ".pdf";

class QtPrintProgress : public PrintProgressUi {
public:
    explicit QtPrintProgress(QWidget *parent) : dialog_(new CMyPrintingDialog(parent)) {}
    ~QtPrintProgress() override { delete dialog_.data(); }
    CMyPrintingDialog *dialog() const { return dialog_; }
    void SetPageText(const std::string &text) override {
        if (dialog_) dialog_->SetPageText(QString::fromStdString(text));
    }

private:
    QPointer<CMyPrintingDialog> dialog_;
};

}  // namespace

std::optional<PrintChoice> QtPrintUi::RunPrintDialog(CPDFBook &book, const std::vector<plat::PrinterInfo> &printers,
                                                     const PrintDialogPresets &presets) {
    const std::string skin = GetSkinFile();
    CMyPrintDialog dialog(&book, printers, ReadPrintPolicy(skin.empty() ? skin : SkinFilePath(skin)), mainWindow_);
    dialog.SetPrintToFileAllowed(presets.printToFileAllowed);
    dialog.SetCopies(presets.copies);
    dialog.SetPageRanges(presets.ranges);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.choice();
}

std::unique_ptr<PrintProgressUi> QtPrintUi::OpenProgress(const std::string &document, const std::string &printer,
                                                         const std::string &port) {
    auto progress = std::make_unique<QtPrintProgress>(mainWindow_);
    progress->dialog()->SetTexts(QString::fromStdString(document), QString::fromStdString(printer),
                                 QString::fromStdString(port));
    progress->dialog()->show();
    QApplication::processEvents();
    return progress;
}

void QtPrintUi::EnableMainWindow(bool enable) {
    if (mainWindow_) mainWindow_->setEnabled(enable);
}

bool QtPrintUi::PumpEvents() {
    QApplication::processEvents();
    return !QCoreApplication::closingDown();
}

std::string QtPrintUi::DocumentName(CPDFBook &book) {
    std::string name = DefaultSaveName(plat::Utf16ToUtf8(book.m_title), plat::Utf16ToUtf8(book.GetDisplayName()),
                                       plat::Utf16ToUtf8(book.GetFilePath()), kPdfExtension);
    if (name.size() >= sizeof kPdfExtension - 1 &&
        name.compare(name.size() - (sizeof kPdfExtension - 1), std::string::npos, kPdfExtension) == 0)
        name.resize(name.size() - (sizeof kPdfExtension - 1));
    // Without a title or display name the proposal is the file's path.
    const size_t slash = name.find_last_of('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace tavro
