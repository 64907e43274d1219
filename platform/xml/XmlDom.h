#pragma once
// A small XML DOM over libxml2: documents held by shared references, safe
// parsing, serialisation and saving, and the node walks the services need.
// Nothing throws: failures come back as a code and a message.
//
// Parsing never touches the network, never loads a DTD and never expands
// an entity: a document's internal subset and its entity references are
// dropped after parsing, so entity bombs and external entities come to
// nothing.
#include <libxml/tree.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

// Codes in the style of the platform's result codes.
enum : int32_t {
    kXmlErrParse = int32_t(0xC00CE500),     // not well-formed
    kXmlErrFile = int32_t(0x800C0005),      // file not found or unreadable
    kXmlErrSave = int32_t(0x80070003),      // file cannot be written
    kXmlErrName = int32_t(0xC00CE505),      // not a valid element or attribute name
    kXmlErrEncoding = int32_t(0xC00CE56E),  // encoding unknown or not convertible
    kXmlErrNoDocument = int32_t(0x80004003),
};

struct XmlError {
    int32_t code = 0;
    std::string message;  // what went wrong, in English
    std::string description;
};

class XmlDocument {
public:
    XmlDocument();
    ~XmlDocument();
    XmlDocument(const XmlDocument &) = delete;
    XmlDocument &operator=(const XmlDocument &) = delete;

    // keepBlanks keeps white-space-only text between elements. encoding
    // forces the input's encoding; null lets the parser detect it (byte-order
    // mark, declaration, UTF-8 by default).
    bool loadMemory(const char *data, size_t size, const char *encoding, bool keepBlanks, XmlError *error);
    bool loadFile(const std::string &path, bool keepBlanks, XmlError *error);

    // The declaration: whether there is one and the encoding it names.
    bool hasDeclaration() const { return hasDeclaration_; }
    const std::string &declaredEncoding() const { return encoding_; }
    void setDeclaration(const std::string &encoding);
    void removeDeclaration();

    // The text of the document in UTF-8, with the declaration as held (and a
    // line feed after it) when there is one.
    std::string serialize() const;
    // Writes the document in the encoding its declaration names (UTF-8
    // without one).
    bool save(const std::string &path, XmlError *error) const;

    xmlDocPtr raw() const { return doc_; }
    xmlNodePtr root() const;

private:
    void reset();
    bool finishParse(xmlDocPtr doc, const char *data, size_t size, XmlError *error);

    xmlDocPtr doc_;
    bool hasDeclaration_ = false;
    std::string encoding_;
};

using XmlDocumentRef = std::shared_ptr<XmlDocument>;

// Node helpers: names and texts are UTF-8.
std::string NodeName(xmlNodePtr node);
// All text below the node, in document order.
std::string NodeText(xmlNodePtr node);
// Replaces the node's content by one text node.
void SetNodeText(xmlNodePtr node, const std::string &text);
bool IsElement(xmlNodePtr node);
// Element children of a node (or of the document when node is the document
// node), all or those of one name.
std::vector<xmlNodePtr> ElementChildren(xmlNodePtr node, const std::string *name = nullptr);
// Every element of that name in the document, in document order.
std::vector<xmlNodePtr> ElementsNamed(xmlDocPtr doc, const std::string &name);
// The attribute's value; false when absent.
bool GetAttribute(xmlNodePtr element, const std::string &name, std::string *value);
// Sets an attribute; false (with the error) for an invalid name.
bool SetAttribute(xmlNodePtr element, const std::string &name, const std::string &value, XmlError *error);
// The attributes in document order as name and value.
std::vector<std::pair<std::string, std::string>> Attributes(xmlNodePtr element);
// A new element (not yet linked) in the document; null with the error for
// an invalid name.
xmlNodePtr NewElement(xmlDocPtr doc, const std::string &name, XmlError *error);
bool IsValidName(const std::string &name);

}  // namespace plat
