#include "xml/XmlDom.h"

#include <libxml/parser.h>
#include <libxml/xmlsave.h>

#include <cstdio>
#include <cstring>

namespace plat {

namespace {

// No network, no DTD, no entity substitution; libxml2's own limits on depth
// and sizes stay on (no XML_PARSE_HUGE).
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

const xmlChar *X(const std::string &s) { return reinterpret_cast<const xmlChar *>(s.c_str()); }

std::string S(const xmlChar *s) { return s ? std::string(reinterpret_cast<const char *>(s)) : std::string(); }

void SetError(XmlError *error, int32_t code, std::string message, std::string description = std::string()) {
    if (!error) return;
    error->code = code;
    error->message = std::move(message);
    error->description = std::move(description);
}

// Entity references are never expanded: they go, with the internal subset
// that declares them.
void DropEntities(xmlDocPtr doc) {
    std::vector<xmlNodePtr> refs, stack;
    for (xmlNodePtr n = doc->children; n; n = n->next) stack.push_back(n);
    while (!stack.empty()) {
        xmlNodePtr n = stack.back();
        stack.pop_back();
        if (n->type == XML_ENTITY_REF_NODE) {
            refs.push_back(n);
            continue;
        }
        if (n->type == XML_DTD_NODE) continue;
        for (xmlNodePtr c = n->children; c; c = c->next) stack.push_back(c);
    }
    for (xmlNodePtr n : refs) {
        xmlUnlinkNode(n);
        xmlFreeNode(n);
    }
    if (doc->intSubset) {
        xmlDtdPtr dtd = doc->intSubset;
        xmlUnlinkNode(reinterpret_cast<xmlNodePtr>(dtd));
        doc->intSubset = nullptr;
        xmlFreeDtd(dtd);
    }
}

// Holds a parser context for one parse.
struct ParserContext {
    ParserContext() : ctxt(xmlNewParserCtxt()) {}
    ~ParserContext() {
        if (ctxt) xmlFreeParserCtxt(ctxt);
    }
    xmlParserCtxtPtr ctxt;
};

std::string Trimmed(const char *message) {
    std::string m = message ? message : "";
    while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
    return m;
}

}  // namespace

XmlDocument::XmlDocument() : doc_(xmlNewDoc(BAD_CAST "1.0")) {}

XmlDocument::~XmlDocument() {
    if (doc_) xmlFreeDoc(doc_);
}

void XmlDocument::reset() {
    if (doc_) xmlFreeDoc(doc_);
    doc_ = xmlNewDoc(BAD_CAST "1.0");
    hasDeclaration_ = false;
    encoding_.clear();
}

bool XmlDocument::finishParse(xmlDocPtr doc, const char *, size_t, XmlError *error) {
    if (!doc) return false;
    DropEntities(doc);
    if (doc_) xmlFreeDoc(doc_);
    doc_ = doc;
    hasDeclaration_ = doc->standalone != -1;  // -1: no declaration at all
    encoding_ = S(doc->encoding);
    return true;
}

bool XmlDocument::loadMemory(const char *data, size_t size, const char *encoding, bool keepBlanks, XmlError *error) {
    reset();
    ParserContext p;
    if (!p.ctxt || size > size_t(INT32_MAX)) {
        SetError(error, kXmlErrParse, "The document could not be parsed.");
        return false;
    }
    const int options = kParseOptions | (keepBlanks ? 0 : XML_PARSE_NOBLANKS);
    xmlDocPtr doc = xmlCtxtReadMemory(p.ctxt, data ? data : "", int(size), nullptr, encoding, options);
    if (!doc || !p.ctxt->wellFormed) {
        if (doc) xmlFreeDoc(doc);
        const int32_t code = p.ctxt->lastError.domain == XML_FROM_I18N ? kXmlErrEncoding : kXmlErrParse;
        SetError(error, code, "The document is not well-formed.", Trimmed(p.ctxt->lastError.message));
        return false;
    }
    return finishParse(doc, data, size, error);
}

bool XmlDocument::loadFile(const std::string &path, bool keepBlanks, XmlError *error) {
    reset();
    ParserContext p;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) {
        SetError(error, kXmlErrFile, "The system cannot locate the object specified.", path);
        return false;
    }
    std::fclose(f);
    if (!p.ctxt) return false;
    const int options = kParseOptions | (keepBlanks ? 0 : XML_PARSE_NOBLANKS);
    xmlDocPtr doc = xmlCtxtReadFile(p.ctxt, path.c_str(), nullptr, options);
    if (!doc || !p.ctxt->wellFormed) {
        if (doc) xmlFreeDoc(doc);
        SetError(error, kXmlErrParse, "The document is not well-formed.", Trimmed(p.ctxt->lastError.message));
        return false;
    }
    return finishParse(doc, nullptr, 0, error);
}

void XmlDocument::setDeclaration(const std::string &encoding) {
    hasDeclaration_ = true;
    encoding_ = encoding;
}

void XmlDocument::removeDeclaration() {
    hasDeclaration_ = false;
    encoding_.clear();
}

xmlNodePtr XmlDocument::root() const { return doc_ ? xmlDocGetRootElement(doc_) : nullptr; }

