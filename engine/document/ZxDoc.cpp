#include "document/ZxDoc.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/DynString.h"
#include "core/StrHash.h"

namespace {

using OwnedString = std::unique_ptr<DynString>;

OwnedString Bytes(const char *start, const char *stop) {
    return OwnedString(DynString::fromBytes(start, int(stop - start)));
}

constexpr int kAttrBuckets = 7;
constexpr uint32_t kMaxCodePoint = 0x7fffffff;
const char kUtf8Bom[] = "\xEF\xBB\xBF";

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsNameStart(char c) {
    const auto u = static_cast<unsigned char>(c);
    return c == ':' || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || u >= 0x80;
}

bool IsNameChar(char c) { return IsNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9'); }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// u as UTF-8, up to the six-byte form for 31-bit values.
void AppendUtf8(DynString *out, uint32_t u) {
    if (u < 0x80) {
        out->appendChar(char(u));
        return;
    }
    int n;
    uint8_t lead;
    if (u < 0x800) {
        n = 2;
        lead = 0xc0;
    } else if (u < 0x10000) {
        n = 3;
        lead = 0xe0;
    } else if (u < 0x200000) {
        n = 4;
        lead = 0xf0;
    } else if (u < 0x4000000) {
        n = 5;
        lead = 0xf8;
    } else {
        n = 6;
        lead = 0xfc;
    }
    char bytes[6];
    for (int i = n - 1; i > 0; --i) {
        bytes[i] = char(0x80 | (u & 0x3f));
        u >>= 6;
    }
    bytes[0] = char(lead | u);
    out->appendBytes(bytes, n);
}

}  // namespace

// ---------------------------------------------------------------------------
// Nodes

ZxNode::~ZxNode() = default;

void ZxNode::addChild(std::unique_ptr<ZxNode> node) {
    node->parent = this;
    node->next = nullptr;
    if (lastChild)
        lastChild->next = node.get();
    else
        firstChild = node.get();
    lastChild = node.get();
    children.push_back(std::move(node));
}

ZxElement *ZxNode::findElement(const char *name) {
    // Depth first without recursion: the tree may be as deep as the
    // parser allows.
    std::vector<ZxNode *> pending{this};
    while (!pending.empty()) {
        ZxNode *n = pending.back();
        pending.pop_back();
        if (n->isElementNamed(name)) return static_cast<ZxElement *>(n);
        std::vector<ZxNode *> kids;
        for (ZxNode *c = n->getFirstChild(); c; c = c->getNextSibling()) kids.push_back(c);
        pending.insert(pending.end(), kids.rbegin(), kids.rend());
    }
    return nullptr;
}

std::vector<ZxElement *> ZxNode::findChildElements(const char *name) {
    std::vector<ZxElement *> list;
    for (ZxNode *c = getFirstChild(); c; c = c->getNextSibling())
        if (c->isElementNamed(name)) list.push_back(static_cast<ZxElement *>(c));
    return list;
}

ZxXMLDecl::ZxXMLDecl(OwnedString v, OwnedString e, bool s)
    : version(std::move(v)), encoding(std::move(e)), standalone(s) {}

ZxElement::ZxElement(OwnedString n) : name(std::move(n)), attrs(std::make_unique<StrHash>(false, kAttrBuckets)) {}

ZxElement::~ZxElement() = default;

bool ZxElement::isElementNamed(const char *n) const { return name->compareCStr(n) == 0; }

ZxAttr *ZxElement::findAttr(const char *attrName) const { return static_cast<ZxAttr *>(attrs->lookupCStr(attrName)); }

void ZxElement::addAttr(std::unique_ptr<ZxAttr> attr) {
    attr->parent = this;
    attr->next = nullptr;
    if (!attrList.empty()) attrList.back()->next = attr.get();
    attrs->add(attr->name.get(), attr.get());
    attrList.push_back(std::move(attr));
}

const DynString *ZxElement::getText() const {
    ZxNode *first = getFirstChild();
    return first && first->isCharData() ? static_cast<ZxCharData *>(first)->getData() : nullptr;
}

void ZxDoc::addChild(std::unique_ptr<ZxNode> node) {
    if (!xmlDecl && node->isXMLDecl()) xmlDecl = static_cast<ZxXMLDecl *>(node.get());
    if (!docTypeDecl && node->isDocTypeDecl()) docTypeDecl = static_cast<ZxDocTypeDecl *>(node.get());
    if (!root && node->isElement()) root = static_cast<ZxElement *>(node.get());
    ZxNode::addChild(std::move(node));
}

// ---------------------------------------------------------------------------
// Parsing

std::unique_ptr<ZxDoc> ZxDoc::parse(const char *data, uint32_t length) {
    // Every text is a part of the buffer: a buffer a string can hold keeps
    // each within bounds.
    if (!data || length > uint32_t(INT32_MAX)) return nullptr;
    auto doc = std::make_unique<ZxDoc>();
    doc->cur = data;
    doc->end = data + length;
    // A UTF-8 byte-order mark may start the text (metadata packets carry one).
    if (doc->atText(kUtf8Bom)) doc->cur += 3;
    doc->skipSpace();
    if (doc->atText("<?xml") && doc->end - doc->cur > 5 && (IsSpace(doc->cur[5]) || doc->cur[5] == '?'))
        doc->parseXMLDecl(doc.get());
    doc->parseMisc(doc.get());
    if (doc->atText("<!DOCTYPE")) {
        doc->parseDocType(doc.get());
        doc->parseMisc(doc.get());
    }
    if (doc->cur < doc->end && *doc->cur == '<') doc->parseElement(doc.get(), 0);
    doc->parseMisc(doc.get());
    if (!doc->root) return nullptr;
    return doc;
}

bool ZxDoc::atText(const char *s) const {
    const size_t n = std::strlen(s);
    return size_t(end - cur) >= n && std::memcmp(cur, s, n) == 0;
}

void ZxDoc::skipSpace() {
    while (cur < end && IsSpace(*cur)) ++cur;
}

OwnedString ZxDoc::parseName() {
    const char *start = cur;
    if (cur < end && IsNameStart(*cur)) {
        ++cur;
        while (cur < end && IsNameChar(*cur)) ++cur;
    }
    return Bytes(start, cur);
}

OwnedString ZxDoc::parseQuoted() {
    if (cur >= end || (*cur != '"' && *cur != '\'')) return std::make_unique<DynString>();
    const char quote = *cur++;
    const char *start = cur;
    while (cur < end && *cur != quote) ++cur;
    OwnedString value = Bytes(start, cur);
    if (cur < end) ++cur;
    return value;
}

void ZxDoc::parseXMLDecl(ZxNode *parentNode) {
    cur += 5;
    skipSpace();
    OwnedString version;
    OwnedString encoding;
    bool standalone = false;
    const char *keys[3] = {"version", "encoding", "standalone"};
    for (int k = 0; k < 3; ++k) {
        if (!atText(keys[k])) continue;
        cur += std::strlen(keys[k]);
        skipSpace();
        if (cur < end && *cur == '=') ++cur;
        skipSpace();
        OwnedString value = parseQuoted();
        skipSpace();
        if (k == 0)
            version = std::move(value);
        else if (k == 1)
            encoding = std::move(value);
        else
            standalone = value->view() == "yes";
    }
    if (atText("?>")) cur += 2;
    if (!version) version.reset(DynString::fromCStr("1.0"));
    parentNode->addChild(std::make_unique<ZxXMLDecl>(std::move(version), std::move(encoding), standalone));
}

void ZxDoc::parseMisc(ZxNode *parentNode) {
    for (;;) {
        if (atText("<!--")) {
            parseComment(parentNode);
        } else if (atText("<?")) {
            parsePI(parentNode);
        } else if (cur < end && IsSpace(*cur)) {
            ++cur;
        } else {
            return;
        }
    }
}

void ZxDoc::parseDocType(ZxNode *parentNode) {
    cur += 9;
    skipSpace();
    OwnedString name = parseName();
    skipSpace();
    enum { outside, literal, subset, subsetLiteral } state = outside;
    char quote = 0;
    while (cur < end) {
        const char c = *cur++;
        if (state == outside) {
            if (c == '"' || c == '\'') {
                quote = c;
                state = literal;
            } else if (c == '[') {
                state = subset;
            } else if (c == '>') {
                break;
            }
        } else if (state == literal || state == subsetLiteral) {
            if (c == quote) state = state == literal ? outside : subset;
        } else if (c == '"' || c == '\'') {
            quote = c;
            state = subsetLiteral;
        } else if (c == ']') {
            state = outside;
        }
    }
    parentNode->addChild(std::make_unique<ZxDocTypeDecl>(std::move(name)));
}

void ZxDoc::parseElement(ZxNode *parentNode, int depth) {
    if (depth >= kMaxNesting) {
        // Nesting beyond the bound ends the parse.
        cur = end;
        return;
    }
    ++cur;  // '<'
    auto owned = std::make_unique<ZxElement>(parseName());
    ZxElement *element = owned.get();
    for (;;) {
        skipSpace();
        if (!parseAttr(element)) break;
    }
    parentNode->addChild(std::move(owned));
    if (atText("/>")) {
        cur += 2;
    } else if (cur < end && *cur == '>') {
        ++cur;
        parseContent(element, depth);
    }
}

bool ZxDoc::parseAttr(ZxElement *element) {
    if (cur >= end || !IsNameStart(*cur)) return false;
    OwnedString name = parseName();
    skipSpace();
    if (cur >= end || *cur != '=') return false;
    ++cur;
    skipSpace();
    if (cur >= end || (*cur != '"' && *cur != '\'')) return false;
    const char quote = *cur++;
    auto value = std::make_unique<DynString>();
    while (cur < end && *cur != quote) {
        if (*cur == '&') {
            parseReference(value.get(), quote);
        } else {
            const char *start = cur;
            while (cur < end && *cur != quote && *cur != '&') ++cur;
            value->appendBytes(start, int(cur - start));
        }
    }
    if (cur < end) ++cur;
    element->addAttr(std::make_unique<ZxAttr>(std::move(name), std::move(value)));
    return true;
}

void ZxDoc::parseContent(ZxElement *element, int depth) {
    const std::string_view name = element->getName()->view();
    while (cur < end) {
        // "</name" not followed by more of a longer name.
        if (atText("</") && size_t(end - cur - 2) >= name.size() &&
            std::memcmp(cur + 2, name.data(), name.size()) == 0 &&
            (size_t(end - cur - 2) == name.size() || !IsNameChar(cur[2 + name.size()]))) {
            cur += 2 + name.size();
            skipSpace();
            if (cur < end && *cur == '>') ++cur;
            return;
        }
        if (atText("<?")) {
            parsePI(element);
        } else if (atText("<![CDATA[")) {
            parseCDATA(element);
        } else if (atText("<!--")) {
            parseComment(element);
        } else if (*cur == '<') {
            parseElement(element, depth + 1);
        } else {
            parseCharData(element);
        }
    }
}

void ZxDoc::parseCharData(ZxElement *parentNode) {
    auto text = std::make_unique<DynString>();
    while (cur < end && *cur != '<') {
        if (*cur == '&') {
            parseReference(text.get(), 0);
        } else {
            const char *start = cur;
            while (cur < end && *cur != '<' && *cur != '&') ++cur;
            text->appendBytes(start, int(cur - start));
        }
    }
    parentNode->addChild(std::make_unique<ZxCharData>(std::move(text), true));
}

void ZxDoc::parseReference(DynString *out, char stopChar) {
    ++cur;  // '&'
    if (cur < end && *cur == '#') {
        ++cur;
        uint32_t value = 0;
        const bool hex = cur < end && *cur == 'x';
        if (hex) ++cur;
        while (cur < end && (hex ? HexValue(*cur) >= 0 : (*cur >= '0' && *cur <= '9'))) {
            const uint32_t digit = uint32_t(hex ? HexValue(*cur) : *cur - '0');
            const uint32_t base = hex ? 16 : 10;
            // Saturates: a longer number is no character anyway.
            value = value > (kMaxCodePoint - digit) / base ? kMaxCodePoint : value * base + digit;
            ++cur;
        }
        AppendUtf8(out, value);
        if (cur < end && *cur == ';') ++cur;
        return;
    }
    const char *start = cur;
    while (cur < end && *cur != '&' && *cur != ';' && *cur != '<' && (stopChar == 0 || *cur != stopChar)) ++cur;
    const std::string_view name(start, size_t(cur - start));
    const bool semicolon = cur < end && *cur == ';';
    if (semicolon) ++cur;
    static const struct {
        const char *name;
        char c;
    } kPredefined[] = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}};
    for (const auto &p : kPredefined) {
        if (name == p.name) {
            out->appendChar(p.c);
            return;
        }
    }
    // Any other entity stays as written.
    out->appendChar('&');
    out->appendBytes(name.data(), int(name.size()));
    if (semicolon) out->appendChar(';');
}

