#include "TavroRedact.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "annotations/edit/book/EditorAnnotService.h"
#include "annotations/load/LoadingAnnotManager.h"
#include "base/Utf16.h"
#include "book/CPDFBook.h"
#include "book/UpdateEditingService.h"
#include "bookscripts/BookFormModel.h"
#include "bookscripts/BookPageEdits.h"
#include "forms/js/PDFJSApi.h"
#include "forms/js/PDFJSEngine.h"
#include "panes/BlackmarkPaneCore.h"
#include "panes/RedactPatterns.h"
#include "panes/RedactionOptionsCore.h"
#include "tavro/ScriptLibrary.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"

namespace tavro {
namespace {

// Questions are answered Yes; messages go to standard error.
class AnsweringPrompt : public plat::Prompt {
public:
    plat::Answer messageBox(const plat::MessageBoxRequest &request) override {
        if (request.buttons == plat::Buttons::Ok) fprintf(stderr, "%s\n", request.text.c_str());
        return request.buttons == plat::Buttons::YesNo ? plat::Answer::Yes : plat::Answer::Ok;
    }
    std::optional<plat::FileDialogResult> fileDialog(const plat::FileDialogRequest &) override { return {}; }
    std::optional<plat::ColorRef> chooseColor(plat::ColorRef) override { return {}; }
    std::optional<plat::FontChoice> chooseFont(const plat::FontChoice &) override { return {}; }
    plat::Answer runDialog(const std::string &, plat::DialogFields &) override { return plat::Answer::Cancel; }
    std::unique_ptr<plat::Progress> beginProgress(const std::string &, bool) override { return nullptr; }
};

class PrintingHost : public BlackmarkPaneHost {
public:
    void setStatus(const std::u16string &) override {}
    void showSearching(bool) override {}
    void rowsAppended(int, int) override {}
    void rowsCleared() override {}
    int textWidth(const std::u16string &text) override { return int(text.size()); }
};

class OptionsHost : public RedactionOptionsHost {
public:
    void setStatus(const std::u16string &) override {}
    void showScanning(bool) override {}
    void treeReset() override {}
    void rowChanged(int, size_t) override {}
};

struct RedactArgs {
    std::string file, find, save, remove;
    int pattern = -1;
    bool regex = false, matchCase = false, markAll = false, apply = false;
};

int Usage() {
    fprintf(stderr, "usage: tavro-book FILE --redact-find TEXT|--redact-pattern 0-3 [--regex] [--case] [--mark all]\n"
                    "                  [--apply-redactions [--remove ROWS|all]] [--save OUT.pdf]\n");
    return 2;
}

// The rows named by "all" or numbers 0..12 with commas; false for another.
bool ParseRows(const std::string &text, std::vector<int> *rows) {
    if (text == "all") {
        for (int r = 0; r < kOptRowCount; ++r) rows->push_back(r);
        return true;
    }
    size_t at = 0;
    while (at <= text.size()) {
        const size_t end = std::min(text.find(',', at), text.size());
        const std::string item = text.substr(at, end - at);
        char *stop = nullptr;
        const long r = strtol(item.c_str(), &stop, 10);
        if (item.empty() || *stop || r < 0 || r >= kOptRowCount) return false;
        rows->push_back(int(r));
        at = end + 1;
    }
    return true;
}

void PrintRows(const BlackmarkPaneCore &core) {
    for (const SearchRow &row : core.rows()) {
        if (row.hit < 0) {
            printf("%s %s\n", plat::Utf16ToUtf8(row.column0).c_str(), plat::Utf16ToUtf8(row.column1).c_str());
            continue;
        }
        std::u16string text = row.column1;
        if (row.length > 0) {
            text.insert(size_t(row.before + row.length), u"]");
            text.insert(size_t(row.before), u"[");
        }
        printf("     %s\n", plat::Utf16ToUtf8(text).c_str());
    }
}

void PrintTree(const RedactionOptionsCore &options) {
    for (int c = 0; c < kOptCatCount; ++c) {
        printf("%s\n", plat::Utf16ToUtf8(RedactionOptionsCore::CategoryText(OptionCategory(c))).c_str());
        for (int r = 0; r < kOptRowCount; ++r) {
            const OptionRowView &v = options.row(r);
            if (v.category != c) continue;
            printf("  %2d %s [%s]", r, plat::Utf16ToUtf8(v.text).c_str(),
                   v.state == kOptRemove ? "remove"
                   : v.state == kOptKeep ? "keep"
                                         : "-");
            for (int page : v.pages) printf(" %d", page);
            printf("\n");
        }
    }
}

int Run(const RedactArgs &a) {
    BookServiceFactory f = GetBookServiceFactory();
    f.editing = MakeUpdateEditingService;
    f.annotEditing = MakeAnnotEditingService;
    f.annotManager = MakeLayerlessAnnotManager;
    f.talk = MakeBookTalkService;
    f.formModel = MakeBookFormModel;
    f.saveCompacted = SaveCompactedDocument;
    SetBookServiceFactory(f);
    AnsweringPrompt prompt;
    plat::Services services = plat::services();
    services.prompt = &prompt;
    plat::ScopedServices installed(services);
    const bool scripts = a.regex || a.pattern >= 0;
    if (scripts && !PDFJS_Init(plat::Utf8ToUtf16(std::string(ScriptLibraryText())))) {
        fprintf(stderr, "error: the script engine did not start\n");
        return 1;
    }
    int code = 0;
    {
        CPDFBook book(kEditorBookName);
        if (!book.OpenFile(a.file)) {
            printf("error: %s\n", plat::Utf16ToUtf8(book.GetErrorText()).c_str());
            code = 1;
        } else {
            book.CreateUndoStack();
            PrintingHost host;
            BlackmarkPaneCore core(&host);
            core.SetBook(&book);
            core.options().regexBox = a.regex;
            core.options().caseSensitive = a.matchCase;
            core.options().patternMode = a.pattern >= 0;
            core.options().pattern = a.pattern;
            core.Start(plat::Utf8ToUtf16(a.find));
            // The page loop's ticks, one after the other.
            while (core.searching()) core.OnTimer();
            PrintRows(core);
            for (int page : core.unsearchedPages()) printf("not searched: page %d\n", page);
            printf("found on %d pages\n", core.resultCount());
            if (a.markAll) printf("marked: %d\n", core.AddRedactAll());
            core.SetBook(nullptr);
            if (a.apply) {
                OptionsHost optionsHost;
                RedactionOptionsCore options(&optionsHost, &book);
                options.FindHiddenData();
                while (options.scanning()) options.OnTimer();
                std::vector<int> rows;
                ParseRows(a.remove, &rows);
                for (int r : rows)
                    if (!options.rowChecked(r)) options.Toggle(r);
                PrintTree(options);
                options.Apply();
                for (int page : options.failedPages()) printf("not applied: page %d\n", page);
            }
            if (!a.save.empty() && book.SaveCopyAs(a.save) != 1) {
                printf("error: the document could not be saved\n");
                code = 1;
            } else if (!a.save.empty()) {
                printf("saved: %s\n", a.save.c_str());
            }
        }
    }
    if (scripts) PDFJSEngine::ShutdownLibrary();
    return code;
}

}  // namespace

int RunRedactTool(int argc, char **argv) {
    RedactArgs a;
    bool any = false;
    for (int i = 1; i < argc; ++i)
        if (!strncmp(argv[i], "--redact-", 9)) any = true;
    if (!any) return -1;
    for (int i = 1; i < argc; ++i) {
        const std::string s = argv[i];
        const bool hasValue = i + 1 < argc;
        if (s == "--redact-find" && hasValue) {
            a.find = argv[++i];
        } else if (s == "--redact-pattern" && hasValue) {
            const std::string v = argv[++i];
            if (v.size() != 1 || v[0] < '0' || v[0] >= '0' + kRedactPatternCount) return Usage();
            a.pattern = v[0] - '0';
        } else if (s == "--regex") {
            a.regex = true;
        } else if (s == "--case") {
            a.matchCase = true;
        } else if (s == "--mark" && hasValue && std::string(argv[i + 1]) == "all") {
            a.markAll = true;
            ++i;
        } else if (s == "--apply-redactions") {
            a.apply = true;
        } else if (s == "--remove" && hasValue) {
            a.remove = argv[++i];
            std::vector<int> rows;
            if (!ParseRows(a.remove, &rows)) return Usage();
        } else if (s == "--save" && hasValue) {
            a.save = argv[++i];
        } else if (!s.empty() && s[0] != '-' && a.file.empty()) {
            a.file = s;
        } else {
            return Usage();
        }
    }
    if (a.file.empty() || (a.find.empty() && a.pattern < 0)) return Usage();
    return Run(a);
}

}  // namespace tavro
