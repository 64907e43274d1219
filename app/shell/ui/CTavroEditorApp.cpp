#include "shell/ui/CTavroEditorApp.h"
#include "shell/ui/SmallDialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLibraryInfo>
#include <QLocale>
#include <QScrollBar>
#include <QTimer>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "annotations/edit/book/EditorAnnotService.h"
#include "annotations/layer/CLayerAnnotation.h"
#include "annotations/load/LoadingAnnotManager.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "base/StartupTiming.h"
#include "base/Utf16.h"
#include "book/AppUtils.h"
#include "book/BlankDocument.h"
#include "book/BookImages.h"
#include "book/CPDFBook.h"
#include "book/DocEvents.h"
#include "book/EngineStartup.h"
#include "book/ViewerSettings.h"
#include "commands/CommandIds.h"
#include "content/ContentService.h"
#include "forms/ui/TB_Pen.h"
#include "inet/InetExchange.h"
#include "inet/InetHttpClient.h"
#include "pageedit/scrap/CLayerScrap.h"
#include "print/ui/QtPrintUi.h"
#include "shell/AppViewSettings.h"
#include "shell/CImageCommandMap.h"
#include "shell/CommandLine.h"
#include "shell/DeploymentAddresses.h"
#include "shell/EditorBook.h"
#include "shell/EventNotice.h"
#include "shell/PasswordPrompt.h"
#include "shell/ShellFolders.h"
#include "shell/ShellFormModel.h"
#include "shell/ShellHelpers.h"
#include "shell/ShellLanguage.h"
#include "shell/ShellModules.h"
#include "shell/ShellStrings.h"
#include "shell/SkinConfig.h"
#include "shell/fullscreen/FullScreenPage.h"
#include "shell/ui/BookView.h"
#include "shell/ui/CAboutDlgEx.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/CProgressDlg.h"
#include "shell/ui/CUserPasswdDlg.h"
#include "shell/ui/FrameBookView.h"
#include "shell/ui/PopupNoteWindows.h"
#include "shell/ui/ProgramServiceWindows.h"
#include "shell/ui/SmallDialogs.h"
#include "talk/TalkClient.h"
#include "ui/core/Profile.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"
#include "ui/qt/QtServices.h"
#include "view/PageView.h"
#include "view/ViewPrinting.h"
#include "view/attach/ui/CEmFileSummaryWidget.h"
#include "view/creators/CreatorServices.h"
#include "view/linkedit/LinkCreateTools.h"
#include "view/linkedit/ui/CLinkDlg.h"
#include "view/media/ui/ProgramMedia.h"
#include "view/pageturn/CPageTurnTool.h"
#include "view/pageturn/PageTurnAnnotations.h"
#include "view/tags/BookTagService.h"
#include "view/tags/CLayerBookmark.h"
#include "view/widget/CLayerWidget.h"

namespace {

CTavroEditorApp *gApp = nullptr;

constexpr size_t kRecentFileCount = 16;
// The "Skin" setting is read up to this many characters.
constexpr size_t kMaxSkinSettingChars = 100;
const char kRecentSection[] = "Recent File List";
constexpr int kAppNameString = 57344;
constexpr int kOpenFilterString = 15;
constexpr int kOpenTitleString = 61440;

constexpr unsigned kButtonsMask = 0x0F;
constexpr unsigned kIconMask = 0xF0;
constexpr unsigned kIconQuestion = 0x20;

std::string AppName() { return tavro::ShellString(kAppNameString, "Tavro Reader 3.0"); }

std::string ProfileKey(const char *section) {
    return std::string(plat::kVendorKey) + "\\" + tavro::kProfileName + "\\" + section;
}

// The Korean table's texts need a font with the Hangul syllables: the
// application font when it has them, else the first Korean family that does.
void UseKoreanFont() {
    constexpr char32_t kHangulHome = 0xD648;  // the first syllable of the Home tab
    if (QFontMetrics(QApplication::font()).inFontUcs4(kHangulHome)) return;
    for (const QString &family : QFontDatabase::families(QFontDatabase::Korean)) {
        QFont font = QApplication::font();
        font.setFamily(family);
        if (!QFontMetrics(font).inFontUcs4(kHangulHome)) continue;
        QApplication::setFont(font);
        return;
    }
}

int LanguageIdOf(const std::string &locale) {
    if (locale == "ko-kr") return 0x412;
    if (locale == "ja-jp") return 0x411;
    if (locale == "zh-cn") return 0x804;
    return 0x409;
}

// Engine messages shown to the user come from any thread: the box is
// shown from the user-interface thread's loop.
void PostEngineMessage(const std::string &text) {
    QCoreApplication *qt = QCoreApplication::instance();
    if (!qt) return;
    QMetaObject::invokeMethod(
        qt,
        [text] {
            if (CTavroEditorApp *app = CTavroEditorApp::instance()) app->DoMessageBox(text, 0, 0);
        },
        Qt::QueuedConnection);
}

}  // namespace

