#pragma once
// Talk entries, their talkers (who wrote them) and appearances (the
// annotation a root entry stands for), and their Talk elements.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "talk/TalkClass.h"
#include "xml/XmlDom.h"

class CTalker {
public:
    CTalker() = default;
    virtual ~CTalker() = default;

    std::u16string GetValue(const std::u16string &key) const;
    // Always 1.
    int SetValue(const std::u16string &key, const std::u16string &text);
    std::unique_ptr<CTalker> Clone() const;

    // Reads volumeId, macAddr and the userinfo values (trailing white space
    // removed); true.
    bool Load(xmlNodePtr talker);
    // A "talker" element under parent, or as the document's root without one.
    bool Save(xmlDocPtr doc, xmlNodePtr parent) const;

    // The own talker's file: 1 loaded, 0 no file (or folder, or no talker
    // root), -1 not loadable. An empty path means the default file.
    int LoadMySelf(const std::u16string &path = std::u16string());
    // 1 once the talker element is built (written or not), 0 without a
    // folder, -1 when no document could be made. The file is the user's
    // alone (mode 0600).
    int SaveMySelf(const std::u16string &path = std::u16string()) const;

    std::u16string volumeId;
    std::u16string macAddr;
    std::map<std::u16string, std::u16string> values;  // "nm": the display name
};

class CTalkAppearance {
public:
    CTalkAppearance() = default;
    virtual ~CTalkAppearance() = default;
    bool Load(xmlNodePtr appearance);
    bool Save(xmlDocPtr doc, xmlNodePtr parent) const;

    int32_t page = 0;
    std::u16string xml;  // Base64 of the annotation's XML fragment
};

class CTalk {
public:
    explicit CTalk(const CTalkClass *talkClass = nullptr);
    virtual ~CTalk();
    CTalk(const CTalk &) = delete;
    CTalk &operator=(const CTalk &) = delete;

    void Touch();
    // Of the default element when name is empty.
    std::u16string GetContent(const std::u16string &name = std::u16string()) const;
    // Sets the default element's content; false when it held exactly that.
    bool SetContent(const std::u16string &text);
    // The element name contents are set under by default.
    std::u16string DefaultElement() const;

    // The annotation's XML under an EUC-KR declaration (when it had none or
    // a bare version one); empty without an appearance.
    std::string GetAppearanceXml() const;
    // Creates the appearance when missing and sets its page; true when the
    // XML text changed.
    bool SetAppearance(int32_t page, const char *xml);

    // Removes a direct reply: its index, or -1 when it is none. The entry
    // moves to *taken when given, else it is destroyed.
    int RemoveReply(CTalk *entry, std::unique_ptr<CTalk> *taken = nullptr);
    CTalk *FindByNumber(int32_t n);

    bool Load(xmlNodePtr talk);
    bool LoadContents(xmlNodePtr talk);
    void Save(xmlDocPtr doc, xmlNodePtr parent) const;

    std::u16string talkId, upperTalkId, classSq, classNm, tstamp;
    std::unique_ptr<CTalkAppearance> appearance;
    std::unique_ptr<CTalker> talker;
    const CTalkClass *talkClass;
    std::map<std::u16string, std::u16string> contents;
    CTalk *parent = nullptr;
    std::vector<std::unique_ptr<CTalk>> replies;
    int32_t number = 0;
};

namespace tavro {

// Bounds on what a Talk element from a document may carry.
constexpr size_t kMaxTalkContentChars = size_t(1) << 20;
constexpr size_t kMaxTalkAppearanceChars = size_t(16) << 20;
constexpr size_t kMaxTalkerValues = 64;

// The folder of the user's annotation files (the own talker's file), made
// when missing (mode 0700); empty when there is no home folder.
std::string AnnotationFolder();

// Fills the own talker: the file's values (the login name as "nm" without a
// file) and this machine's identifiers.
void InitOwnTalker(CTalker *talker);

// Hardware addresses as 12 upper-case hex digits joined by "|": addresses
// of 6 bytes only, each once.
std::string JoinMacAddresses(const std::vector<std::vector<uint8_t>> &addresses);

}  // namespace tavro

// This machine's network adapter addresses (loopback left out).
std::string GetMacAddressList();
// The root file system's identifier (8 hex digits) and the machine id (32),
// upper case.
std::string GetSystemVolumeSerial();
// Writes the identifier (at most 259 characters and a NUL) to buffer when
// given; returns its length.
int GetSystemVolumeIdText(char *buffer);
