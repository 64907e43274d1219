#pragma once
// The per-document keeper of talk entries: activated with a document that
// names the talk server (or none), the document's identity and the talk
// classes; fetches missing class schemes from the server; holds every entry
// by talkId and as a tree of roots and replies; loads and saves Talks
// documents and exports the contents as tab-separated text.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "talk/Talk.h"
#include "talk/TalkClass.h"
#include "xml/XmlDom.h"

class CTalkClient {
public:
    CTalkClient();
    virtual ~CTalkClient();
    CTalkClient(const CTalkClient &) = delete;
    CTalkClient &operator=(const CTalkClient &) = delete;

    int Reset();
    // 1 activated; 0 without an activation text; -1 nothing usable.
    int Activate(const char16_t *docId, const char16_t *activation);
    int LoadActivation(xmlNodePtr element);
    bool ReadLoginType(xmlNodePtr element);
    int RequestTalkScheme();
    // The server's answer to a query (empty on failure).
    std::string PostRequest(const char16_t *query);
    bool HasIdentity() const { return !serverUrl.empty() && !docId.empty(); }
    bool IsOwnTalk(const CTalk *entry) const;

    CTalkClass *FindClass(const std::u16string &sq) const;
    CTalk *FindTalk(const std::u16string &talkId) const;
    CTalk *FindTopTalk(const std::u16string &talkId) const;
    CTalker *FindTalkerByVolume(const std::u16string &volumeId) const;
    CTalk *GetTopTalk(size_t index) const;
    CTalker *GetTalker(size_t index) const;
    size_t TopTalkCount() const { return roots_.size(); }
    size_t TalkerCount() const { return talkers_.size(); }

    CTalk *CreateTalk(CTalk *parent, const CTalkClass *talkClass, const char16_t *talkId);
    void UnregisterTalk(CTalk *entry);
    void DeleteTalk(CTalk *entry);
    int RebuildTalkTree();
    int RebuildTalkers();

    int LoadTalksText(const std::string &text);
    int LoadTalksFile(const std::u16string &path);
    int SaveTalksFile(const std::vector<std::u16string> *talkIds, const std::u16string &path);
    bool WriteIdentity(xmlDocPtr doc, xmlNodePtr root) const;
    int WriteTalkTree(const CTalk *entry, xmlDocPtr doc, xmlNodePtr root) const;
    int ExportTalksText(const std::u16string &path, const std::u16string &heading);
    int WriteTalkText(const CTalk *entry, const std::u16string &path) const;

    std::u16string serverUrl, docId, uci, activationNm;
    std::vector<std::unique_ptr<CTalkClass>> classes;
    std::unique_ptr<CTalker> ownTalker;
    int32_t loginType = 0;  // 0 none, 1 cookie, 2 id and password
    std::u16string loginCookie;
    int32_t changed = 0;
    std::string exportHeading;

private:
    // Stores an entry in the index (an earlier one of that key leaves it).
    void index(CTalk *entry);
    std::unique_ptr<CTalk> takeLoose(CTalk *entry);
    void gatherLoose(std::unique_ptr<CTalk> entry);
    void loadTalkElements(xmlNodePtr root, bool newerOnly);
    // Replies nested deeper than the bound become roots.
    void limitDepth();

    std::vector<std::unique_ptr<CTalk>> roots_;
    // Entries that hang nowhere yet: just loaded, or unregistered roots.
    std::map<const CTalk *, std::unique_ptr<CTalk>> loose_;
    std::map<std::u16string, CTalk *> index_;
    std::vector<CTalker *> talkers_;
};

std::unique_ptr<CTalkClient> CreateTalkClient();
// A new identifier: 32 upper-case hex digits.
std::u16string NewTalkId();

namespace tavro {
// The activation every opened document gets: no server, one class "1"
// with one text input "note" of 1999 characters.
const char16_t *LocalTalkActivation();
// Bound on the talk entries one document or file may bring.
constexpr size_t kMaxTalkEntries = 100000;
}  // namespace tavro
