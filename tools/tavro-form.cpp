// Developer tool: lists the form fields of a document, or fills, formats,
// flattens, imports and exports them and saves an incremental update.
// With --scripts the document's scripts run as the reader runs them: the
// information and document-level scripts and the open action's at open,
// the calculation order after each --set, then the format actions' display
// texts.
//   tavro-form FILE --list
//   tavro-form IN -o OUT [--scripts] [--set NAME=VALUE] [--check NAME[#W]=on|off]
//              [--select NAME=I[,J]] [--flatten] [--import-fdf F] [--export-fdf F]
//              [--eval JS] [--action NAME[#W] TRIGGER]
//   tavro-form FILE --scripts --eval JS   (prints the result and the last error)
//   tavro-form IN -o OUT --grade QUIZ | --reset-quiz QUIZ   (prints the score text)
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "TavroFormQuiz.h"
#include "TavroFormXfdf.h"
#include "book/InfoScript.h"
#include "content/EngineConfig.h"
#include "core/DynStringPtr.h"
#include "core/EngineError.h"
#include "core/XRefTable.h"
#include "document/EngineDocument.h"
#include "document/FdfFile.h"
#include "document/LinkAction.h"
#include "forms/CFormModel.h"
#include "forms/DocumentScripts.h"
#include "forms/FieldDisplay.h"
#include "forms/FormText.h"
#include "forms/WriterFormServices.h"
#include "forms/XKvFDFWriter.h"
#include "forms/js/FormCalculation.h"
#include "forms/js/PDFJSApi.h"
#include "forms/js/PDFJSEngine.h"
#include "forms/js/ScriptDocument.h"
#include "platform/base/Utf16.h"
#include "tavro/ScriptLibrary.h"
#include "writer/XTavroIncrementalWriter.h"

