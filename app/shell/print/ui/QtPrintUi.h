#pragma once
// The windows of printing on Qt: the print dialog with the policy and the
// print sub-skin of the current skin, the progress box over the main
// window, and the main window disabled while pages print.
#include <QPointer>
#include <QWidget>

#include "view/ViewPrinting.h"

namespace tavro {

class QtPrintUi : public PrintUi {
public:
    // The window the dialogs belong to and that is disabled while printing.
    void setMainWindow(QWidget *window) { mainWindow_ = window; }

    std::optional<PrintChoice> RunPrintDialog(CPDFBook &book, const std::vector<plat::PrinterInfo> &printers,
                                              const PrintDialogPresets &presets) override;
    std::unique_ptr<PrintProgressUi> OpenProgress(const std::string &document, const std::string &printer,
                                                  const std::string &port) override;
    void EnableMainWindow(bool enable) override;
    bool PumpEvents() override;
    std::string DocumentName(CPDFBook &book) override;

private:
    QPointer<QWidget> mainWindow_;
};

}  // namespace tavro
