// Developer tool: lists the form fields of a document, or fills, formats,
// flattens, imports and exports them and saves an incremental update.
//   tavro-form FILE --list
//   tavro-form IN -o OUT [--set NAME=VALUE] [--check NAME[#W]=on|off]
//              [--select NAME=I[,J]] [--flatten] [--import-fdf F] [--export-fdf F]
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/DynString.h"
#include "core/EngineError.h"
#include "document/EngineDocument.h"
#include "document/FdfFile.h"
#include "document/LinkAction.h"
#include "forms/AnnotValueFormat.h"
#include "forms/CFormModel.h"
#include "forms/FormText.h"
#include "forms/WriterFormServices.h"
#include "forms/XKvFDFWriter.h"
#include "platform/base/Utf16.h"
#include "writer/XTavroIncrementalWriter.h"

namespace {

std::string lastMessage;

void RememberMessage(void *data, int category, int64_t position, const char *message) {
    lastMessage = message ? message : "";
    fprintf(stderr, "%s\n", lastMessage.c_str());
}

int usage() {
    fprintf(stderr, "usage: tavro-form FILE --list\n"
                    "       tavro-form IN -o OUT [--set NAME=VALUE] [--check NAME[#W]=on|off] [--select NAME=I[,J]]\n"
                    "                  [--flatten] [--import-fdf F] [--export-fdf F]\n");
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
    FormTool(EngineDocument *doc, XTavroIncrementalWriter *writer)
        : editor(writer), annots(doc, writer), model(&annots) {
        model.Load(doc, &editor);
    }

    void list() {
        for (int n = 0; n < model.GetFieldCount(); ++n) {
            DynString *value = model.GetFieldValue(n);
            std::string pages;
            for (int m = 0; m < model.GetWidgetCount(n); ++m)
                pages += (m ? "," : "") + std::to_string(model.GetWidgetPage(n, m));
            printf("%d\t%s\t%s\t%d\t%s\t%s\n", n, Utf8(model.GetFieldName(n)).c_str(),
                   model.GetFieldType(n)->getCString(), model.GetFieldFlags(n), Utf8(value).c_str(), pages.c_str());
            DeleteDynString(value);
        }
    }

    int find(const std::string &name) { return model.FindFieldByName(plat::Utf8ToUtf16(name).c_str()); }

    // The format action's text on every widget, as the form-widget layer shows it.
    void showFormatted(int n) {
        auto *action = dynamic_cast<LinkJavaScript *>(model.GetFieldAction(n, "F"));
        if (!action || !action->script.get()) return;
        std::unique_ptr<AnnotValueFormat> format(CreateAnnotValueFormat(action->script.get()));
        if (!format) return;
        DynString *value = model.GetFieldValue(n);
        DynString *shown = format->Format(tavro::TextStringToU16(value).c_str());
        const std::u16string text = tavro::TextStringToU16(shown);
        for (int m = 0; m < model.GetWidgetCount(n); ++m)
            model.SetWidgetDisplayText(n, m, text.c_str(), format->IsNegativeRed());
        DeleteDynString(value);
        DeleteDynString(shown);
    }

    int set(const std::string &arg) {
        std::string name, value;
        if (!SplitAssignment(arg, &name, &value)) return usage();
        const int n = find(name);
        if (n < 0) return fail("no field " + name);
        if (!model.SetFieldValue(n, plat::Utf8ToUtf16(value).c_str())) return fail("the field takes no value: " + name);
        showFormatted(n);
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
        DynString *p = DynString::fromCStr(path.c_str());
        FdfFile fdf(p, nullptr);
        DeleteDynString(p);
        if (!fdf.isOk() || !fdf.getFields()) return fail("cannot read " + path);
        std::vector<std::pair<const DynString *, const DynString *>> pairs;
        for (int i = 0; i < fdf.getFields()->getCount(); ++i) {
            const FdfField *f = fdf.getFields()->getField(i);
            if (f && f->valid && f->fullName) pairs.emplace_back(f->fullName, f->value);
        }
        model.SetValuesByName(pairs);
        for (int n = 0; n < model.GetFieldCount(); ++n) showFormatted(n);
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

    int save(const std::string &path) { return editor.Save(path.c_str()) ? 0 : fail("cannot save " + path); }

private:
    tavro::WriterUpdateEditor editor;
    tavro::WriterAnnotService annots;
    CFormModel model;
};

}  // namespace

int main(int argc, char **argv) {
    SetEngineErrorCallback(RememberMessage, nullptr);
    const char *in = nullptr;
    const char *out = nullptr;
    bool listFields = false;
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
    if (!in || (!listFields && !out)) return usage();
    struct stat st;
    if (stat(in, &st) != 0) return fail(std::string("cannot open ") + in);
    auto *doc = new EngineDocument(DynString::fromCStr(in), nullptr, nullptr, nullptr);
    // The update goes after the file's bytes as they are.
    XTavroIncrementalWriter writer(int32_t(std::min<off_t>(st.st_size, INT32_MAX)));
    if (writer.AttachDocument(doc) != xwOk) return fail(std::string("cannot open ") + in);
    FormTool tool(writer.getDocument(), &writer);
    if (listFields) {
        tool.list();
        return 0;
    }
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
        if (result != 0) return result;
    }
    return tool.save(out);
}
