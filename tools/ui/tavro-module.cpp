// tavro-module: a host of the editor module. It loads the built
// libTavroEditorModule.so from the program folder, runs one entry point on
// Qt's offscreen platform and prints the result and what was produced.
//
//   tavro-module ENTRY ARGS... [--file PATH]... [--set ID=TEXT]...
//                [--press ID]... [--no-buffer] [--out PATH]
//
// --out copies the produced file to PATH before the module goes (unloading
// it empties its folder); for the watermark and header/footer dialogs on
// the host's book, the host applies what was confirmed and writes its book
// there.
// File dialogs take the --file paths in order (none left: cancelled). In
// any other dialog the --set values go into the controls of those ids
// (edits, spin boxes, combo boxes, check boxes and radio buttons "0"/"1",
// each as a user's edit or click would), then the next --press id is
// clicked (none left, or not in the dialog: cancelled). Message boxes are
// printed and answered with their default button.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "annotations/edit/book/EditorAnnotService.h"
#include "base/Utf16.h"
#include "book/BookServices.h"
#include "book/CPDFBook.h"
#include "book/EngineStartup.h"
#include "editormodule/TavroEditorModule.h"
#include "editormodule/stamps/HeaderFooterData.h"
#include "editormodule/stamps/StampHost.h"
#include "editormodule/stamps/WatermarkData.h"
#include "ui/core/ModuleLoader.h"

namespace {

// How often open dialogs are looked at.
constexpr int kPollMs = 50;

struct Script {
    std::deque<std::string> files;
    std::vector<std::pair<std::string, std::string>> sets;
    std::deque<std::string> presses;
};

int Usage() {
    fprintf(stderr,
            "usage: tavro-module ENTRY ARGS... [--file PATH]... [--set ID=TEXT]... [--press ID]... [--no-buffer]\n"
            "                    [--out PATH]\n"
            "  ENTRY: ShowAddEmptyPage|ShowDeletePage|ShowDuplicatePage|ShowImportPage PDF PAGE,\n"
            "         ShowExportPage|ShowInputBM PDF, ShowExportPage_Ex PDF, ShowImportPage_Ex PDF PAGE,\n"
            "         ShowInputBM_Ex PDF, ShowInputBM_Ex_InputString PDF TEXT,\n"
            "         ShowEncrypt|ShowDecrypt|ShowFileCompactAsW PDF,\n"
            "         ShowSetWatermark|ShowSetWatermark_Ex PDF MODE, ShowSetHeaderFooter PDF FOOTER,\n"
            "         ShowSaveAsDlgW PDF [DEFAULTNAME [SIZE [FORMAT]]]\n");
    return 2;
}

void SetControl(QWidget *control, const QString &text) {
    // An edit is typed in after the focus went into it.
    if (qobject_cast<QPlainTextEdit *>(control) || qobject_cast<QLineEdit *>(control)) control->setFocus();
    if (auto *edit = qobject_cast<QPlainTextEdit *>(control)) {
        edit->setPlainText(text);
    } else if (auto *line = qobject_cast<QLineEdit *>(control)) {
        // Typed over the whole text, then left.
        line->selectAll();
        line->insert(text);
        emit line->editingFinished();
    } else if (auto *spin = qobject_cast<QSpinBox *>(control)) {
        spin->setValue(text.toInt());
    } else if (auto *combo = qobject_cast<QComboBox *>(control)) {
        // A list without an edit takes the entry of that text, as chosen.
        if (combo->isEditable()) {
            combo->setEditText(text);
        } else if (const int index = combo->findText(text); index >= 0) {
            combo->setCurrentIndex(index);
            emit combo->activated(index);
        }
    } else if (auto *button = qobject_cast<QAbstractButton *>(control)) {
        // Check boxes and radio buttons: clicked when not yet as asked.
        if ((qobject_cast<QCheckBox *>(control) || qobject_cast<QRadioButton *>(control)) &&
            button->isChecked() != (text == "1"))
            button->click();
    }
}

// One look at the modal dialog on top, if any.
void WorkDialog(Script &script) {
    QWidget *top = QApplication::activeModalWidget();
    // A progress box closes by itself.
    if (!top || qobject_cast<QProgressDialog *>(top)) return;
    if (auto *files = qobject_cast<QFileDialog *>(top)) {
        if (script.files.empty()) {
            files->reject();
            return;
        }
        const QString path = QString::fromStdString(script.files.front());
        // A folder is chosen by standing in it.
        if (files->fileMode() == QFileDialog::Directory) {
            files->setDirectory(path);
        } else {
            files->selectFile(path);
            // A name the dialog proposed may still be filled in after the
            // folder loads: the name edit gets the script's name.
            if (auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(QFileInfo(path).fileName());
        }
        script.files.pop_front();
        // Through QDialog, where accept is public: the file dialog's own checks run.
        static_cast<QDialog *>(files)->accept();
        return;
    }
    if (auto *box = qobject_cast<QMessageBox *>(top)) {
        printf("message %s\n", box->text().toStdString().c_str());
        if (QAbstractButton *button = box->defaultButton()) {
            button->click();
        } else {
            box->accept();
        }
        return;
    }
    for (auto it = script.sets.begin(); it != script.sets.end();) {
        if (QWidget *control = top->findChild<QWidget *>(QString::fromStdString(it->first))) {
            SetControl(control, QString::fromStdString(it->second));
            it = script.sets.erase(it);
        } else {
            ++it;
        }
    }
    auto *dialog = qobject_cast<QDialog *>(top);
    QAbstractButton *button = script.presses.empty()
                                  ? nullptr
                                  : top->findChild<QAbstractButton *>(QString::fromStdString(script.presses.front()));
    if (!button) {
        if (dialog) dialog->reject();
        return;
    }
    script.presses.pop_front();
    // Clicked once this look has returned: a message box the click opens
    // runs its own loop, and the poll (no timer runs inside itself) must
    // see it.
    QTimer::singleShot(0, button, &QAbstractButton::click);
}

}  // namespace

int main(int argc, char **argv) {
    // The module's dialogs draw without a display.
    if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication qt(argc, argv);
    std::vector<std::string> positional;
    Script script;
    bool noBuffer = false;
    std::string keep;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--file" && hasValue) {
            script.files.push_back(argv[++i]);
        } else if (a == "--set" && hasValue) {
            const std::string v = argv[++i];
            const size_t eq = v.find('=');
            if (eq == std::string::npos) return Usage();
            script.sets.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        } else if (a == "--press" && hasValue) {
            script.presses.push_back(argv[++i]);
        } else if (a == "--out" && hasValue) {
            keep = argv[++i];
        } else if (a == "--no-buffer") {
            noBuffer = true;
        } else if (a.rfind("--", 0) == 0) {
            return Usage();
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() < 2) return Usage();
    std::string entry = positional[0];
    if (entry.rfind("TAVRO_", 0) != 0) entry = "TAVRO_" + entry;
    const std::u16string pdf = plat::Utf8ToUtf16(positional[1]);
    const int page = positional.size() > 2 ? atoi(positional[2].c_str()) : 0;

