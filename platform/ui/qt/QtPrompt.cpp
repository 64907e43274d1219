#include "ui/qt/QtPrompt.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QProgressDialog>

#include "ui/qt/QtColor.h"

namespace plat {
namespace {

struct ButtonSet {
    Buttons buttons;
    std::vector<std::pair<QMessageBox::StandardButton, Answer>> entries;
};

const ButtonSet kButtonSets[] = {
    {Buttons::Ok, {{QMessageBox::Ok, Answer::Ok}}},
    {Buttons::OkCancel, {{QMessageBox::Ok, Answer::Ok}, {QMessageBox::Cancel, Answer::Cancel}}},
    {Buttons::AbortRetryIgnore,
     {{QMessageBox::Abort, Answer::Abort}, {QMessageBox::Retry, Answer::Retry}, {QMessageBox::Ignore, Answer::Ignore}}},
    {Buttons::YesNoCancel,
     {{QMessageBox::Yes, Answer::Yes}, {QMessageBox::No, Answer::No}, {QMessageBox::Cancel, Answer::Cancel}}},
    {Buttons::YesNo, {{QMessageBox::Yes, Answer::Yes}, {QMessageBox::No, Answer::No}}},
    {Buttons::RetryCancel, {{QMessageBox::Retry, Answer::Retry}, {QMessageBox::Cancel, Answer::Cancel}}},
};

QMessageBox::Icon QtIcon(Icon icon) {
    switch (icon) {
        case Icon::None: return QMessageBox::NoIcon;
        case Icon::Error: return QMessageBox::Critical;
        case Icon::Question: return QMessageBox::Question;
        case Icon::Warning: return QMessageBox::Warning;
        case Icon::Information: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

class QtProgress : public Progress {
public:
    QtProgress(QWidget *parent, const std::string &title, bool cancellable) : dialog_(parent) {
        dialog_.setWindowTitle(QString::fromStdString(title));
        dialog_.setWindowModality(Qt::WindowModal);
        dialog_.setMinimumDuration(0);
        // The box stays, full or not, until its owner lets it go.
        dialog_.setAutoReset(false);
        dialog_.setAutoClose(false);
        if (!cancellable) dialog_.setCancelButton(nullptr);
        dialog_.show();
    }
    // A new text shows at once, as a new position does.
    void setText(const std::string &text) override {
        dialog_.setLabelText(QString::fromStdString(text));
        QCoreApplication::processEvents();
    }
    void setRange(int minimum, int maximum) override { dialog_.setRange(minimum, maximum); }
    void setPosition(int position) override { dialog_.setValue(position); }
    bool cancelled() const override { return dialog_.wasCanceled(); }

private:
    QProgressDialog dialog_;
};

}  // namespace

QString FileDialogFilterText(const std::vector<FileFilter> &filters) {
    QStringList lines;
    for (const FileFilter &f : filters) {
        QStringList patterns;
        for (const std::string &p : f.patterns) patterns << QString::fromStdString(p);
        lines << QString::fromStdString(f.description) + " (" + patterns.join(' ') + ")";
    }
    return lines.join(";;");
}

QWidget *QtPrompt::parent() const { return parent_ ? parent_.data() : QApplication::activeWindow(); }

Answer QtPrompt::messageBox(const MessageBoxRequest &request) {
    const ButtonSet *set = &kButtonSets[0];
    for (const ButtonSet &s : kButtonSets)
        if (s.buttons == request.buttons) set = &s;
    QMessageBox box(parent());
    box.setIcon(QtIcon(request.icon));
    box.setWindowTitle(request.caption.empty() ? QApplication::applicationDisplayName()
                                               : QString::fromStdString(request.caption));
    box.setText(QString::fromStdString(request.text));
    QMessageBox::StandardButtons buttons;
    for (const auto &entry : set->entries) buttons |= entry.first;
    box.setStandardButtons(buttons);
    const size_t def = size_t(request.defaultButton) < set->entries.size() ? size_t(request.defaultButton) : 0;
    box.setDefaultButton(set->entries[def].first);
    const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const auto &entry : set->entries)
        if (entry.first == pressed) return entry.second;
    // Closed by the title bar or Escape: Cancel where the set has it, else its last answer.
    return buttons & QMessageBox::Cancel ? Answer::Cancel : set->entries.back().second;
}

std::optional<FileDialogResult> QtPrompt::fileDialog(const FileDialogRequest &request) {
    QFileDialog dialog(parent(), QString::fromStdString(request.title), QString::fromStdString(request.folder));
    using Mode = FileDialogRequest::Mode;
    switch (request.mode) {
        case Mode::Open: dialog.setFileMode(QFileDialog::ExistingFile); break;
        case Mode::OpenMany: dialog.setFileMode(QFileDialog::ExistingFiles); break;
        case Mode::Save:
            dialog.setFileMode(QFileDialog::AnyFile);
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            break;
        case Mode::Folder: dialog.setFileMode(QFileDialog::Directory); break;
    }
    if (!request.confirmOverwrite) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = FileDialogFilterText(request.filters).split(";;", Qt::SkipEmptyParts);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.value(request.filterIndex, filters.front()));
    }
    if (!request.defaultExtension.empty()) dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    if (!request.fileName.empty()) dialog.selectFile(QString::fromStdString(request.fileName));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    FileDialogResult result;
    for (const QString &f : dialog.selectedFiles()) result.paths.push_back(f.toStdString());
    result.filterIndex = std::max<int>(0, int(filters.indexOf(dialog.selectedNameFilter())));
    if (result.paths.empty()) return std::nullopt;
    return result;
}

std::optional<ColorRef> QtPrompt::chooseColor(ColorRef initial) {
    const QColor c = QColorDialog::getColor(ToQColor(initial), parent());
    if (!c.isValid()) return std::nullopt;
    return ToColorRef(c);
}

std::optional<FontChoice> QtPrompt::chooseFont(const FontChoice &initial) {
    QFont font(QString::fromStdString(initial.face));
    font.setPointSizeF(initial.pointSize > 0 ? initial.pointSize : 10);
    font.setBold(initial.bold);
    font.setItalic(initial.italic);
    font.setUnderline(initial.underline);
    font.setStrikeOut(initial.strikeOut);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, parent());
    if (!ok) return std::nullopt;
    FontChoice out = initial;
    out.face = chosen.family().toStdString();
    out.pointSize = chosen.pointSizeF();
    out.bold = chosen.bold();
    out.italic = chosen.italic();
    out.underline = chosen.underline();
    out.strikeOut = chosen.strikeOut();
    return out;
}

Answer QtPrompt::runDialog(const std::string &name, DialogFields &fields) {
    auto it = dialogs_.find(name);
    if (it == dialogs_.end()) return Answer::Cancel;
    return it->second(parent(), fields);
}

std::unique_ptr<Progress> QtPrompt::beginProgress(const std::string &title, bool cancellable) {
    if (progressFactory_) return progressFactory_(parent(), title, cancellable);
    return std::make_unique<QtProgress>(parent(), title, cancellable);
}

}  // namespace plat