void ZxDoc::parseCDATA(ZxNode *parentNode) {
    cur += 9;
    const char *start = cur;
    const char *stop = cur;
    while (stop < end && !(end - stop >= 3 && std::memcmp(stop, "]]>", 3) == 0)) ++stop;
    parentNode->addChild(std::make_unique<ZxCharData>(Bytes(start, stop), false));
    cur = stop < end ? stop + 3 : end;
}

void ZxDoc::parseComment(ZxNode *parentNode) {
    cur += 4;
    const char *start = cur;
    const char *stop = cur;
    while (stop < end && !(end - stop >= 3 && std::memcmp(stop, "-->", 3) == 0)) ++stop;
    if (stop >= end) {
        // Unterminated: the rest is skipped, no node.
        cur = end;
        return;
    }
    parentNode->addChild(std::make_unique<ZxComment>(Bytes(start, stop)));
    cur = stop + 3;
}

void ZxDoc::parsePI(ZxNode *parentNode) {
    cur += 2;
    OwnedString target = parseName();
    skipSpace();
    const char *start = cur;
    const char *stop = cur;
    while (stop < end && !(end - stop >= 2 && std::memcmp(stop, "?>", 2) == 0)) ++stop;
    parentNode->addChild(std::make_unique<ZxPI>(std::move(target), Bytes(start, stop)));
    cur = stop < end ? stop + 2 : end;
}