CTavroEditorApp::CTavroEditorApp(Options options) : options_(std::move(options)), recent_(kRecentFileCount) {
    gApp = this;
}

CTavroEditorApp::~CTavroEditorApp() {
    if (printUi_ && tavro::InstalledPrintUi() == printUi_.get()) tavro::InstallPrintUi(nullptr);
    frame_.reset();
    doc_.reset();
    if (serviceWindows_ && tavro::GetContentServiceWindows() == serviceWindows_.get())
        tavro::SetContentServiceWindows(nullptr);
    serviceWindows_.reset();
    if (qtServices_) plat::InstallServices({});
    if (gApp == this) gApp = nullptr;
}

CTavroEditorApp *CTavroEditorApp::instance() { return gApp; }

bool CTavroEditorApp::InitInstance() {
    plat::StartupStep settings("settings and language");
    // This instance's private temporary folder; folders of instances that
    // are gone are swept as it is made.
    GetAppTempFolder();
    programFolder_ = options_.programFolder.empty() ? GetProgramFolder() : options_.programFolder;

    if (options_.installServices) {
        qtServices_ = std::make_unique<plat::QtServices>();
        http_ = std::make_unique<plat::InetHttpClient>();
        plat::InstallServices(qtServices_->services(http_.get()));
        // Downloads and long edits show the program's progress box.
        qtServices_->prompt.setProgressFactory(tavro::BeginSkinnedProgress);
    }
    // The editor module is mapped and bound on a worker while the frame is
    // built; the start-up step that needs it waits for it there.
    editorModuleLoad_ = std::async(std::launch::async, [] {
        plat::StartupStep step("editor module map and bind");
        return LoadEditorModule();
    });
    // Every window reads and writes the one settings key the program's
    // profile names (Preferences' language is the one start-up reads).
    SetSettingsKeyPath(plat::SettingsKeyPath(tavro::kProfileName));
    loadRecentFiles();

    // The language: the setting, else the system's.
    std::string setting;
    if (plat::Profile *profile = plat::services().profile)
        plat::ReadString(*profile, plat::SettingsKeyPath(tavro::kProfileName), "Lang", &setting);
    language_ = tavro::ChooseLanguage(setting, tavro::SystemLanguageIsKorean());
    if (tavro::LoadLanguageTable(language_, programFolder_)) {
        UseKoreanFont();
        // Qt's dialogs speak Korean too (package qt6-translations-l10n).
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(QLocale(QLocale::Korean), QStringLiteral("qtbase"), QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
            QCoreApplication::installTranslator(translator.get()))
            qtTranslator_ = std::move(translator);
    }
    languageId_ = language_.empty() ? 0 : LanguageIdOf(tavro::LanguageLocaleName(language_));
    // The content service's pages speak the same language.
    SetServiceLanguage(plat::Utf8ToUtf16(language_));
    if (!options_.caFile.empty()) {
        plat::InetSettings inet = plat::GetInetSettings();
        inet.caFile = options_.caFile;
        plat::SetInetSettings(inet);
    }
    // Its windows, when one is configured (before the frame logs in).
    serviceWindows_ = tavro::InstallProgramServiceWindows(
        tavro::OverrideAddresses(tavro::ConfiguredServiceAddresses(), options_.serviceAddresses));

    // The engine, with the resource folder installed beside the program.
    GetAppResourceFolder(programFolder_);
    settings.finish();
    plat::StartupStep engine("engine start");
    engineStarted_ = InitEngineGlobals(programFolder_.c_str(), nullptr) == 1;
    engine.finish();
    plat::StartupStep shellServices("shell services");
    // The shell's viewer settings after the controller's.
    LoadAppViewSettings();
    // The skin, before any skinned window (the splash) is made.
    std::string skin;
    if (plat::Profile *profile = plat::services().profile)
        if (plat::ReadString(*profile, plat::SettingsKeyPath(tavro::kProfileName), "Skin", &skin))
            ::SetSkinFile(skin.substr(0, kMaxSkinSettingChars));
    // The book's page-turn handles take the skin's pictures.
    SetSkinImageSource(LoadSkinPicture);
    tavro::SetErrorMessageBoxHook(PostEngineMessage);
    // Books edit through the incremental writer attached after each open.
    tavro::BookServiceFactory services = tavro::GetBookServiceFactory();
    tavro::AddEditingServices(services);
    // Forms are read for the book's lock on signed documents; the program's
    // own form model (with scripts) is installed before, and stays.
    if (!services.formModel) services.formModel = tavro::MakeShellFormModel;
    // The book's annotations are kept as models of the annotation manager.
    services.annotManager = MakeProgramAnnotManager;
    // ...which the view's annotation layer draws, selects and edits; the
    // widget layers of the view and of full screen fill the form fields, and
    // the view's scrap layer copies, erases and edits page content.
    tavro::PageView::SetLayerFactory([](CPDFBook *book, plat::Window *window) {
        tavro::PageView::LayerList layers = tavro::WithScrapLayer(tavro::MakeProgramLayers(book, window), book, window);
        tavro::InstallWidgetLayer(&layers, book, window);
        return layers;
    });
    tavro::FullScreenPage::SetLayerFactory([](CPDFBook *book, plat::Window *window) {
        tavro::FullScreenPage::LayerList layers = tavro::FullScreenPage::DefaultLayers(book, window);
        tavro::InstallWidgetLayer(&layers, book, window);
        return layers;
    });
    services.talk = MakeBookTalkService;
    // Coloured bookmark tags, kept in the document through its writer.
    services.tags = tavro::MakeBookTagService;
    // Side files of documents that cannot keep their own tags.
    if (const std::string data = tavro::AppDataFolder(); !data.empty()) {
        const std::string folder = data + "/Annotation";
        mkdir(folder.c_str(), 0700);
        tavro::SetUserTagFolder(folder);
    }
    // Pages turn with the curl of the view's page-turn tool.
    services.pageTurnTool = tavro::MakePageTurnTool;
    // The player's books show their annotations over turning pages.
    services.drawVisibleAnnotations = tavro::DrawVisibleAnnotations;
    tavro::SetBookServiceFactory(services);
    // The view's link tools and their dialog.
    tavro::RegisterLinkTools();
    if (qtServices_) tavro::RegisterLinkDialog(&qtServices_->prompt);
    // Encrypted documents ask for their password.
    if (qtServices_) tavro::InstallPasswordDialog(&qtServices_->prompt);
    // The erase tool's page-range question.
    if (qtServices_) tavro::InstallCropRectDialog(&qtServices_->prompt);
    // The annotation layer's "User Info" and the stamp library.
    if (qtServices_) tavro::InstallAnnotationDialogs(&qtServices_->prompt);
    // Media plays over Qt Multimedia once the document is trusted.
    tavro::InstallProgramMedia(qtServices_ ? &qtServices_->prompt : nullptr);
    // Pen fields take handwriting in their window over the view.
    tavro::InstallPenWindows();
    // The attachment badge over the view's corner.
    tavro::InstallSummaryBadges();
    // Pop-up notes open in their windows over the view and the pane.
    tavro::InstallPopupNotes();

    shellServices.finish();
    plat::StartupStep frameBuild("frame+ribbon build");
    // The single document, its window and its view.
    auto book = std::make_unique<tavro::EditorBook>();
    book_ = book.get();
    doc_ = std::make_unique<CTavroEditorDoc>(*this, std::move(book));
    doc_->setFrame(this);
    if (tavro::ProgramArguments().size() > 1) ParseCommandLine();
    tavro::CMainFrame::Options frameOptions;
    frameOptions.batch = tavro::CommandLine().batchMode != tavro::kBatchNone;
    frameOptions.korean = language_ == "kor";
    frame_ = std::make_unique<tavro::CMainFrame>(frameOptions);
    frame_->RegisterAsMainWindow();
    if (serviceWindows_) {
        serviceWindows_->setParentWindow(frame_.get());
        // With an advertisement list, the first pop-up comes after start-up.
        if (!serviceWindows_->addresses().adList.empty()) frame_->postCommand(tavro::kCmdShowAdvertisement);
    }
    frame_->view()->setBook(&book_->book());
    frameView_ = std::make_unique<tavro::FrameBookView>(frame_->view(), &book_->book());
    frame_->setActiveView(frameView_.get());
    const tavro::CommandLineValues &cmd = tavro::CommandLine();
    frame_->setStartupWork({!cmd.mergeFile.empty(), !cmd.convertSource.empty(), cmd.batchMode});
    frame_->view()->setPageListener([this] { frame_->SyncPageCombo(&book_->book()); });
    if (qtServices_) qtServices_->prompt.setParent(frame_.get());
    // Print and Quick Print show their windows over the frame.
    printUi_ = std::make_unique<tavro::QtPrintUi>();
    printUi_->setMainWindow(frame_.get());
    tavro::InstallPrintUi(printUi_.get());
    bindCommands();

    // Shown before the first open, so that an open error appears over it.
    if (options_.width > 0 && options_.height > 0) {
        frame_->resize(options_.width, options_.height);
        frame_->KeepPlacement();
        frame_->show();
    } else {
        frame_->ActivateFrame();
    }
    frameBuild.finish();
    doc_->OnNewDocument();
    titleChanged();
    const std::string path = tavro::CommandLine().documentPath;
    plat::StartupStep open("document open");
    if (!path.empty()) OpenDocumentFile(path);
    open.finish();

    plat::StartupStep module("editor module load");
    editorModule_ = editorModuleLoad_.get();
    module.finish();
    plat::StartupStep loaded("frame document state");
    frame_->OnDocumentLoaded();
    loaded.finish();
    if (cmd.batchMode == tavro::kBatchNone) startWorkers();
    if (cmd.print || cmd.printTo) QTimer::singleShot(0, frame_.get(), [this] { runShellPrint(); });
    return true;
}