namespace {

std::string lastMessage;

void RememberMessage(void *data, int category, int64_t position, const char *message) {
    lastMessage = message ? message : "";
    fprintf(stderr, "%s\n", lastMessage.c_str());
}

int usage() {
    fprintf(stderr, "usage: tavro-form FILE --list\n"
                    "       tavro-form IN -o OUT [--scripts] [--set NAME=VALUE] [--check NAME[#W]=on|off]\n"
                    "                  [--select NAME=I[,J]] [--flatten] [--import-fdf F] [--export-fdf F]\n"
                    "                  [--eval JS] [--action NAME[#W] TRIGGER]\n"
                    "       tavro-form FILE --scripts --eval JS\n"
                    "       tavro-form PDF --export-xfdf F [--annots] [--fields] | PDF -o OUT --import-xfdf F\n"
                    "       tavro-form PDF -o OUT --grade QUIZ | PDF -o OUT --reset-quiz QUIZ\n");
    return 2;
}

int fail(const std::string &what) {
    printf("error: %s%s%s%s\n", what.c_str(), lastMessage.empty() ? "" : " (", lastMessage.c_str(),
           lastMessage.empty() ? "" : ")");
    return 1;
}

std::string Utf8(const DynString *text) { return tavro::TextStringToUtf8String(text); }

struct Op {
    std::string name;
    std::string arg;
    std::string arg2 = {};
};

// The document's uid in the script engine.
constexpr char16_t kScriptUid[] = u"tavro-form";

// The document as the script host sees it: the tool's form model, no view.
class ToolScriptDocument : public tavro::ScriptDocument {
public:
    ToolScriptDocument(CFormModel *modelA, int pagesA) : model(modelA), pages(pagesA) {}
    CFormModel *GetFormModel() override { return model; }
    plat::Window *GetViewWindow() override { return nullptr; }
    int GetPageCount() override { return pages; }
    int GetCurrentPage() override { return page; }
    void GoToPage(int p) override { page = p; }

private:
    CFormModel *model;
    int pages;
    int page = 1;
};

// The script engine for one run of the tool; ended at exit.
class ToolScripts {
public:
    ~ToolScripts() {
        if (!started) return;
        PDFJS_UnregisterDocument(kScriptUid);
        PDFJS_Shutdown();
    }
    bool start(EngineDocument *doc, tavro::ScriptDocument *scriptDoc) {
        started = PDFJS_Init(plat::Utf8ToUtf16(tavro::ScriptLibraryText()));
        if (!started) return false;
        PDFJS_RegisterDocument(kScriptUid, scriptDoc);
        // As the reader opens a document: its information, its own scripts,
        // then the scripts of its open action.
        std::vector<std::string> scripts;
        const std::string info = tavro::BuildInfoScript(tavro::DocumentInfoTexts(doc));
        if (!info.empty()) scripts.push_back(info);
        for (std::string &s : tavro::DocumentLevelScripts(doc)) scripts.push_back(std::move(s));
        for (std::string &s : tavro::OpenActionScripts(doc)) scripts.push_back(std::move(s));
        for (const std::string &script : scripts) run(script);
        return true;
    }
    void run(const std::string &script) {
        PDFJS_SelectDocument(kScriptUid);
        PDFJS_RunScript(plat::Utf8ToUtf16(script));
        PDFJS_Unlock(kScriptUid);
        reportError();
    }
    // The result and the last error.
    void eval(const std::string &script) {
        PDFJS_SelectDocument(kScriptUid);
        const std::string result = PDFJSEngine::Get()->RunScriptToString(script);
        PDFJS_Unlock(kScriptUid);
        printf("%s\n", result.c_str());
        printf("error %d: %s\n", PDFJS_GetLastErrorNumber(), plat::Utf16ToUtf8(PDFJS_GetLastError()).c_str());
    }
    void fieldEvent(const std::u16string &field, const std::u16string &trigger, const std::u16string &script) {
        PDFJS_SelectDocument(kScriptUid);
        PDFJS_RunFieldEvent(field.c_str(), field.c_str(), trigger.c_str(), script);
        PDFJS_Unlock(kScriptUid);
        reportError();
    }
    bool isStarted() const { return started; }

private:
    void reportError() {
        if (PDFJS_GetLastErrorNumber() != 0)
            fprintf(stderr, "script error %d: %s\n", PDFJS_GetLastErrorNumber(),
                    plat::Utf16ToUtf8(PDFJS_GetLastError()).c_str());
    }
    bool started = false;
};

// NAME=VALUE split at the first "=".
bool SplitAssignment(const std::string &arg, std::string *name, std::string *value) {
    const size_t eq = arg.find('=');
    if (eq == std::string::npos) return false;
    *name = arg.substr(0, eq);
    *value = arg.substr(eq + 1);
    return true;
}

class FormTool {
public:
    FormTool(EngineDocument *docA, XTavroIncrementalWriter *writer)
        : doc(docA), editor(writer), annots(docA, writer), model(&annots), scriptDoc(&model, docA->getPageCount()) {
        model.Load(docA, &editor);
    }

    bool startScripts() { return scripts.start(doc, &scriptDoc); }

    void list() {
        for (int n = 0; n < model.GetFieldCount(); ++n) {
            const tavro::DynStringPtr value = model.GetFieldValue(n);
            std::string pages;
            for (int m = 0; m < model.GetWidgetCount(n); ++m)
                pages += (m ? "," : "") + std::to_string(model.GetWidgetPage(n, m));
            printf("%d\t%s\t%s\t%d\t%s\t%s\n", n, Utf8(model.GetFieldName(n)).c_str(),
                   model.GetFieldType(n)->getCString(), model.GetFieldFlags(n), Utf8(value.get()).c_str(),
                   pages.c_str());
        }
    }

    int find(const std::string &name) { return model.FindFieldByName(plat::Utf8ToUtf16(name).c_str()); }

    int set(const std::string &arg) {
        std::string name, value;
        if (!SplitAssignment(arg, &name, &value)) return usage();
        const int n = find(name);
        if (n < 0) return fail("no field " + name);
        if (!model.SetFieldValue(n, plat::Utf8ToUtf16(value).c_str())) return fail("the field takes no value: " + name);
        // As the form-widget layer does after an edit: the calculations,
        // then every field's display text.
        if (scripts.isStarted()) {
            tavro::RunCalculationOrder(model, kScriptUid, tavro::TextStringToU16(model.GetFieldName(n)));
            tavro::ShowFormattedValues(model);
        } else {
            tavro::ShowFormattedValue(model, n);
        }
        return 0;
    }

