#include "forms/DocumentScripts.h"

#include "core/PDFValue.h"
#include "core/XRefTable.h"
#include "document/EngineDocument.h"
#include "document/LinkAction.h"
#include "forms/FormText.h"

namespace tavro {
namespace {

// Nodes of the JavaScript name tree visited at most (a file may make the
// tree cyclic or very wide; the depth alone does not bound the work).
constexpr int kMaxScriptTreeNodes = 100000;
constexpr int kMaxScriptTreeDepth = 64;

// The text of a JavaScript action as UTF-8; empty for any other kind.
std::string ScriptOf(const LinkAction &action) {
    if (action.GetKind() != actionJavaScript) return std::string();
    return TextStringToUtf8String(static_cast<const LinkJavaScript &>(action).script.get());
}

struct ScriptWalk {
    EngineDocument *document;
    std::vector<std::string> *list;
    int budget = kMaxScriptTreeNodes;
};

int CollectScripts(ScriptWalk &walk, const PDFValue &node, int depth) {
    if (!node.isDict() || depth > kMaxScriptTreeDepth || --walk.budget < 0) return 0;
    int count = 0;
    PDFValue names;
    node.dictGetResolved("Names", &names);
    if (names.isArray()) {
        const int pairs = names.arrayGetLength() / 2;
        for (int i = 0; i < pairs && walk.budget > 0; ++i, --walk.budget) {
            PDFValue value, raw;
            names.arrayGetResolved(2 * i + 1, &value);
            names.arrayGetRaw(2 * i + 1, &raw);
            if (tavro::LinkActionPtr action = LinkAction::Parse(walk.document, &value, &raw, nullptr, 0)) {
                const std::string text = ScriptOf(*action);
                if (!text.empty()) {
                    walk.list->push_back(text);
                    ++count;
                }
            }
            value.clear();
            raw.clear();
        }
    }
    names.clear();
    PDFValue kids;
    node.dictGetResolved("Kids", &kids);
    if (kids.isArray())
        for (int i = 0; i < kids.arrayGetLength() && walk.budget > 0; ++i) {
            PDFValue kid;
            kids.arrayGetResolved(i, &kid);
            count += CollectScripts(walk, kid, depth + 1);
            kid.clear();
        }
    kids.clear();
    return count;
}

}  // namespace

std::vector<std::pair<std::string, std::u16string>> DocumentInfoTexts(EngineDocument *doc) {
    std::vector<std::pair<std::string, std::u16string>> entries;
    if (!doc) return entries;
    PDFValue info;
    doc->getXRef()->getTrailerDict()->dictGetResolved("Info", &info);
    if (info.isDict()) {
        PDFDict *dict = info.getDict();
        for (int i = 0; i < dict->getLength(); ++i) {
            PDFValue value;
            info.dictGetResolvedAt(i, &value);
            if (value.isString()) entries.emplace_back(dict->getKey(i), TextStringToU16(value.getString()));
            value.clear();
        }
    }
    info.clear();
    return entries;
}

int CollectNameTreeScripts(EngineDocument *doc, const PDFValue &node, std::vector<std::string> *list, int depth) {
    ScriptWalk walk{doc, list};
    return CollectScripts(walk, node, depth);
}

std::vector<std::string> DocumentLevelScripts(EngineDocument *doc) {
    std::vector<std::string> list;
    if (!doc) return list;
    XRefTable *xref = doc->getXRef();
    PDFValue catalog, names, tree;
    xref->fetch(xref->getRootNum(), xref->getRootGen(), &catalog);
    if (catalog.isDict()) catalog.dictGetResolved("Names", &names);
    if (names.isDict()) names.dictGetResolved("JavaScript", &tree);
    if (tree.isDict()) CollectNameTreeScripts(doc, tree, &list);
    tree.clear();
    names.clear();
    catalog.clear();
    return list;
}

bool DocumentOpenAction(EngineDocument *doc, PDFValue *out) {
    out->clear();
    if (!doc) return false;
    XRefTable *xref = doc->getXRef();
    PDFValue catalog;
    xref->fetch(xref->getRootNum(), xref->getRootGen(), &catalog);
    if (catalog.isDict()) catalog.dictGetResolved("OpenAction", out);
    catalog.clear();
    if (out->isArray() || out->isDict()) return true;
    out->clear();
    return false;
}

std::vector<std::string> OpenActionScripts(EngineDocument *doc) {
    std::vector<std::string> list;
    PDFValue open;
    if (!DocumentOpenAction(doc, &open) || !open.isDict()) {
        open.clear();
        return list;
    }
    const LinkActionPtr first = LinkAction::Parse(doc, &open, &open, nullptr, 0);
    open.clear();
    if (!first) return list;
    std::vector<LinkActionPtr> chain;
    chain.push_back(first);
    CollectNextActions(doc, first.get(), &chain);
    for (const LinkActionPtr &action : chain)
        if (std::string script = ScriptOf(*action); !script.empty()) list.push_back(std::move(script));
    return list;
}

}  // namespace tavro