void CTavroEditorApp::runShellPrint() {
    const tavro::CommandLineValues &cmd = tavro::CommandLine();
    CPDFBook &book = book_->book();
    tavro::QuickPrintTarget target;
    if (cmd.printTo) target.printer = cmd.printerName;
    shellPrintFailed_ = !book.IsOpen() || !tavro::OnFilePrint(book, true, target).ok;
    QApplication::exit(0);
}

int CTavroEditorApp::ExitInstance() {
    int code = 0;
    for (std::thread &worker : workers_) worker.join();
    workers_.clear();
    if (frame_) frame_->WaitForUpdateChecks();
    if (doc_ && doc_->book().IsOpen()) doc_->book().CloseDocument();
    // The font-list worker reads the engine's font table.
    if (frame_) frame_->WaitForFontList();
    tavro::RemovePasswordPrompt();
    if (qtTranslator_) QCoreApplication::removeTranslator(qtTranslator_.get());
    qtTranslator_.reset();
    WriteSettingDword("ApplySkin", tavro::AppViewSettings().ApplySkin ? 1 : 0);
    if (engineStarted_) {
        ShutdownEngineGlobals();
        engineStarted_ = false;
    }
    editorModule_.reset();
    saveRecentFiles();
    const tavro::CommandLineValues &cmd = tavro::CommandLine();
    if (cmd.batchMode != tavro::kBatchNone && access(cmd.target.c_str(), F_OK) != 0) code = 1;
    if (shellPrintFailed_) code = 1;
    // This instance's temporary folder goes at process exit; the folders
    // of other running instances are never touched.
    return code;
}

