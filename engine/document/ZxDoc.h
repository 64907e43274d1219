#pragma once
// A small non-validating XML reader: the declaration, a document type
// (skipped), comments, processing instructions, elements with attributes,
// character data and CDATA sections. The five predefined entities and
// numeric character references are decoded; no other entity is expanded
// and nothing outside the buffer is ever read. Text stays in the buffer's
// bytes (normally UTF-8).
#include <cstdint>
#include <memory>
#include <vector>

#include "core/DynString.h"

class StrHash;
class ZxElement;

class ZxNode {
public:
    virtual ~ZxNode();
    ZxNode(const ZxNode &) = delete;
    ZxNode &operator=(const ZxNode &) = delete;

    virtual bool isDoc() const { return false; }
    virtual bool isXMLDecl() const { return false; }
    virtual bool isDocTypeDecl() const { return false; }
    virtual bool isComment() const { return false; }
    virtual bool isPI() const { return false; }
    virtual bool isElementNamed(const char *) const { return false; }
    virtual bool isElement() const { return false; }
    virtual bool isCharData() const { return false; }
    virtual ZxNode *getFirstChild() const { return firstChild; }
    virtual ZxNode *getNextSibling() const { return next; }
    // Appends node as the last child.
    virtual void addChild(std::unique_ptr<ZxNode> node);

    ZxNode *getParent() const { return parent; }
    ZxNode *getLastChild() const { return lastChild; }
    // Depth first, this node first: the first element with that name.
    ZxElement *findElement(const char *name);
    // The direct children that are elements with that name.
    std::vector<ZxElement *> findChildElements(const char *name);

protected:
    ZxNode() = default;

private:
    // The node owns its children in order (a chain of unique_ptr from
    // sibling to sibling would recurse once per sibling on delete); the
    // links only point.
    std::vector<std::unique_ptr<ZxNode>> children;
    ZxNode *next = nullptr;
    ZxNode *parent = nullptr;
    ZxNode *firstChild = nullptr;
    ZxNode *lastChild = nullptr;
};

class ZxXMLDecl : public ZxNode {
public:
    ZxXMLDecl(std::unique_ptr<DynString> version, std::unique_ptr<DynString> encoding, bool standalone);
    bool isXMLDecl() const override { return true; }
    const DynString *getVersion() const { return version.get(); }
    const DynString *getEncoding() const { return encoding.get(); }
    bool getStandalone() const { return standalone; }

private:
    std::unique_ptr<DynString> version;   // "1.0" when not given
    std::unique_ptr<DynString> encoding;  // or null
    bool standalone;
};

class ZxDocTypeDecl : public ZxNode {
public:
    explicit ZxDocTypeDecl(std::unique_ptr<DynString> n) : name(std::move(n)) {}
    bool isDocTypeDecl() const override { return true; }
    const DynString *getName() const { return name.get(); }

private:
    std::unique_ptr<DynString> name;
};

class ZxComment : public ZxNode {
public:
    explicit ZxComment(std::unique_ptr<DynString> t) : text(std::move(t)) {}
    bool isComment() const override { return true; }
    const DynString *getText() const { return text.get(); }

private:
    std::unique_ptr<DynString> text;
};

class ZxPI : public ZxNode {
public:
    ZxPI(std::unique_ptr<DynString> tg, std::unique_ptr<DynString> t) : target(std::move(tg)), text(std::move(t)) {}
    bool isPI() const override { return true; }
    const DynString *getTarget() const { return target.get(); }
    const DynString *getText() const { return text.get(); }

private:
    std::unique_ptr<DynString> target;
    std::unique_ptr<DynString> text;
};

class ZxAttr {
public:
    ZxAttr(std::unique_ptr<DynString> n, std::unique_ptr<DynString> v) : name(std::move(n)), value(std::move(v)) {}
    ZxAttr(const ZxAttr &) = delete;
    ZxAttr &operator=(const ZxAttr &) = delete;
    const DynString *getName() const { return name.get(); }
    const DynString *getValue() const { return value.get(); }
    ZxElement *getParent() const { return parent; }
    ZxAttr *getNextAttr() const { return next; }

private:
    friend class ZxElement;
    std::unique_ptr<DynString> name;
    std::unique_ptr<DynString> value;
    ZxElement *parent = nullptr;
    ZxAttr *next = nullptr;
};

class ZxElement : public ZxNode {
public:
    explicit ZxElement(std::unique_ptr<DynString> name);
    ~ZxElement() override;
    bool isElement() const override { return true; }
    bool isElementNamed(const char *n) const override;
    const DynString *getName() const { return name.get(); }
    // The attribute of that name (the last one given when repeated), or null.
    ZxAttr *findAttr(const char *attrName) const;
    ZxAttr *getFirstAttr() const { return attrList.empty() ? nullptr : attrList.front().get(); }
    void addAttr(std::unique_ptr<ZxAttr> attr);
    // The text of the first child when it is character data, else null.
    const DynString *getText() const;

private:
    std::unique_ptr<DynString> name;
    std::vector<std::unique_ptr<ZxAttr>> attrList;  // in order, linked by next
    // Name -> ZxAttr, keys the attributes' names (goes before them).
    std::unique_ptr<StrHash> attrs;
};

class ZxCharData : public ZxNode {
public:
    // parsed: 1 for character data with references decoded, 0 for CDATA.
    ZxCharData(std::unique_ptr<DynString> t, bool p) : text(std::move(t)), parsed(p) {}
    bool isCharData() const override { return true; }
    const DynString *getData() const { return text.get(); }
    bool isParsed() const { return parsed; }

private:
    std::unique_ptr<DynString> text;
    bool parsed;
};

class ZxDoc : public ZxNode {
public:
    // A new document, or null when no root element was found.
    static std::unique_ptr<ZxDoc> parse(const char *data, uint32_t length);
    // An empty document; parse() gives one that is read.
    ZxDoc() = default;
    ~ZxDoc() override = default;

    bool isDoc() const override { return true; }
    void addChild(std::unique_ptr<ZxNode> node) override;
    ZxXMLDecl *getXMLDecl() const { return xmlDecl; }
    ZxDocTypeDecl *getDocTypeDecl() const { return docTypeDecl; }
    ZxElement *getRoot() const { return root; }

    // Deepest element nesting read; deeper content ends the parse.
    static constexpr int kMaxNesting = 256;

private:
    bool atText(const char *s) const;
    void skipSpace();
    std::unique_ptr<DynString> parseName();
    void parseXMLDecl(ZxNode *parentNode);
    std::unique_ptr<DynString> parseQuoted();
    void parseMisc(ZxNode *parentNode);
    void parseDocType(ZxNode *parentNode);
    void parseElement(ZxNode *parentNode, int depth);
    void parseContent(ZxElement *element, int depth);
    void parseCharData(ZxElement *parentNode);
    void parseCDATA(ZxNode *parentNode);
    void parseComment(ZxNode *parentNode);
    void parsePI(ZxNode *parentNode);
    bool parseAttr(ZxElement *element);
    // Decodes the reference at the cursor ('&' ...) into out; stopChar ends
    // a reference name too (the closing quote), or 0.
    void parseReference(DynString *out, char stopChar);

    ZxXMLDecl *xmlDecl = nullptr;
    ZxDocTypeDecl *docTypeDecl = nullptr;
    ZxElement *root = nullptr;
    const char *cur = nullptr;
    const char *end = nullptr;
};
