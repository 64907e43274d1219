#pragma once
// The XML document wrapper: whole-document loads (from files, wide text or
// bytes in their declared encoding), text out, saving, the declared
// encoding; addressing elements by dotted paths such as Form.Item[1].Name;
// merging documents. Failures are recorded as the wrapper's last error.
#include <cstdint>
#include <string>

#include "xml/XmlDom.h"

// The encoding of documents the program creates itself.
extern const char16_t *const kXmlDefaultEncoding;

class CXMLDoc {
public:
    CXMLDoc();
    virtual ~CXMLDoc();
    CXMLDoc(const CXMLDoc &) = delete;
    CXMLDoc &operator=(const CXMLDoc &) = delete;

    // Each load first drops the document held; the result is the new
    // document (shared with the wrapper), empty on failure.
    plat::XmlDocumentRef LoadFile(const std::u16string &path);
    plat::XmlDocumentRef LoadXMLString(const std::u16string &text);
    // Bytes in the encoding their declaration names: UTF-8 and EUC-KR
    // directly, anything else (also a byte-order mark or no declaration)
    // through the parser's own detection.
    plat::XmlDocumentRef LoadEncodedBuffer(const uint8_t *bytes, size_t count);
    plat::XmlDocumentRef LoadEncodedString(const std::string &bytes);
    // An empty document with a declaration of that encoding.
    plat::XmlDocumentRef CreateNew(const std::u16string &encoding);

    std::u16string GetXML();
    // UTF-8 bytes under a UTF-8 declaration (which replaces any other).
    std::string GetXMLUtf8();
    // 1 saved (in the declared encoding), 0 not; a failed save removes the file.
    int SaveFile(const std::u16string &path);
    void SetEncoding(const std::u16string &encoding);
    void Close();
    void ReportComError(const plat::XmlError &error);

    // Path operations; see the result codes in XMLDoc.cpp.
    int GetPathText(const std::u16string &path, std::u16string *text);
    int SetPathText(const std::u16string &path, const std::u16string &text);
    int GetPathAttribute(const std::u16string &path, const std::u16string &name, std::u16string *text);
    int SetPathAttribute(const std::u16string &path, const std::u16string &name, const std::u16string &text);
    plat::XmlDocumentRef MergeXMLText(const std::u16string &text);
    plat::XmlDocumentRef MergeXMLFile(const std::u16string &path);
    bool MergeInto(CXMLDoc &other);

    const plat::XmlDocumentRef &document() const { return document_; }
    const std::u16string &encoding() const { return encoding_; }

    // Read by callers to show what went wrong; Close leaves them.
    std::u16string lastErrorText;
    int32_t lastErrorCode = 0;

private:
    // The top element the first step of a path names (the rest of the path
    // in tail), or null: not there, or not a name (reported).
    xmlNodePtr pathTopElement(const std::string &path, std::string *tail);
    plat::XmlDocumentRef freshDocument();
    plat::XmlDocumentRef mergeLoaded(plat::XmlDocument &source);
    void mergeNode(xmlNodePtr source, const std::string &prefix);

    plat::XmlDocumentRef document_;
    std::u16string encoding_;
};

// The form-field values of an open document, one element per field path.
class CFormXMLDoc : public CXMLDoc {
public:
    ~CFormXMLDoc() override;
};

// One element of a wrapper's document; keeps the document alive.
class CXMLElement {
public:
    CXMLElement(plat::XmlDocumentRef document, xmlNodePtr element);
    virtual ~CXMLElement();

    bool valid() const { return element_ != nullptr; }
    xmlNodePtr node() const { return element_; }

    std::u16string GetAttribute(const std::u16string &name) const;
    int32_t GetAttributeInt(const std::u16string &name) const;
    double GetAttributeDouble(const std::u16string &name) const;
    bool GetAttributeBool(const std::u16string &name) const;
    void SetAttribute(const std::u16string &name, const std::u16string &text);
    void SetAttributeInt(const std::u16string &name, int32_t value);
    void SetAttributeDouble(const std::u16string &name, double value);
    void SetAttributeBool(const std::u16string &name, bool value);

private:
    plat::XmlDocumentRef document_;
    xmlNodePtr element_;
};

namespace tavro {

// The encoding an XML declaration at the start of the bytes names: after
// tab, CR, LF and space, within 255 bytes, "<?xml ... encoding=...?>".
// Empty when there is none.
std::string DeclaredXmlEncoding(const uint8_t *bytes, size_t count);

// The path steps, exposed for their own tests.
void SplitPathHead(const std::string &path, std::string *head, std::string *tail);
int TakePathIndex(std::string *segment);
bool IsValidXmlName(const std::string &name);
std::string NormalizeXmlPath(const std::string &path);

// The first element at a slash path such as "result/userInfo/token": its
// first step names the element itself (the document's root when from is
// the document), each later step a child; null when any step is missing.
xmlNodePtr SelectElement(xmlNodePtr from, const std::string &path);
xmlNodePtr SelectElement(const plat::XmlDocument &document, const std::string &path);

}  // namespace tavro