void CTavroEditorApp::bindCommands() {
    using namespace tavro;
    frame_->setCommand(kCmdFileOpen, [this] { OnFileOpen(); });
    frame_->setCommand(kCmdFileClose, [this] { doc_->OnFileClose(); });
    frame_->setCommand(kCmdFileSave, [this] {
        if (doc_->CanSave()) doc_->OnFileSave();
    });
    // An unchanged document has nothing to save.
    frame_->setCommandRule(kCmdFileSave, [this] { return doc_->CanSave(); });
    frame_->setCommand(kCmdFileSaveAs, [this] { doc_->OnFileSaveAs(); });
    frame_->setCommand(kCmdSaveToTarget, [this] { doc_->SaveToCommandLineTarget(); });
    frame_->setCommand(kCmdAppAbout, [this] { OnAppAbout(); });
    frame_->setCommand(kCmdAppExit, [this] { frame_->close(); });
    frame_->setCommand(kCmdFitWidth, [this] { frame_->view()->fitWidth(); });
    frame_->setCommand(kCmdMergeFile, [this] { mergeFile(); });
    frame_->setCommand(kCmdNewDocument, [this] { newDocument(); });
    // The batch export writes every talk entry as text under the document's
    // title; the annotation layer has brought them up to date before.
    frame_->setCommand(kCmdAnnotExport, [this] {
        CPDFBook &book = book_->book();
        if (CTalkClient *talks = tavro::BookTalkClient(&book))
            talks->ExportTalksText(plat::Utf8ToUtf16(tavro::CommandLine().target), book.m_title);
    });
    frame_->setDocumentOpenedHandler([this](CPDFBook *book, intptr_t) {
        doc_->SetPathName(book_->GetFilePath(), true);
        titleChanged();
    });
    frame_->setCloseQuery([this] { return doc_->SaveModified(); });
    frame_->setDropHandler([this](const std::string &path) { OpenDocumentFile(path); });
    frame_->setRecentHandler([this](const std::string &path) { OpenDocumentFile(path); });
    frame_->SetRecentFiles(recent_.entries());
}

