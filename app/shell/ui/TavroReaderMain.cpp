// TavroReader: the reader's program. "--screenshot OUT.png [--wait-ms N]
// [--size WxH] [STEP]... FILE" saves a picture of the window after opening
// FILE and running the steps (--command, --click, --dblclick, --drag,
// --key, --type, --ime, --answer, --save-as, --dump-panes) and ends.
// "--timing" prints each start-up step with its time to standard error.
#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/StartupTiming.h"
#include "book/EngineStartup.h"
#include "bookscripts/BookPageEdits.h"
#include "bookscripts/BookScriptService.h"
#include "content/font/SubstituteCache.h"
#include "forms/js/PDFJSApi.h"
#include "forms/quiz/book/BookQuizService.h"
#include "shell/CommandLine.h"
#include "shell/ScreenshotOptions.h"
#include "shell/ui/CTavroEditorApp.h"
#include "shell/ui/ScreenshotRun.h"

int main(int argc, char **argv) {
    if (std::any_of(argv + 1, argv + argc, [](const char *a) { return std::strcmp(a, "--timing") == 0; }))
        plat::EnableStartupTiming();
    plat::StartupStep qtStart("Qt start");
    QApplication qt(argc, argv);
    qtStart.finish();
    // Qt has taken its own options out of the arguments.
    std::vector<std::string> args(argv, argv + argc);
    args.erase(std::remove(args.begin() + 1, args.end(), "--timing"), args.end());
    tavro::ScreenshotOptions shot = tavro::TakeScreenshotOptions(args);
    if (!shot.error.empty()) {
        fprintf(stderr, "TavroReader: %s\n", shot.error.c_str());
        return 2;
    }
    tavro::SetProgramArguments(args);
    // Stand-in faces for fonts a page names but does not embed, as found
    // by earlier runs: most starts load no font configuration rules.
    tavro::UseSubstituteCache(tavro::DefaultSubstituteCacheFile());

    // Document scripts run in the program (ExitInstance ends the engine).
    tavro::SetScriptEngineStart({tavro::StartScriptEngine, PDFJS_Shutdown});
    // Books register with it and reach their fields through the form model.
    tavro::InstallBookScripts();
    // Player books check, mark and grade their quizzes.
    tavro::InstallBookQuiz();
    // Saves after a redaction write the document whole and compacted.
    tavro::BookServiceFactory services = tavro::GetBookServiceFactory();
    services.saveCompacted = tavro::SaveCompactedDocument;
    tavro::SetBookServiceFactory(services);
    CTavroEditorApp::Options options;
    if (shot.enabled) {
        options.width = shot.width;
        options.height = shot.height;
        options.serviceAddresses = {shot.serviceUrl, shot.adUrl};
        options.caFile = shot.caFile;
    }
    CTavroEditorApp app(options);
    std::unique_ptr<tavro::ScreenshotRun> run;
    if (shot.enabled) {
        run = std::make_unique<tavro::ScreenshotRun>(app, shot);
        run->start();
    }
    if (!app.InitInstance()) return app.ExitInstance() ? app.ExitInstance() : 1;
    if (run) run->startupDone();
    if (!run || !run->done()) qt.exec();
    const int code = app.ExitInstance();
    return run ? run->exitCode() : code;
}