    plat::DlModuleLoader loader;
    std::unique_ptr<plat::Module> module = loader.load(tavro::kEditorModuleLibrary);
    if (!module) {
        fprintf(stderr, "tavro-module: %s/%s does not load\n", loader.folder().c_str(), tavro::kEditorModuleLibrary);
        return 1;
    }
    void *symbol = module->symbol(entry.c_str());
    if (!symbol) {
        fprintf(stderr, "tavro-module: the module has no entry point %s\n", entry.c_str());
        return 2;
    }
    // A book of the host's own for the book-based entry points.
    tavro::EngineGlobalsScope engine;
    tavro::BookServiceFactory books = tavro::GetBookServiceFactory();
    tavro::AddEditingServices(books);
    tavro::SetBookServiceFactory(books);
    std::unique_ptr<CPDFBook> book;
    const bool onBook = entry.find("_Ex") != std::string::npos || entry == "TAVRO_ShowSetHeaderFooter";
    if (onBook) {
        book = std::make_unique<CPDFBook>(nullptr);
        if (book->OpenFile(positional[1]) != 1) {
            fprintf(stderr, "tavro-module: %s does not open\n", positional[1].c_str());
            return 1;
        }
    }

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&script] { WorkDialog(script); });
    poll.start(kPollMs);
    std::vector<char16_t> buffer(tavro::kModuleBufferUnits, 0);
    char16_t *out = noBuffer ? nullptr : buffer.data();
    std::u16string text;
    tavro::stamps::CWatermarkData record;
    tavro::stamps::HeaderFooterList items;
    int result = -1;
    // The prompt's password is a secret: only whether one came is printed.
    const bool secret = entry == "TAVRO_ShowDecrypt";
    if (entry == "TAVRO_ShowExportPage" || entry == "TAVRO_ShowEncrypt" || entry == "TAVRO_ShowDecrypt" ||
        entry == "TAVRO_ShowFileCompactAsW") {
        result = reinterpret_cast<TAVRO_ShowExportPageFn>(symbol)(pdf.c_str(), out);
    } else if (entry == "TAVRO_ShowSaveAsDlgW") {
        const std::u16string name = plat::Utf8ToUtf16(positional.size() > 2 ? positional[2] : "");
        const int size = positional.size() > 3 ? atoi(positional[3].c_str()) : 100;
        const int format = positional.size() > 4 ? atoi(positional[4].c_str()) : 0;
        result = reinterpret_cast<TAVRO_ShowSaveAsDlgWFn>(symbol)(pdf.c_str(), out,
                                                                  name.empty() ? nullptr : name.c_str(), size, format);
    } else if (entry == "TAVRO_ShowInputBM") {
        result = reinterpret_cast<TAVRO_ShowInputBMFn>(symbol)(pdf.c_str(), out);
    } else if (entry == "TAVRO_ShowExportPage_Ex") {
        result = reinterpret_cast<TAVRO_ShowExportPageExFn>(symbol)(pdf.c_str(), 0, book.get());
    } else if (entry == "TAVRO_ShowImportPage_Ex") {
        result = reinterpret_cast<TAVRO_ShowImportPageExFn>(symbol)(pdf.c_str(), page, &text, book.get());
    } else if (entry == "TAVRO_ShowInputBM_Ex") {
        result = reinterpret_cast<TAVRO_ShowInputBMExFn>(symbol)(pdf.c_str(), &text, book.get());
    } else if (entry == "TAVRO_ShowInputBM_Ex_InputString") {
        const std::u16string initial = plat::Utf8ToUtf16(positional.size() > 2 ? positional[2] : "");
        result = reinterpret_cast<TAVRO_ShowInputBMExInputStringFn>(symbol)(pdf.c_str(), &text, book.get(), &initial);
    } else if (entry == "TAVRO_ShowSetWatermark") {
        result = reinterpret_cast<TAVRO_ShowSetWatermarkFn>(symbol)(pdf.c_str(), out, page);
    } else if (entry == "TAVRO_ShowSetWatermark_Ex") {
        // The dialog writes its own working copy of the book.
        result = reinterpret_cast<TAVRO_ShowSetWatermarkExFn>(symbol)(u"", page, book.get(), &record);
    } else if (entry == "TAVRO_ShowSetHeaderFooter") {
        items = tavro::stamps::ReadHeaderFooterItems(*book);
        result = reinterpret_cast<TAVRO_ShowSetHeaderFooterFn>(symbol)(page, u"", book.get(), &items);
    } else if (entry == "TAVRO_ShowAddEmptyPage" || entry == "TAVRO_ShowDeletePage" ||
               entry == "TAVRO_ShowDuplicatePage" || entry == "TAVRO_ShowImportPage") {
        result = reinterpret_cast<TAVRO_ShowPageFn>(symbol)(pdf.c_str(), out, page);
    } else {
        return Usage();
    }
    poll.stop();
    printf("result %d\n", result);
    if (secret && result == tavro::kModuleDone) {
        printf("password given\n");
    } else if (out && result == tavro::kModuleDone && buffer[0]) {
        const std::string produced = plat::Utf16ToUtf8(buffer.data());
        printf("path %s\n", produced.c_str());
        if (!keep.empty() && !QFile::copy(QString::fromStdString(produced), QString::fromStdString(keep)))
            fprintf(stderr, "tavro-module: %s could not be copied to %s\n", produced.c_str(), keep.c_str());
    }
    if (entry == "TAVRO_ShowSetWatermark_Ex" && result == tavro::kModuleDone) {
        printf("record %s\n", record.ToXml().c_str());
        // A new watermark: the host places the record.
        if (!keep.empty() && (!tavro::stamps::ApplyWatermarkRecord(*book, record, 0) || book->SaveCopyAs(keep) != 1))
            fprintf(stderr, "tavro-module: the watermark could not be saved to %s\n", keep.c_str());
    } else if (entry == "TAVRO_ShowSetHeaderFooter" && result == tavro::kModuleDone) {
        for (const auto &item : items)
            if (!item->format.empty()) printf("item %d %s\n", item->position, plat::Utf16ToUtf8(item->format).c_str());
        if (!keep.empty() &&
            (tavro::stamps::ApplyHeaderFooterItems(*book, items, page != 0) < 0 || book->SaveCopyAs(keep) != 1))
            fprintf(stderr, "tavro-module: the items could not be saved to %s\n", keep.c_str());
    } else if (entry.find("_Ex") != std::string::npos && result == tavro::kModuleDone) {
        printf("%s %s\n", entry == "TAVRO_ShowImportPage_Ex" ? "file" : "text", plat::Utf16ToUtf8(text).c_str());
    }
    fflush(stdout);
    book.reset();
    // The module goes before the QApplication its dialogs lived in.
    module.reset();
    return 0;
}