void CTavroEditorApp::startWorkers() {
    const std::time_t now = std::time(nullptr);
    workers_.emplace_back([now] { tavro::UpdateCheckThread(0, now); });
    const std::string address = tavro::DeploymentAddress(tavro::DeployedAddress::EventPage);
    if (address.empty()) return;
    workers_.emplace_back([address, now] {
        tavro::EventNoticeThread(
            address, now,
            [](std::function<void()> show) {
                if (QCoreApplication *qt = QCoreApplication::instance())
                    QMetaObject::invokeMethod(qt, std::move(show), Qt::QueuedConnection);
            },
            [](const tavro::EventNotice &notice) { tavro::ShowEventNotice(notice); });
    });
}

void CTavroEditorApp::mergeFile() {
    const std::string path = tavro::CommandLine().mergeFile;
    if (path.empty()) return;
    beginWaitCursor();
    if (doc_->SaveModified()) {
        doc_->SetModifiedFlag(false);
        if (doc_->OnOpenDocument(path)) {
            // A new, untitled document made from the merge file.
            const std::string untitled = tavro::ShellString(106, "Untitled");
            CPDFBook &book = book_->book();
            book.m_modified = 1;
            book.m_untitled = 1;
            book.m_title = plat::Utf8ToUtf16(untitled);
            doc_->SetTitle(untitled);
            doc_->SetModifiedFlag(true);
            frame_->view()->documentOpened();
            frame_->RebuildPageList(&book);
            titleChanged();
        }
    }
    endWaitCursor();
}

void CTavroEditorApp::newDocument() {
    if (!doc_->SaveModified()) return;
    CPDFBook &book = book_->book();
    if (book.IsOpen()) {
        frame_->OnDocEvent(DOC_EVENT_BEFORE_CLOSE, 0);
        book.CloseDocument();
    }
    const std::u16string title = plat::Utf8ToUtf16(tavro::ShellString(56, "New"));
    if (!book.CreateBlankDocument(tavro::BlankDocumentText().size(), &title)) return;
    book.m_untitled = 0;
    frame_->OnDocEvent(DOC_EVENT_DOC_OPENED, 1);
    frame_->RebuildPageList(&book);
}

int CTavroEditorApp::DoMessageBox(const std::string &text, unsigned type, unsigned) {
    plat::Prompt *prompt = plat::services().prompt;
    if (!prompt) return tavro::kIdCancel;
    if (!(type & kIconMask)) {
        const unsigned buttons = type & kButtonsMask;
        type |= buttons == tavro::kMbYesNo || buttons == tavro::kMbYesNoCancel ? kIconQuestion : tavro::kMbIconWarning;
    }
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int answer = int(prompt->messageBox(text, AppName(), type));
    QApplication::restoreOverrideCursor();
    return answer;
}

void CTavroEditorApp::OnAppAbout() {
    tavro::CAboutDlgEx dialog(frame_.get());
    dialog.exec();
}

void CTavroEditorApp::OnFileOpen() {
    plat::Prompt *prompt = plat::services().prompt;
    if (!prompt) return;
    plat::FileDialogRequest request;
    request.mode = plat::FileDialogRequest::Mode::Open;
    request.title = tavro::ShellString(kOpenTitleString, "Open");
    request.filters = tavro::FileFiltersFromText(tavro::ShellString(kOpenFilterString));
    request.filterIndex = 0;
    std::optional<plat::FileDialogResult> chosen = prompt->fileDialog(request);
    if (chosen && !chosen->paths.empty()) OpenDocumentFile(chosen->paths.front());
}