    int check(const std::string &arg) {
        std::string name, state;
        if (!SplitAssignment(arg, &name, &state) || (state != "on" && state != "off")) return usage();
        int m = 0;
        if (const size_t hash = name.rfind('#'); hash != std::string::npos) {
            m = atoi(name.c_str() + hash + 1);
            name.resize(hash);
        }
        const int n = find(name);
        if (n < 0) return fail("no field " + name);
        if (!model.CheckBox(n, m, state == "on")) return fail("not a check box or radio: " + name);
        return 0;
    }

    int select(const std::string &arg) {
        std::string name, list;
        if (!SplitAssignment(arg, &name, &list)) return usage();
        const int n = find(name);
        if (n < 0) return fail("no field " + name);
        std::vector<int32_t> indices;
        for (size_t at = 0; at <= list.size();) {
            const size_t comma = std::min(list.find(',', at), list.size());
            if (comma > at) indices.push_back(int32_t(atoi(list.substr(at, comma - at).c_str())));
            at = comma + 1;
        }
        if (!model.SetSelectedIndices(n, indices.data(), int(indices.size()), -1))
            return fail("not a choice field: " + name);
        return 0;
    }

    int importFdf(const std::string &path) {
        FdfFile fdf(tavro::MakeDynString(path.c_str()).get(), nullptr);
        if (!fdf.isOk() || !fdf.getFields()) return fail("cannot read " + path);
        std::vector<std::pair<const DynString *, const DynString *>> pairs;
        for (int i = 0; i < fdf.getFields()->getCount(); ++i) {
            const FdfField *f = fdf.getFields()->getField(i);
            if (f && f->valid && f->fullName) pairs.emplace_back(f->fullName.get(), f->value.get());
        }
        model.SetValuesByName(pairs);
        tavro::ShowFormattedValues(model);
        return 0;
    }

    int exportFdf(const std::string &path, const std::string &pdfPath, XTavroIncrementalWriter *writer) {
        XKvFDFWriter fdf(writer->GetTempFolder().c_str());
        if (!fdf.isOk()) return fail("cannot make the FDF writer");
        const size_t slash = pdfPath.rfind('/');
        fdf.SetFileName(plat::Utf8ToUtf16(slash == std::string::npos ? pdfPath : pdfPath.substr(slash + 1)).c_str());
        fdf.SetOriginalId(writer->getFileId1().c_str());
        fdf.SetModifiedId((writer->getFileId2().empty() ? writer->getFileId1() : writer->getFileId2()).c_str());
        if (model.ExportToFdf(&fdf) == 0) return fail("no field values to export");
        if (fdf.WriteToFile(path.c_str()) != 0) return fail("cannot write " + path);
        return 0;
    }

    int flatten() { return model.FlattenAllFields() ? 0 : fail("flattening failed"); }

    int eval(const std::string &script) {
        if (!scripts.isStarted()) return fail("--eval needs --scripts");
        scripts.eval(script);
        return 0;
    }

    // The JavaScript action of a field (or of its widget W) for a trigger:
    // U, D, E, X, Fo, Bl or C.
    int action(const std::string &target, const std::string &trigger) {
        if (!scripts.isStarted()) return fail("--action needs --scripts");
        std::string name = target;
        int m = -1;
        if (const size_t hash = name.rfind('#'); hash != std::string::npos) {
            m = atoi(name.c_str() + hash + 1);
            name.resize(hash);
        }
        const int n = find(name);
        if (n < 0) return fail("no field " + name);
        tavro::LinkActionPtr own = m >= 0 ? widgetAction(n, m, trigger) : nullptr;
        LinkAction *found = m >= 0 ? own.get() : model.GetFieldAction(n, trigger.c_str());
        auto *js = dynamic_cast<LinkJavaScript *>(found);
        const std::u16string script = js ? tavro::TextStringToU16(js->script.get()) : std::u16string();
        if (script.empty()) return fail("no script for " + trigger + " on " + target);
        scripts.fieldEvent(plat::Utf8ToUtf16(name), plat::Utf8ToUtf16(trigger), script);
        if (trigger == "C") tavro::ShowFormattedValues(model);
        return 0;
    }