namespace {

// The document's nodes (without a declaration) in one encoding.
bool SerializeNodes(xmlDocPtr doc, const char *encoding, std::string *out) {
    xmlBufferPtr buf = xmlBufferCreate();
    if (!buf) return false;
    xmlSaveCtxtPtr save = xmlSaveToBuffer(buf, encoding, XML_SAVE_NO_DECL);
    if (!save) {
        xmlBufferFree(buf);
        return false;
    }
    const long written = xmlSaveDoc(save, doc);
    xmlSaveClose(save);
    if (written >= 0) out->assign(reinterpret_cast<const char *>(xmlBufferContent(buf)), size_t(xmlBufferLength(buf)));
    xmlBufferFree(buf);
    return written >= 0;
}

std::string Declaration(const std::string &encoding) {
    std::string d = "<?xml version=\"1.0\"";
    if (!encoding.empty()) d += " encoding=\"" + encoding + "\"";
    return d + "?>\n";
}

}  // namespace

std::string XmlDocument::serialize() const {
    std::string body;
    if (!doc_ || !SerializeNodes(doc_, "UTF-8", &body)) return std::string();
    return hasDeclaration_ ? Declaration(encoding_) + body : body;
}

bool XmlDocument::save(const std::string &path, XmlError *error) const {
    if (!doc_) {
        SetError(error, kXmlErrNoDocument, "Invalid pointer");
        return false;
    }
    const std::string encoding = hasDeclaration_ && !encoding_.empty() ? encoding_ : "UTF-8";
    std::string body;
    if (!SerializeNodes(doc_, encoding.c_str(), &body)) {
        SetError(error, kXmlErrEncoding, "The encoding is not supported.", encoding);
        return false;
    }
    const std::string text = (hasDeclaration_ ? Declaration(encoding_) : std::string()) + body;
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) {
        SetError(error, kXmlErrSave, "The system cannot find the path specified.", path);
        return false;
    }
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (std::fclose(f) != 0 || !ok) {
        SetError(error, kXmlErrSave, "The file could not be written.", path);
        return false;
    }
    return true;
}

std::string NodeName(xmlNodePtr node) { return node ? S(node->name) : std::string(); }

std::string NodeText(xmlNodePtr node) {
    if (!node) return std::string();
    xmlChar *c = xmlNodeGetContent(node);
    std::string s = S(c);
    xmlFree(c);
    return s;
}

void SetNodeText(xmlNodePtr node, const std::string &text) {
    if (!node) return;
    while (node->children) {
        xmlNodePtr c = node->children;
        xmlUnlinkNode(c);
        xmlFreeNode(c);
    }
    // A text node takes the text as it is: no entity references are read.
    if (!text.empty()) xmlAddChild(node, xmlNewDocTextLen(node->doc, X(text), int(text.size())));
}

bool IsElement(xmlNodePtr node) { return node && node->type == XML_ELEMENT_NODE; }

std::vector<xmlNodePtr> ElementChildren(xmlNodePtr node, const std::string *name) {
    std::vector<xmlNodePtr> out;
    if (!node) return out;
    for (xmlNodePtr c = node->children; c; c = c->next)
        if (IsElement(c) && (!name || S(c->name) == *name)) out.push_back(c);
    return out;
}

std::vector<xmlNodePtr> ElementsNamed(xmlDocPtr doc, const std::string &name) {
    std::vector<xmlNodePtr> out;
    if (!doc) return out;
    // Pre-order walk without recursion: the depth is the document's.
    xmlNodePtr n = doc->children;
    while (n) {
        if (IsElement(n) && S(n->name) == name) out.push_back(n);
        if (n->children && n->type == XML_ELEMENT_NODE) {
            n = n->children;
            continue;
        }
        while (n && !n->next) {
            n = n->parent;
            if (n == reinterpret_cast<xmlNodePtr>(doc)) n = nullptr;
        }
        if (n) n = n->next;
    }
    return out;
}

bool GetAttribute(xmlNodePtr element, const std::string &name, std::string *value) {
    if (!IsElement(element)) return false;
    xmlAttrPtr a = xmlHasProp(element, X(name));
    if (!a) return false;
    xmlChar *v = xmlNodeListGetString(element->doc, a->children, 1);
    if (value) *value = S(v);
    xmlFree(v);
    return true;
}

bool IsValidName(const std::string &name) { return !name.empty() && xmlValidateName(X(name), 0) == 0; }

bool SetAttribute(xmlNodePtr element, const std::string &name, const std::string &value, XmlError *error) {
    if (!IsElement(element)) {
        SetError(error, kXmlErrNoDocument, "Invalid pointer");
        return false;
    }
    if (!IsValidName(name)) {
        SetError(error, kXmlErrName, "This name may not contain the given character.", name);
        return false;
    }
    // xmlSetProp keeps the value as text; no entity references are read.
    xmlSetProp(element, X(name), X(value));
    return true;
}

std::vector<std::pair<std::string, std::string>> Attributes(xmlNodePtr element) {
    std::vector<std::pair<std::string, std::string>> out;
    if (!IsElement(element)) return out;
    for (xmlAttrPtr a = element->properties; a; a = a->next) {
        xmlChar *v = xmlNodeListGetString(element->doc, a->children, 1);
        out.emplace_back(S(a->name), S(v));
        xmlFree(v);
    }
    return out;
}

xmlNodePtr NewElement(xmlDocPtr doc, const std::string &name, XmlError *error) {
    if (!IsValidName(name)) {
        SetError(error, kXmlErrName, "This name may not contain the given character.", name);
        return nullptr;
    }
    return xmlNewDocNode(doc, nullptr, X(name), nullptr);
}

}  // namespace plat
