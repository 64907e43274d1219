#pragma once
// The application object: start-up and shut-down in their order, the
// process-wide message box, the Open and About commands, and the host of
// the single document and its window.
#include <QPointer>
#include <QTranslator>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "shell/CTavroEditorDoc.h"
#include "shell/DocumentFramework.h"
#include "shell/ServiceAddresses.h"

namespace plat {
class Module;
class QtServices;
class HttpClient;
}  // namespace plat

namespace tavro {
class EditorBook;
class CMainFrame;
class ShellMainWindow;
class FrameBookView;
class QtPrintUi;
class ProgramServiceWindows;
}  // namespace tavro

class CTavroEditorApp : public tavro::DocumentHost, public tavro::DocumentFrame {
public:
    struct Options {
        // Install the program's own services (prompt, module loader,
        // profile file); false keeps the ones a test installed.
        bool installServices = true;
        // Where the Korean table and the outside libraries are looked for;
        // empty: the program's folder.
        std::string programFolder;
        // A fixed window size (the screenshot run); 0 x 0: maximised.
        int width = 0, height = 0;
        // A developer's content service over the configured one, and the
        // trust anchors (PEM) its https is checked with; empty: none.
        tavro::ServiceAddresses serviceAddresses;
        std::string caFile;
    };

    explicit CTavroEditorApp(Options options);
    ~CTavroEditorApp() override;
    CTavroEditorApp(const CTavroEditorApp &) = delete;
    CTavroEditorApp &operator=(const CTavroEditorApp &) = delete;

    // The running application (one at a time).
    static CTavroEditorApp *instance();

    // False ends the program before the event loop.
    bool InitInstance();
    // The process exit code.
    int ExitInstance();
    // Button pressed: OK and OK-Cancel boxes get the warning icon, Yes-No
    // boxes the question icon, when the type names none.
    int DoMessageBox(const std::string &text, unsigned type, unsigned helpId);
    void OnAppAbout();
    void OnFileOpen();
    bool OpenDocumentFile(const std::string &path);

    CTavroEditorDoc *document() const { return doc_.get(); }
    tavro::CMainFrame *mainWindow() const { return frame_.get(); }
    const std::string &language() const { return language_; }
    // The user-interface language's identifier (0x412 Korean, 0x409 English...).
    int languageId() const { return languageId_; }
    // The frame's title text.
    std::string frameTitle() const;

    // --- the document's host
    int messageBox(const std::string &text, unsigned flags, unsigned helpId) override;
    std::string chooseSavePath(const std::string &proposedName) override;
    bool openDocumentFile(const std::string &path) override { return OpenDocumentFile(path); }
    void addRecentFile(const std::string &path) override;
    void titleChanged() override;
    void beginWaitCursor() override;
    void endWaitCursor() override;

    // --- the document's frame
    void postViewCommand(int command) override;
    void showNotice(bool show) override;
    bool captureView(int *x, int *y) override;
    void restoreView(int x, int y) override;

    const tavro::RecentFileList &recentFiles() const { return recent_; }

private:
    void loadRecentFiles();
    void saveRecentFiles();
    void bindCommands();
    void startWorkers();
    // "/p FILE" and "/pt FILE QUEUE": prints the open document without a
    // dialog, then ends the program.
    void runShellPrint();
    void mergeFile();
    void newDocument();

    Options options_;
    std::string programFolder_;
    std::string language_;
    int languageId_ = 0;
    bool engineStarted_ = false;
    tavro::RecentFileList recent_;

    std::unique_ptr<plat::QtServices> qtServices_;
    // Qt's own Korean texts (file dialog, standard buttons) with the Korean table.
    std::unique_ptr<QTranslator> qtTranslator_;
    std::unique_ptr<plat::HttpClient> http_;

    std::unique_ptr<plat::Module> editorModule_;
    std::future<std::unique_ptr<plat::Module>> editorModuleLoad_;
    tavro::EditorBook *book_ = nullptr;  // owned by the document
    std::unique_ptr<CTavroEditorDoc> doc_;
    std::unique_ptr<tavro::CMainFrame> frame_;
    std::unique_ptr<tavro::FrameBookView> frameView_;
    std::unique_ptr<tavro::QtPrintUi> printUi_;
    std::unique_ptr<tavro::ProgramServiceWindows> serviceWindows_;
    bool shellPrintFailed_ = false;  // "/p" or "/pt" printed nothing
    bool firstOpen_ = true;
    // The update check and event notice; joined at exit, so that they never
    // read services that are gone.
    std::vector<std::thread> workers_;
};