bool CTavroEditorApp::OpenDocumentFile(const std::string &path) {
    if (!doc_->SaveModified()) return false;
    const bool ok = doc_->OnOpenDocument(path);
    if (ok) {
        doc_->SetPathName(path, true);
        frame_->view()->documentOpened();
        frame_->ShowSecuredBadge(doc_->book().HasSecurityHandler());
        frame_->RebuildPageList(&book_->book());
        // The page a remote link asked for, on the first open only.
        int &page = tavro::CommandLine().startPage;
        if (firstOpen_ && page > 0) {
            doc_->book().SetCurrentPage(page);
            frame_->view()->showPage(page);
            page = 0;
        }
    } else {
        frame_->ShowSecuredBadge(false);
        frame_->view()->documentClosed();
        frame_->RebuildPageList(&book_->book());
    }
    firstOpen_ = false;
    titleChanged();
    return ok;
}

std::string CTavroEditorApp::frameTitle() const {
    const std::string title =
        doc_ && !doc_->GetTitle().empty() ? doc_->GetTitle() : tavro::ShellString(106, "Untitled");
    return title + " - " + AppName();
}

int CTavroEditorApp::messageBox(const std::string &text, unsigned flags, unsigned helpId) {
    return DoMessageBox(text, flags, helpId);
}

std::string CTavroEditorApp::chooseSavePath(const std::string &proposedName) {
    plat::Prompt *prompt = plat::services().prompt;
    if (!prompt) return {};
    plat::FileDialogRequest request;
    request.mode = plat::FileDialogRequest::Mode::Save;
    request.title = tavro::SaveAsTitle();
    request.filters = tavro::FileFiltersFromText(tavro::SaveAsFilter());
    std::vector<std::string> entries;
    ParseFileFilter(tavro::SaveAsFilter(), entries);
    request.filterIndex = FindFilterIndex(entries, "pdf") - 1;
    request.defaultExtension = "pdf";
    request.fileName = proposedName;
    std::optional<plat::FileDialogResult> chosen = prompt->fileDialog(request);
    return chosen && !chosen->paths.empty() ? chosen->paths.front() : std::string();
}

void CTavroEditorApp::addRecentFile(const std::string &path) {
    recent_.add(path);
    if (frame_) frame_->SetRecentFiles(recent_.entries());
}

void CTavroEditorApp::titleChanged() {
    if (frame_) frame_->setWindowTitle(QString::fromStdString(frameTitle()));
}

void CTavroEditorApp::beginWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
void CTavroEditorApp::endWaitCursor() { QApplication::restoreOverrideCursor(); }

void CTavroEditorApp::showNotice(bool show) {
    if (frame_) frame_->OnShowNotice(show);
}

void CTavroEditorApp::postViewCommand(int command) {
    if (frame_) frame_->postCommand(command);
}

bool CTavroEditorApp::captureView(int *x, int *y) {
    if (!frame_) return false;
    *x = frame_->view()->horizontalScrollBar()->value();
    *y = frame_->view()->verticalScrollBar()->value();
    return true;
}

void CTavroEditorApp::restoreView(int x, int y) {
    if (!frame_) return;
    frame_->view()->horizontalScrollBar()->setValue(x);
    frame_->view()->verticalScrollBar()->setValue(y);
}

void CTavroEditorApp::loadRecentFiles() {
    plat::Profile *profile = plat::services().profile;
    if (!profile) return;
    std::vector<std::string> files;
    for (size_t i = 1; i <= kRecentFileCount; ++i) {
        std::string path;
        if (plat::ReadString(*profile, ProfileKey(kRecentSection), "File" + std::to_string(i), &path))
            files.push_back(path);
    }
    recent_.assign(files);
}

void CTavroEditorApp::saveRecentFiles() {
    plat::Profile *profile = plat::services().profile;
    if (!profile) return;
    const std::vector<std::string> &files = recent_.entries();
    for (size_t i = 1; i <= kRecentFileCount; ++i) {
        const std::string name = "File" + std::to_string(i);
        if (i <= files.size())
            profile->write(ProfileKey(kRecentSection), name, plat::ProfileValue::String(files[i - 1]));
        else
            profile->deleteValue(ProfileKey(kRecentSection), name);
    }
}
