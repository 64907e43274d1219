#pragma once
// Gives a form its scripts through the incremental writer: calculation and
// format actions on fields, the form's calculation order and document-level
// scripts in the catalog's JavaScript name tree, saved as an update after
// the file's bytes. Header only: the tests that include it link the writer.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/DynString.h"
#include "core/XRefTable.h"
#include "document/EngineDocument.h"
#include "document/FormFieldTree.h"
#include "support/engine/DocumentTestUtil.h"
#include "writer/XPDObj.h"
#include "writer/XTavroIncrementalWriter.h"

namespace tavro::test {

// A PDF literal string holding text.
inline std::string PdfLiteral(const std::string &text) {
    std::string out = "(";
    for (char c : text) {
        if (c == '\\' || c == '(' || c == ')') out += '\\';
        out += c;
    }
    return out + ")";
}

// A JavaScript action's dictionary.
inline std::string JavaScriptAction(const std::string &script) {
    return "<< /S /JavaScript /JS " + PdfLiteral(script) + " >>";
}

// The scripts of one field; empty ones are left out.
struct FieldScripts {
    std::string field;      // full name
    std::string calculate;  // AA C; the field joins the calculation order
    std::string format;     // AA F
};

namespace detail {

// The dictionary at parent[key] for editing: the referenced object's
// through the writer, or the inline one (made when absent).
inline PDFDict *EditableDict(XTavroIncrementalWriter &w, PDFDict *parent, const char *key) {
    PDFValue raw;
    parent->getRaw(key, &raw);
    if (raw.isReference()) {
        XPDObj *o = w.EditObject(raw.getRefNum(), raw.getRefGen());
        raw.clear();
        return o && o->value.isDict() ? o->value.getDict() : nullptr;
    }
    raw.clear();
    if (!parent->hasKey(key)) {
        PDFValue fresh;
        fresh.initDict(parent->getXRef());
        parent->set(key, fresh);
    }
    PDFDictEntry *e = parent->findEntry(key);
    return e && e->value.isDict() ? e->value.getDict() : nullptr;
}

inline void SetParsed(XRefTable *xref, PDFDict *dict, const char *key, const std::string &text) {
    PDFValue v;
    ParseValueText(xref, text, &v);
    dict->set(key, v);
}

}  // namespace detail

// Writes in with the scripts to out; false when a field (an ASCII name) is
// missing or the file cannot be written.
inline bool AddFormScripts(const std::string &in, const std::string &out, const std::vector<FieldScripts> &fields,
                           const std::vector<std::string> &documentScripts) {
    struct stat st;
    if (stat(in.c_str(), &st) != 0) return false;
    XTavroIncrementalWriter w(int32_t(st.st_size));
    if (w.AttachDocument(new EngineDocument(DynString::fromCStr(in.c_str()), nullptr, nullptr, nullptr)) != xwOk)
        return false;
    EngineDocument *doc = w.getDocument();
    XRefTable *xref = doc->getXRef();
    FormFieldTree tree(doc);
    std::string order;
    for (const FieldScripts &f : fields) {
        FormFieldNode *node = nullptr;
        // Full names are stored as UTF-16BE text (ASCII names here).
        for (int i = 0; i < tree.getCount(); ++i)
            if (tree.getField(i)->getFullName() && tree.getField(i)->getFullName()->toStdString() == Utf16BE(f.field))
                node = tree.getField(i);
        if (!node) return false;
        XPDObj *o = w.EditObject(node->getRef().num, node->getRef().gen);
        if (!o || !o->value.isDict()) return false;
        std::string actions = "<<";
        if (!f.calculate.empty()) actions += " /C " + JavaScriptAction(f.calculate);
        if (!f.format.empty()) actions += " /F " + JavaScriptAction(f.format);
        detail::SetParsed(xref, o->value.getDict(), "AA", actions + " >>");
        if (!f.calculate.empty())
            order += " " + std::to_string(node->getRef().num) + " " + std::to_string(node->getRef().gen) + " R";
    }
    XPDObj *catalog = w.EditObject(xref->getRootNum(), xref->getRootGen());
    if (!catalog || !catalog->value.isDict()) return false;
    if (!order.empty()) {
        PDFDict *form = detail::EditableDict(w, catalog->value.getDict(), "AcroForm");
        if (!form) return false;
        detail::SetParsed(xref, form, "CO", "[" + order + " ]");
    }
    if (!documentScripts.empty()) {
        PDFDict *names = detail::EditableDict(w, catalog->value.getDict(), "Names");
        if (!names) return false;
        std::string nameTree = "<< /Names [";
        for (size_t i = 0; i < documentScripts.size(); ++i)
            nameTree += " " + PdfLiteral("script" + std::to_string(i)) + " " + JavaScriptAction(documentScripts[i]);
        detail::SetParsed(xref, names, "JavaScript", nameTree + " ] >>");
    }
    return w.SaveToFile(out.c_str()) == xwOk;
}

}  // namespace tavro::test
