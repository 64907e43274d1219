#pragma once
// A small non-validating XML reader: the declaration, a document type
// (skipped), comments, processing instructions, elements with attributes,
// character data and CDATA sections. The five predefined entities and
// numeric character references are decoded; no other entity is expanded
// and nothing outside the buffer is ever read. Text stays in the buffer's
// bytes (normally UTF-8).
#include <cstdint>

class DynString;
class PtrList;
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
    // Appends node (taken over) as the last child.
    virtual void addChild(ZxNode *node);

    ZxNode *getParent() const { return parent; }
    ZxNode *getLastChild() const { return lastChild; }
    // Depth first, this node first: the first element with that name.
    ZxElement *findElement(const char *name);
    // A new list of the direct children that are elements with that name.
    PtrList *findChildElements(const char *name);

protected:
    ZxNode() = default;

private:
    ZxNode *next = nullptr;
    ZxNode *parent = nullptr;
    ZxNode *firstChild = nullptr;
    ZxNode *lastChild = nullptr;
};

class ZxXMLDecl : public ZxNode {
public:
    ZxXMLDecl(DynString *version, DynString *encoding, bool standalone);
    ~ZxXMLDecl() override;
    bool isXMLDecl() const override { return true; }
    const DynString *getVersion() const { return version; }
    const DynString *getEncoding() const { return encoding; }
    bool getStandalone() const { return standalone; }

private:
    DynString *version;   // "1.0" when not given
    DynString *encoding;  // or null
    bool standalone;
};

class ZxDocTypeDecl : public ZxNode {
public:
    explicit ZxDocTypeDecl(DynString *nameA) : name(nameA) {}
    ~ZxDocTypeDecl() override;
    bool isDocTypeDecl() const override { return true; }
    const DynString *getName() const { return name; }

private:
    DynString *name;
};

class ZxComment : public ZxNode {
public:
    explicit ZxComment(DynString *textA) : text(textA) {}
    ~ZxComment() override;
    bool isComment() const override { return true; }
    const DynString *getText() const { return text; }

private:
    DynString *text;
};

class ZxPI : public ZxNode {
public:
    ZxPI(DynString *targetA, DynString *textA) : target(targetA), text(textA) {}
    ~ZxPI() override;
    bool isPI() const override { return true; }
    const DynString *getTarget() const { return target; }
    const DynString *getText() const { return text; }

private:
    DynString *target;
    DynString *text;
};

class ZxAttr {
public:
    ZxAttr(DynString *nameA, DynString *valueA) : name(nameA), value(valueA) {}
    ~ZxAttr();
    ZxAttr(const ZxAttr &) = delete;
    ZxAttr &operator=(const ZxAttr &) = delete;
    const DynString *getName() const { return name; }
    const DynString *getValue() const { return value; }
    ZxElement *getParent() const { return parent; }
    ZxAttr *getNextAttr() const { return next; }

private:
    friend class ZxElement;
    DynString *name;
    DynString *value;
    ZxElement *parent = nullptr;
    ZxAttr *next = nullptr;
};

class ZxElement : public ZxNode {
public:
    explicit ZxElement(DynString *name);
    ~ZxElement() override;
    bool isElement() const override { return true; }
    bool isElementNamed(const char *n) const override;
    const DynString *getName() const { return name; }
    // The attribute of that name (the last one given when repeated), or null.
    ZxAttr *findAttr(const char *attrName) const;
    ZxAttr *getFirstAttr() const { return firstAttr; }
    // Appends attr (taken over).
    void addAttr(ZxAttr *attr);
    // The text of the first child when it is character data, else null.
    const DynString *getText() const;

private:
    DynString *name;
    StrHash *attrs;  // name -> ZxAttr, keys not owned
    ZxAttr *firstAttr = nullptr;
    ZxAttr *lastAttr = nullptr;
};

class ZxCharData : public ZxNode {
public:
    // parsed: 1 for character data with references decoded, 0 for CDATA.
    ZxCharData(DynString *textA, bool parsedA) : text(textA), parsed(parsedA) {}
    ~ZxCharData() override;
    bool isCharData() const override { return true; }
    const DynString *getData() const { return text; }
    bool isParsed() const { return parsed; }

private:
    DynString *text;
    bool parsed;
};

class ZxDoc : public ZxNode {
public:
    // A new document, or null when no root element was found.
    static ZxDoc *parse(const char *data, uint32_t length);
    ~ZxDoc() override = default;

    bool isDoc() const override { return true; }
    void addChild(ZxNode *node) override;
    ZxXMLDecl *getXMLDecl() const { return xmlDecl; }
    ZxDocTypeDecl *getDocTypeDecl() const { return docTypeDecl; }
    ZxElement *getRoot() const { return root; }

    // Deepest element nesting read; deeper content ends the parse.
    static constexpr int kMaxNesting = 256;

private:
    ZxDoc() = default;
    bool atText(const char *s) const;
    void skipSpace();
    DynString *parseName();
    void parseXMLDecl(ZxNode *parentNode);
    DynString *parseQuoted();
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
