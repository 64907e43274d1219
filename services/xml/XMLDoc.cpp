#include "xml/XMLDoc.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/Utf16.h"

const char16_t *const kXmlDefaultEncoding = u"UTF-8";

namespace {

// Path result codes.
constexpr int kPathFound = 1;
constexpr int kPathNoDocument = 0;
constexpr int kPathMissing = -1;
constexpr int kPathHasChildren = -2;
constexpr int kPathBadName = -3;
constexpr int kCreatedElement = 2;  // added to SetPathText's result per element made

constexpr size_t kDeclarationWindow = 255;

std::string U8(const std::u16string &s) { return plat::Utf16ToUtf8(s); }
std::u16string U16(const std::string &s) { return plat::Utf8ToUtf16(s); }

bool EqualsNoCase(const std::string &a, const char *b) {
    const size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool StartsWithXml(const std::string &s) { return s.size() >= 3 && EqualsNoCase(s.substr(0, 3), "xml"); }

void StripTrailingBackslashes(std::string *s) {
    while (!s->empty() && s->back() == '\\') s->pop_back();
}

}  // namespace

namespace tavro {

std::string DeclaredXmlEncoding(const uint8_t *bytes, size_t count) {
    size_t i = 0;
    while (i < count && (bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n' || bytes[i] == ' ')) ++i;
    const std::string head(reinterpret_cast<const char *>(bytes) + i, std::min(count - i, kDeclarationWindow));
    if (head.compare(0, 5, "<?xml") != 0) return std::string();
    const size_t end = head.find("?>");
    if (end == std::string::npos) return std::string();
    const std::string decl = head.substr(0, end + 2);
    const size_t at = decl.find("encoding");
    if (at == std::string::npos || at <= 2) return std::string();
    size_t p = at + 8;
    while (p < decl.size() && std::strchr(" =\"'", decl[p]) && decl[p]) ++p;
    const size_t quote = decl.find_first_of("\"'", p);
    return quote == std::string::npos ? std::string() : decl.substr(p, quote - p);
}

void SplitPathHead(const std::string &path, std::string *head, std::string *tail) {
    const size_t dot = path.find('.');
    *head = path.substr(0, dot);
    *tail = dot == std::string::npos ? std::string() : path.substr(dot + 1);
    while (!head->empty() && head->back() == '.') head->pop_back();
    const size_t firstKept = tail->find_first_not_of('.');
    tail->erase(0, firstKept == std::string::npos ? tail->size() : firstKept);
}

int TakePathIndex(std::string *segment) {
    StripTrailingBackslashes(segment);
    int index = 0;
    if (segment->size() > 3 && segment->back() == ']') {
        const size_t open = segment->rfind('[');
        if (open == std::string::npos) {
            segment->clear();
        } else {
            // Digits up to the first other character; bounded to stay an int.
            for (size_t i = open + 1; i < segment->size() && std::isdigit(static_cast<unsigned char>((*segment)[i]));
                 ++i)
                index = index < 100000000 ? index * 10 + ((*segment)[i] - '0') : index;
            segment->erase(open);
        }
    }
    StripTrailingBackslashes(segment);
    return index;
}

bool IsValidXmlName(const std::string &name) {
    if (name.empty() || StartsWithXml(name)) return false;
    if (!IsAsciiLetter(name[0]) && name[0] != '_') return false;
    return name.find_first_of("[]@.\\/ <>") == std::string::npos;
}

std::string NormalizeXmlPath(const std::string &path) {
    std::string rest = path, out;
    while (!rest.empty()) {
        std::string head, tail;
        SplitPathHead(rest, &head, &tail);
        rest = tail;
        if (head.empty()) continue;
        if (!IsAsciiLetter(head[0]) && head[0] != '_') head.insert(0, "_");
        if (StartsWithXml(head)) head.insert(0, "_");
        for (char &c : head)
            if (std::strchr("<>() \\/", c)) c = '_';
        if (!out.empty()) out += '.';
        out += head;
    }
    return out;
}

xmlNodePtr SelectElement(xmlNodePtr from, const std::string &path) {
    if (!from) return nullptr;
    size_t slash = path.find('/');
    if (plat::NodeName(from) != path.substr(0, slash)) return nullptr;
    xmlNodePtr at = from;
    while (slash != std::string::npos && at) {
        size_t next = path.find('/', slash + 1);
        std::string step = path.substr(slash + 1, next == std::string::npos ? std::string::npos : next - slash - 1);
        std::vector<xmlNodePtr> children = plat::ElementChildren(at, &step);
        at = children.empty() ? nullptr : children.front();
        slash = next;
    }
    return at;
}

xmlNodePtr SelectElement(const plat::XmlDocument &document, const std::string &path) {
    return SelectElement(document.root(), path);
}

}  // namespace tavro

namespace {

using tavro::IsValidXmlName;
using tavro::SplitPathHead;
using tavro::TakePathIndex;

bool HasElementChildren(xmlNodePtr node) { return !plat::ElementChildren(node).empty(); }

// The head of a path with its index taken off.
struct Step {
    std::string head, tail;
    int index = 0;
};

Step NextStep(const std::string &path) {
    Step s;
    SplitPathHead(path, &s.head, &s.tail);
    StripTrailingBackslashes(&s.head);
    return s;
}

int GetNodePathText(xmlNodePtr element, const std::string &path, std::string *text) {
    Step s = NextStep(path);
    if (s.head.empty()) {
        if (HasElementChildren(element)) return kPathHasChildren;
        *text = plat::NodeText(element);
        return kPathFound;
    }
    s.index = TakePathIndex(&s.head);
    if (!IsValidXmlName(s.head)) return kPathBadName;
    const auto matches = plat::ElementChildren(element, &s.head);
    if (size_t(s.index) >= matches.size()) return kPathMissing;
    return GetNodePathText(matches[size_t(s.index)], s.tail, text);
}

int GetNodePathAttribute(xmlNodePtr element, const std::string &path, const std::string &name, std::string *text) {
    Step s = NextStep(path);
    if (!s.head.empty()) {
        if (s.head[0] == '@') return kPathBadName;
        s.index = TakePathIndex(&s.head);
        if (!IsValidXmlName(s.head)) return kPathBadName;
        const auto matches = plat::ElementChildren(element, &s.head);
        if (size_t(s.index) >= matches.size()) return kPathMissing;
        return GetNodePathAttribute(matches[size_t(s.index)], s.tail, name, text);
    }
    if (name.empty() || !IsValidXmlName(name)) return kPathBadName;
    for (const auto &a : plat::Attributes(element)) {
        if (a.first == name) {
            *text = a.second;
            return kPathFound;
        }
    }
    return kPathMissing;
}

// The element the attribute operations address, through existing elements.
int FindNodeForAttribute(xmlNodePtr element, const std::string &path, xmlNodePtr *found) {
    Step s = NextStep(path);
    if (s.head.empty()) {
        *found = element;
        return kPathFound;
    }
    if (s.head[0] == '@') return kPathBadName;
    s.index = TakePathIndex(&s.head);
    if (!IsValidXmlName(s.head)) return kPathBadName;
    const auto matches = plat::ElementChildren(element, &s.head);
    if (size_t(s.index) >= matches.size()) return kPathMissing;
    return FindNodeForAttribute(matches[size_t(s.index)], s.tail, found);
}

}  // namespace

CXMLDoc::CXMLDoc() = default;
CXMLDoc::~CXMLDoc() = default;
CFormXMLDoc::~CFormXMLDoc() = default;

plat::XmlDocumentRef CXMLDoc::freshDocument() {
    document_.reset();
    return std::make_shared<plat::XmlDocument>();
}

void CXMLDoc::ReportComError(const plat::XmlError &error) {
    char code[16];
    std::snprintf(code, sizeof code, "(%08lx)", static_cast<unsigned long>(uint32_t(error.code)));
    lastErrorText = U16(std::string(code) + error.message + "\n" + error.description + "\n");
    lastErrorCode = error.code;
}

void CXMLDoc::Close() {
    document_.reset();
    encoding_.clear();
}

plat::XmlDocumentRef CXMLDoc::LoadFile(const std::u16string &path) {
    plat::XmlDocumentRef doc = freshDocument();
    plat::XmlError error;
    if (access(U8(path).c_str(), F_OK) != 0) return nullptr;
    if (!doc->loadFile(U8(path), true, &error)) {
        if (error.code != plat::kXmlErrParse) ReportComError(error);
        return nullptr;
    }
    document_ = doc;
    return document_;
}

plat::XmlDocumentRef CXMLDoc::LoadXMLString(const std::u16string &text) {
    plat::XmlDocumentRef doc = freshDocument();
    const std::string utf8 = U8(text);
    // Wide text is Unicode whatever its declaration says.
    if (!doc->loadMemory(utf8.data(), utf8.size(), "UTF-8", true, nullptr)) return nullptr;
    if (doc->hasDeclaration())
        doc->setDeclaration(tavro::DeclaredXmlEncoding(reinterpret_cast<const uint8_t *>(utf8.data()), utf8.size()));
    document_ = doc;
    return document_;
}

plat::XmlDocumentRef CXMLDoc::LoadEncodedBuffer(const uint8_t *bytes, size_t count) {
    plat::XmlDocumentRef doc = freshDocument();
    const std::string declared = tavro::DeclaredXmlEncoding(bytes, count);
    const char *data = reinterpret_cast<const char *>(bytes);
    bool ok;
    if (EqualsNoCase(declared, "UTF-8") || EqualsNoCase(declared, "EUC-KR")) {
        // The declared encoding, converted by the parser (iconv for EUC-KR);
        // blanks before the declaration are skipped as the finder skips them.
        size_t skip = 0;
        while (skip < count && std::strchr("\t\r\n ", data[skip]) && data[skip]) ++skip;
        ok = doc->loadMemory(data + skip, count - skip, EqualsNoCase(declared, "UTF-8") ? "UTF-8" : "EUC-KR", false,
                             nullptr);
        if (ok && doc->hasDeclaration()) doc->setDeclaration(declared);
    } else {
        // Byte-order marks, other declarations and none: the parser detects
        // the encoding itself, from memory (no temporary file).
        ok = doc->loadMemory(data, count, nullptr, false, nullptr);
    }
    if (!ok) return nullptr;
    document_ = doc;
    return document_;
}

plat::XmlDocumentRef CXMLDoc::LoadEncodedString(const std::string &bytes) {
    return LoadEncodedBuffer(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
}

plat::XmlDocumentRef CXMLDoc::CreateNew(const std::u16string &encoding) {
    plat::XmlDocumentRef doc = freshDocument();
    encoding_.clear();
    doc->setDeclaration(U8(encoding));
    encoding_ = encoding;
    document_ = doc;
    return document_;
}

std::u16string CXMLDoc::GetXML() { return document_ ? U16(document_->serialize()) : std::u16string(); }

std::string CXMLDoc::GetXMLUtf8() {
    if (!document_) return std::string();
    std::string text = document_->serialize();
    const char *blank = "\r\n\t ";
    const size_t first = text.find_first_not_of(blank);
    text = first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(blank) - first + 1);
    const size_t end = text.find("?>");
    const size_t decl = text.find("<?xml ");
    if (end != std::string::npos && decl != std::string::npos && decl < end)
        text.erase(decl, std::min(text.size(), end + 3) - decl);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + text;
}

int CXMLDoc::SaveFile(const std::u16string &path) {
    if (!document_) return 0;
    plat::XmlError error;
    if (!document_->save(U8(path), &error)) {
        ReportComError(error);
        unlink(U8(path).c_str());
        return 0;
    }
    return 1;
}

void CXMLDoc::SetEncoding(const std::u16string &encoding) {
    encoding_ = encoding;
    if (!document_) {
        CreateNew(encoding);
        return;
    }
    // The declaration is held by the document rather than as a node: setting
    // it covers every case of replacing or adding one.
    document_->setDeclaration(U8(encoding));
}

xmlNodePtr CXMLDoc::pathTopElement(const std::string &path, std::string *tail) {
    Step s = NextStep(path);
    s.index = TakePathIndex(&s.head);
    if (!plat::IsValidName(s.head)) {
        ReportComError({plat::kXmlErrName, "Expected token.", s.head});
        return nullptr;
    }
    const auto matches = plat::ElementsNamed(document_->raw(), s.head);
    if (size_t(s.index) >= matches.size()) return nullptr;
    *tail = s.tail;
    return matches[size_t(s.index)];
}

int CXMLDoc::GetPathText(const std::u16string &path, std::u16string *text) {
    if (!document_) return kPathNoDocument;
    std::string tail;
    xmlNodePtr top = pathTopElement(tavro::NormalizeXmlPath(U8(path)), &tail);
    if (!top) return kPathMissing;
    std::string out;
    const int r = GetNodePathText(top, tail, &out);
    if (r == kPathFound && text) *text = U16(out);
    return r;
}

namespace {

// Writes text at the path below parent (an element, or the document node),
// creating missing elements. Returns the result code; a DOM failure comes
// back through *error with 0.
int SetNodePathText(xmlDocPtr doc, xmlNodePtr parent, const std::string &path, const std::string &text,
                    plat::XmlError *error) {
    const bool atDocument = parent == reinterpret_cast<xmlNodePtr>(doc);
    Step s = NextStep(path);
    if (s.head.empty()) {
        if (atDocument) return kPathBadName;
        if (HasElementChildren(parent)) return kPathHasChildren;
        plat::SetNodeText(parent, text);
        return kPathFound;
    }
    s.index = TakePathIndex(&s.head);
    if (!IsValidXmlName(s.head)) return kPathBadName;
    const auto matches = plat::ElementChildren(parent, &s.head);
    if (size_t(s.index) < matches.size()) return SetNodePathText(doc, matches[size_t(s.index)], s.tail, text, error);
    // A document has one root element at most.
    if (atDocument && (xmlDocGetRootElement(doc) || s.index > 0)) {
        *error = {plat::kXmlErrName, "Only one top level element is allowed in an XML document.", s.head};
        return 0;
    }
    xmlNodePtr reference = matches.empty() ? nullptr : matches.back()->next;
    int created = 0;
    xmlNodePtr last = nullptr;
    for (size_t have = matches.size(); have <= size_t(s.index); ++have) {
        xmlNodePtr e = plat::NewElement(doc, s.head, error);
        if (!e) return 0;
        last = reference ? xmlAddPrevSibling(reference, e) : xmlAddChild(parent, e);
        ++created;
    }
    const int r = SetNodePathText(doc, last, s.tail, text, error);
    return r < kPathFound ? r : r + kCreatedElement * created;
}

}  // namespace

int CXMLDoc::SetPathText(const std::u16string &path, const std::u16string &text) {
    const std::string normalized = tavro::NormalizeXmlPath(U8(path));
    if (!document_) CreateNew(kXmlDefaultEncoding);
    Step s = NextStep(normalized);
    s.index = TakePathIndex(&s.head);
    if (!plat::IsValidName(s.head)) {
        ReportComError({plat::kXmlErrName, "Expected token.", s.head});
        return 0;
    }
    plat::XmlError error;
    xmlDocPtr doc = document_->raw();
    const std::string value = U8(text);
    const auto matches = plat::ElementsNamed(doc, s.head);
    int r;
    if (size_t(s.index) < matches.size()) {
        r = SetNodePathText(doc, matches[size_t(s.index)], s.tail, value, &error);
    } else {
        const auto roots = plat::ElementChildren(reinterpret_cast<xmlNodePtr>(doc));
        if (roots.size() == 1)
            r = SetNodePathText(doc, roots[0], normalized, value, &error);
        else
            r = SetNodePathText(doc, reinterpret_cast<xmlNodePtr>(doc), normalized, value, &error);
    }
    if (error.code) {
        ReportComError(error);
        return 0;
    }
    return r;
}

int CXMLDoc::GetPathAttribute(const std::u16string &path, const std::u16string &name, std::u16string *text) {
    if (!document_) return kPathNoDocument;
    std::string tail;
    xmlNodePtr top = pathTopElement(U8(path), &tail);
    if (!top) return kPathMissing;
    std::string out;
    const int r = GetNodePathAttribute(top, tail, U8(name), &out);
    if (r == kPathFound && text) *text = U16(out);
    return r;
}

int CXMLDoc::SetPathAttribute(const std::u16string &path, const std::u16string &name, const std::u16string &text) {
    if (!document_) return kPathNoDocument;
    std::string tail;
    xmlNodePtr top = pathTopElement(U8(path), &tail);
    if (!top) return kPathMissing;
    xmlNodePtr target = nullptr;
    const int r = FindNodeForAttribute(top, tail, &target);
    if (r != kPathFound) return r;
    const std::string attr = U8(name);
    if (attr.empty() || !IsValidXmlName(attr)) return kPathBadName;
    plat::XmlError error;
    if (!plat::SetAttribute(target, attr, U8(text), &error)) {
        ReportComError(error);
        return kPathMissing;
    }
    return 0;
}

void CXMLDoc::mergeNode(xmlNodePtr source, const std::string &prefix) {
    const std::string path = prefix.empty() ? plat::NodeName(source) : prefix + "." + plat::NodeName(source);
    const std::u16string wide = U16(path);
    for (const auto &a : plat::Attributes(source)) SetPathAttribute(wide, U16(a.first), U16(a.second));
    if (!source->children) {
        SetPathText(wide, std::u16string());
        return;
    }
    for (xmlNodePtr c = source->children; c; c = c->next) {
        if (plat::IsElement(c))
            mergeNode(c, path);
        else if (c->type == XML_TEXT_NODE)
            SetPathText(wide, U16(plat::NodeText(c)));
    }
}

plat::XmlDocumentRef CXMLDoc::mergeLoaded(plat::XmlDocument &source) {
    // The source's elements are walked while the target changes; the
    // nesting of a merged document is bounded by the parser's depth limit.
    for (xmlNodePtr root : plat::ElementChildren(reinterpret_cast<xmlNodePtr>(source.raw()))) mergeNode(root, "");
    return document_;
}

plat::XmlDocumentRef CXMLDoc::MergeXMLText(const std::u16string &text) {
    if (!document_) return LoadXMLString(text);
    plat::XmlDocument source;
    const std::string utf8 = U8(text);
    if (!source.loadMemory(utf8.data(), utf8.size(), "UTF-8", false, nullptr)) return document_;
    return mergeLoaded(source);
}

plat::XmlDocumentRef CXMLDoc::MergeXMLFile(const std::u16string &path) {
    if (!document_) return LoadFile(path);
    plat::XmlDocument source;
    plat::XmlError error;
    if (!source.loadFile(U8(path), false, &error)) {
        if (error.code != plat::kXmlErrParse) {
            ReportComError(error);
            Close();
        }
        return document_;
    }
    return mergeLoaded(source);
}

bool CXMLDoc::MergeInto(CXMLDoc &other) {
    if (document_)
        other.MergeXMLText(GetXML());
    else
        other.Close();
    return other.document() != nullptr;
}

CXMLElement::CXMLElement(plat::XmlDocumentRef document, xmlNodePtr element)
    : document_(std::move(document)), element_(element) {}
CXMLElement::~CXMLElement() = default;

std::u16string CXMLElement::GetAttribute(const std::u16string &name) const {
    std::string v;
    return plat::GetAttribute(element_, U8(name), &v) ? U16(v) : std::u16string();
}

int32_t CXMLElement::GetAttributeInt(const std::u16string &name) const {
    const std::string v = U8(GetAttribute(name));
    // Decimal digits only, so the locale does not matter.
    const long long n = std::strtoll(v.c_str(), nullptr, 10);
    return n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : int32_t(n);
}

double CXMLElement::GetAttributeDouble(const std::u16string &name) const {
    std::string v = U8(GetAttribute(name));
    size_t p = v.find_first_not_of(" \t\r\n\v\f");
    if (p == std::string::npos) return 0;
    if (v[p] == '+') ++p;
    double d = 0;
    // from_chars reads the C format whatever the locale.
    const auto r = std::from_chars(v.data() + p, v.data() + v.size(), d);
    return r.ec == std::errc() ? d : 0;
}

bool CXMLElement::GetAttributeBool(const std::u16string &name) const {
    const std::string v = U8(GetAttribute(name));
    return EqualsNoCase(v, "Y") || EqualsNoCase(v, "true") || EqualsNoCase(v, "yes");
}

void CXMLElement::SetAttribute(const std::u16string &name, const std::u16string &text) {
    plat::SetAttribute(element_, U8(name), U8(text), nullptr);
}

void CXMLElement::SetAttributeInt(const std::u16string &name, int32_t value) {
    SetAttribute(name, U16(std::to_string(value)));
}

void CXMLElement::SetAttributeDouble(const std::u16string &name, double value) {
    constexpr int kDecimals = 3;
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, kDecimals);
    SetAttribute(name, U16(std::string(buf, r.ec == std::errc() ? r.ptr : buf)));
}

void CXMLElement::SetAttributeBool(const std::u16string &name, bool value) { SetAttribute(name, value ? u"Y" : u"N"); }