    int save(const std::string &path) { return editor.Save(path.c_str()) ? 0 : fail("cannot save " + path); }

private:
    // The widget's own action: A for the trigger U, else its AA entry.
    tavro::LinkActionPtr widgetAction(int n, int m, const std::string &trigger) {
        const int32_t num = model.GetWidgetObjNum(n, m);
        if (num <= 0) return nullptr;
        PDFValue widget, actions, value, raw;
        XRefTable *xref = doc->getXRef();
        const XRefEntry *entry = xref->getEntry(num);
        xref->fetch(num, entry ? entry->gen : 0, &widget);
        if (widget.isDict() && trigger == "U") widget.dictGetResolved("A", &value);
        if (widget.isDict() && !value.isDict()) {
            value.clear();
            widget.dictGetResolved("AA", &actions);
            if (actions.isDict()) {
                actions.dictGetResolved(trigger.c_str(), &value);
                actions.dictGetRaw(trigger.c_str(), &raw);
            }
        }
        tavro::LinkActionPtr action = value.isDict() ? LinkAction::Parse(doc, &value, &raw, nullptr, 0) : nullptr;
        widget.clear();
        actions.clear();
        value.clear();
        raw.clear();
        return action;
    }

    EngineDocument *doc;
    tavro::WriterUpdateEditor editor;
    tavro::WriterAnnotService annots;
    CFormModel model;
    ToolScriptDocument scriptDoc;
    // Last: the engine ends before the model it reads.
    ToolScripts scripts;
};

}  // namespace

int main(int argc, char **argv) {
    SetEngineErrorCallback(RememberMessage, nullptr);
    // The installed fonts stand for the standard ones, whose metrics lay
    // out the text of rebuilt appearances.
    EngineConfig config(nullptr);
    config.addSystemFontDirs(nullptr);
    tavro::SetEngineConfig(&config);
    if (const int xfdf = tavro::RunFormXfdfTool(argc, argv); xfdf >= 0) return xfdf;
    if (const int quiz = tavro::RunFormQuizTool(argc, argv); quiz >= 0) return quiz;
    const char *in = nullptr;
    const char *out = nullptr;
    bool listFields = false, withScripts = false;
    std::vector<Op> ops;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--list") {
            listFields = true;
        } else if (a == "-o" && i + 1 < argc) {
            out = argv[++i];
        } else if ((a == "--set" || a == "--check" || a == "--select" || a == "--import-fdf" || a == "--export-fdf") &&
                   i + 1 < argc) {
            ops.push_back({a, argv[++i]});
        } else if (a == "--eval" && i + 1 < argc) {
            ops.push_back({a, argv[++i]});
        } else if (a == "--action" && i + 2 < argc) {
            ops.push_back({a, argv[i + 1], argv[i + 2]});
            i += 2;
        } else if (a == "--scripts") {
            withScripts = true;
        } else if (a == "--flatten") {
            ops.push_back({a, ""});
        } else if (a[0] == '-') {
            return usage();
        } else if (!in) {
            in = argv[i];
        } else {
            return usage();
        }
    }
    const bool evalOnly = !out && withScripts && !ops.empty() &&
                          std::all_of(ops.begin(), ops.end(), [](const Op &op) { return op.name == "--eval"; });
    if (!in || (!listFields && !out && !evalOnly)) return usage();
    struct stat st;
    if (stat(in, &st) != 0) return fail(std::string("cannot open ") + in);
    auto *doc = new EngineDocument(DynString::fromCStr(in), nullptr, nullptr, nullptr);
    // The update goes after the file's bytes as they are.
    XTavroIncrementalWriter writer(int64_t(st.st_size));
    if (writer.AttachDocument(doc) != xwOk) return fail(std::string("cannot open ") + in);
    FormTool tool(writer.getDocument(), &writer);
    if (listFields) {
        tool.list();
        return 0;
    }
    if (withScripts && !tool.startScripts()) return fail("cannot start the script engine");
    for (const Op &op : ops) {
        int result = 0;
        if (op.name == "--set")
            result = tool.set(op.arg);
        else if (op.name == "--check")
            result = tool.check(op.arg);
        else if (op.name == "--select")
            result = tool.select(op.arg);
        else if (op.name == "--flatten")
            result = tool.flatten();
        else if (op.name == "--import-fdf")
            result = tool.importFdf(op.arg);
        else if (op.name == "--export-fdf")
            result = tool.exportFdf(op.arg, in, &writer);
        else if (op.name == "--eval")
            result = tool.eval(op.arg);
        else if (op.name == "--action")
            result = tool.action(op.arg, op.arg2);
        if (result != 0) return result;
    }
    return out ? tool.save(out) : 0;
}
