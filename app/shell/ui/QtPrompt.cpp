#include "shell/ui/QtPrompt.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace tavro {
namespace {

const char kProgramName[] = "Tavro Reader 3.0";

QMessageBox::StandardButtons ButtonsOf(plat::Buttons b) {
    switch (b) {
        case plat::Buttons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
        case plat::Buttons::AbortRetryIgnore: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
        case plat::Buttons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case plat::Buttons::YesNo: return QMessageBox::Yes | QMessageBox::No;
        case plat::Buttons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
        case plat::Buttons::Ok: break;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon IconOf(plat::Icon i) {
    switch (i) {
        case plat::Icon::Error: return QMessageBox::Critical;
        case plat::Icon::Question: return QMessageBox::Question;
        case plat::Icon::Warning: return QMessageBox::Warning;
        case plat::Icon::Information: return QMessageBox::Information;
        case plat::Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

plat::Answer AnswerOf(int button) {
    switch (button) {
        case QMessageBox::Ok: return plat::Answer::Ok;
        case QMessageBox::Abort: return plat::Answer::Abort;
        case QMessageBox::Retry: return plat::Answer::Retry;
        case QMessageBox::Ignore: return plat::Answer::Ignore;
        case QMessageBox::Yes: return plat::Answer::Yes;
        case QMessageBox::No: return plat::Answer::No;
        default: return plat::Answer::Cancel;
    }
}

class NoProgress : public plat::Progress {
public:
    void setText(const std::string &) override {}
    void setRange(int, int) override {}
    void setPosition(int) override {}
    bool cancelled() const override { return false; }
};

}  // namespace

QWidget *QtPrompt::owner() const {
    QWidget *active = QApplication::activeWindow();
    return active ? active : main_.data();
}

plat::Answer QtPrompt::messageBox(const plat::MessageBoxRequest &request) {
    QMessageBox box(IconOf(request.icon),
                    QString::fromStdString(request.caption.empty() ? kProgramName : request.caption),
                    QString::fromStdString(request.text), ButtonsOf(request.buttons), owner());
    const QList<QAbstractButton *> buttons = box.buttons();
    if (request.defaultButton >= 0 && request.defaultButton < buttons.size())
        box.setDefaultButton(qobject_cast<QPushButton *>(buttons[request.defaultButton]));
    return AnswerOf(box.exec());
}

std::optional<plat::FileDialogResult> QtPrompt::fileDialog(const plat::FileDialogRequest &request) {
    using Mode = plat::FileDialogRequest::Mode;
    QFileDialog dialog(owner(), QString::fromStdString(request.title), QString::fromStdString(request.folder));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QStringList filters;
    for (const plat::FileFilter &f : request.filters) {
        QStringList patterns;
        for (const std::string &p : f.patterns) patterns << QString::fromStdString(p);
        filters << QString::fromStdString(f.description) + " (" + patterns.join(' ') + ")";
    }
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        if (request.filterIndex >= 0 && request.filterIndex < filters.size())
            dialog.selectNameFilter(filters[request.filterIndex]);
    }
    switch (request.mode) {
        case Mode::Open: dialog.setFileMode(QFileDialog::ExistingFile); break;
        case Mode::OpenMany: dialog.setFileMode(QFileDialog::ExistingFiles); break;
        case Mode::Folder: dialog.setFileMode(QFileDialog::Directory); break;
        case Mode::Save:
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            if (!request.confirmOverwrite) dialog.setOption(QFileDialog::DontConfirmOverwrite);
            break;
    }
    if (!request.defaultExtension.empty()) dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    if (!request.fileName.empty()) dialog.selectFile(QString::fromStdString(request.fileName));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    plat::FileDialogResult result;
    for (const QString &f : dialog.selectedFiles()) result.paths.push_back(f.toStdString());
    result.filterIndex = std::max(0, int(filters.indexOf(dialog.selectedNameFilter())));
    if (result.paths.empty()) return std::nullopt;
    return result;
}

std::optional<plat::ColorRef> QtPrompt::chooseColor(plat::ColorRef initial) {
    const QColor chosen = QColorDialog::getColor(QColor(initial & 0xFF, (initial >> 8) & 0xFF, (initial >> 16) & 0xFF),
                                                 owner(), QString(), QColorDialog::DontUseNativeDialog);
    if (!chosen.isValid()) return std::nullopt;
    return plat::MakeColorRef(uint8_t(chosen.red()), uint8_t(chosen.green()), uint8_t(chosen.blue()));
}

std::optional<plat::FontChoice> QtPrompt::chooseFont(const plat::FontChoice &) { return std::nullopt; }

plat::Answer QtPrompt::runDialog(const std::string &, plat::DialogFields &) { return plat::Answer::Cancel; }

std::unique_ptr<plat::Progress> QtPrompt::beginProgress(const std::string &, bool) {
    return std::make_unique<NoProgress>();
}

}  // namespace tavro
