#include "talk/TalkClient.h"

#include <cstdio>
#include <cstring>

#include "base/Utf16.h"
#include "crypto/CryptoUtil.h"
#include "http/HttpForm.h"
#include "http/HttpText.h"
#include "xml/XMLDoc.h"

using plat::Utf16ToUtf8;
using plat::Utf8ToUtf16;
using tavro::EqualsNoCase;

namespace {

// Classes one declaration may bring, and how deep replies may nest (each
// step of the tree is a recursion when it is saved, exported or freed).
constexpr size_t kMaxTalkClasses = 1024;
constexpr int kMaxReplyDepth = 256;
constexpr int kTalkIdBytes = 16;

constexpr char16_t kLocalActivation[] =
    u"<?xml version=\"1.0\"?><TalkActivate><TalkClassDeclaration activationNm=\"LOCAL\">"
    u"<TalkClass sq=\"1\" nm=\"Note\" needLogin=\"N\" use=\"Y\"><details>"
    u"<detail sq=\"1\" nm=\"Note\" elementNm=\"note\" type=\"TEXTAREA\" size=\"1999\" mandatory=\"N\"/>"
    u"</details></TalkClass></TalkClassDeclaration></TalkActivate>";

std::u16string Attribute(xmlNodePtr element, const char16_t *name) {
    return CXMLElement(nullptr, element).GetAttribute(name);
}

std::u16string ElementText(xmlNodePtr from, const char *path) {
    xmlNodePtr node = tavro::SelectElement(from, path);
    return node ? Utf8ToUtf16(plat::NodeText(node)) : std::u16string();
}

std::vector<xmlNodePtr> TalkElements(xmlNodePtr root) {
    if (plat::NodeName(root) != "Talks") return {};
    const std::string name = "Talk";
    std::vector<xmlNodePtr> talks = plat::ElementChildren(root, &name);
    if (talks.size() > tavro::kMaxTalkEntries) talks.resize(tavro::kMaxTalkEntries);
    return talks;
}

}  // namespace

namespace tavro {
const char16_t *LocalTalkActivation() { return kLocalActivation; }
}  // namespace tavro

std::unique_ptr<CTalkClient> CreateTalkClient() { return std::make_unique<CTalkClient>(); }

std::u16string NewTalkId() {
    uint8_t bytes[kTalkIdBytes] = {};
    EncRandomId(bytes);
    bool zero = true;
    std::string text;
    for (uint8_t b : bytes) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", b);
        text += digits;
        zero = zero && b == 0;
    }
    return zero ? std::u16string() : Utf8ToUtf16(text);
}

CTalkClient::CTalkClient() : ownTalker(std::make_unique<CTalker>()) { tavro::InitOwnTalker(ownTalker.get()); }

CTalkClient::~CTalkClient() {
    ownTalker.reset();
    Reset();
}

int CTalkClient::Reset() {
    talkers_.clear();
    index_.clear();
    roots_.clear();
    loose_.clear();
    classes.clear();
    changed = 0;
    return 1;
}

int CTalkClient::Activate(const char16_t *id, const char16_t *activation) {
    Reset();
    serverUrl.clear();
    uci.clear();
    activationNm.clear();
    docId = id ? id : u"";
    loginType = 0;
    if (!activation) return 0;
    CXMLDoc xml;
    plat::XmlDocumentRef document = xml.LoadXMLString(activation);
    int result = LoadActivation(document ? document->root() : nullptr);
    if (result <= 0) return result;
    if (classes.empty()) {
        if (activationNm.empty()) return -1;
        std::u16string query = u"type=activate&activateNm=" + Utf8ToUtf16(UrlEncode(Utf16ToUtf8(activationNm)));
        std::string answer = PostRequest(query.c_str());
        CXMLDoc reply;
        plat::XmlDocumentRef answered = reply.LoadEncodedString(answer);
        result = LoadActivation(answered ? answered->root() : nullptr);
        if (result <= 0) return result;
    }
    return RequestTalkScheme();
}

int CTalkClient::LoadActivation(xmlNodePtr root) {
    if (!root) return -1;
    auto takeOnce = [](std::u16string *field, const std::u16string &value) {
        if (field->empty() && !value.empty()) *field = value;
    };
    takeOnce(&docId, ElementText(root, "TalkActivate/Identity/docId"));
    takeOnce(&uci, ElementText(root, "TalkActivate/Identity/uci"));
    if (xmlNodePtr server = tavro::SelectElement(root, "TalkActivate/TalkServer")) {
        takeOnce(&serverUrl, Attribute(server, u"URL"));
        ReadLoginType(server);
    }
    xmlNodePtr declaration = tavro::SelectElement(root, "TalkActivate/TalkClassDeclaration");
    if (!declaration) declaration = tavro::SelectElement(root, "TalkClassDeclaration");
    if (!declaration) return -1;
    activationNm = Attribute(declaration, u"activationNm");
    if (activationNm.empty()) return -1;
    ReadLoginType(declaration);
    const std::string name = "TalkClass";
    for (xmlNodePtr element : plat::ElementChildren(declaration, &name)) {
        if (classes.size() >= kMaxTalkClasses) break;
        auto talkClass = std::make_unique<CTalkClass>(ReadLoginType(element));
        talkClass->Load(element);
        classes.push_back(std::move(talkClass));
    }
    return 1;
}

bool CTalkClient::ReadLoginType(xmlNodePtr element) {
    if (CXMLElement(nullptr, element).GetAttributeBool(u"needLogin") && loginType == 0) {
        loginType = 1;
        std::u16string type = Attribute(element, u"loginType");
        if (EqualsNoCase(type, u"idpw")) loginType = 2;
    }
    return loginType != 0;
}

int CTalkClient::RequestTalkScheme() {
    int result = 0;
    for (auto &talkClass : classes) {
        if (!talkClass->details.empty()) {
            result = 1;
            continue;
        }
        if (serverUrl.empty()) continue;
        if (talkClass->needLogin && loginType == 0) loginType = 1;
        std::u16string query = u"type=talkScheme&classSq=" + Utf8ToUtf16(UrlEncode(Utf16ToUtf8(talkClass->sq)));
        std::string answer = PostRequest(query.c_str());
        if (!answer.empty()) result = talkClass->LoadScheme(answer);
        if (result < 1) break;
    }
    return result;
}

std::string CTalkClient::PostRequest(const char16_t *query) {
    std::u16string url = serverUrl;
    if (query) {
        if (url.empty() || url.find(u'?') == std::u16string::npos) url += u"?";
        url += query;
    }
    CHttpForm form;
    if (!loginCookie.empty()) form.SetField("Cookie:", Utf16ToUtf8(loginCookie));
    if (!form.Send(url, false)) return std::string();
    return form.responseText.substr(0, std::strlen(form.responseText.c_str()));
}

bool CTalkClient::IsOwnTalk(const CTalk *entry) const {
    if (loginType == 0) return true;
    if (!entry || !entry->talker || !ownTalker) return false;
    return EqualsNoCase(entry->talker->volumeId, ownTalker->volumeId) &&
           EqualsNoCase(entry->talker->GetValue(u"nm"), ownTalker->GetValue(u"nm"));
}

CTalkClass *CTalkClient::FindClass(const std::u16string &sq) const {
    for (const auto &talkClass : classes)
        if (EqualsNoCase(talkClass->sq, sq)) return talkClass.get();
    return nullptr;
}

CTalk *CTalkClient::FindTalk(const std::u16string &talkId) const {
    if (talkId.empty()) return nullptr;
    auto found = index_.find(talkId);
    return found == index_.end() ? nullptr : found->second;
}

CTalk *CTalkClient::FindTopTalk(const std::u16string &talkId) const {
    if (talkId.empty()) return nullptr;
    for (const auto &root : roots_)
        if (EqualsNoCase(root->talkId, talkId)) return root.get();
    return nullptr;
}

CTalker *CTalkClient::FindTalkerByVolume(const std::u16string &volumeId) const {
    for (CTalker *talker : talkers_)
        if (EqualsNoCase(talker->volumeId, volumeId)) return talker;
    return nullptr;
}

CTalk *CTalkClient::GetTopTalk(size_t at) const { return at < roots_.size() ? roots_[at].get() : nullptr; }

CTalker *CTalkClient::GetTalker(size_t at) const { return at < talkers_.size() ? talkers_[at] : ownTalker.get(); }

void CTalkClient::index(CTalk *entry) { index_[entry->talkId] = entry; }

CTalk *CTalkClient::CreateTalk(CTalk *parent, const CTalkClass *talkClass, const char16_t *talkId) {
    if (!talkClass) {
        if (classes.empty()) return nullptr;  // nothing declared to write in
        talkClass = classes.front().get();
    }
    auto entry = std::make_unique<CTalk>(talkClass);
    entry->talkId = talkId && *talkId ? talkId : NewTalkId();
    if (ownTalker) entry->talker = ownTalker->Clone();
    CTalk *created = entry.get();
    index(created);
    if (parent) {
        entry->parent = parent;
        entry->upperTalkId = parent->talkId;
        parent->replies.push_back(std::move(entry));
    } else {
        roots_.push_back(std::move(entry));
    }
    return created;
}

void CTalkClient::UnregisterTalk(CTalk *entry) {
    if (!entry) return;
    auto found = index_.find(entry->talkId);
    if (found != index_.end() && found->second == entry) index_.erase(found);
    for (auto &reply : entry->replies) UnregisterTalk(reply.get());
    if (!entry->parent) {
        for (auto it = roots_.begin(); it != roots_.end(); ++it)
            if (it->get() == entry) {
                loose_[entry] = std::move(*it);
                roots_.erase(it);
                break;
            }
    }
}

void CTalkClient::DeleteTalk(CTalk *entry) {
    if (!entry) return;
    UnregisterTalk(entry);
    if (entry->parent)
        entry->parent->RemoveReply(entry);
    else
        loose_.erase(entry);
    // Listed talkers may belong to the entries just destroyed.
    RebuildTalkers();
}

void CTalkClient::gatherLoose(std::unique_ptr<CTalk> entry) {
    std::vector<std::unique_ptr<CTalk>> replies = std::move(entry->replies);
    entry->replies.clear();
    entry->parent = nullptr;
    for (auto &reply : replies) gatherLoose(std::move(reply));
    const CTalk *key = entry.get();
    loose_[key] = std::move(entry);
}

std::unique_ptr<CTalk> CTalkClient::takeLoose(CTalk *entry) {
    auto found = loose_.find(entry);
    if (found == loose_.end()) return nullptr;
    std::unique_ptr<CTalk> owned = std::move(found->second);
    loose_.erase(found);
    return owned;
}

int CTalkClient::RebuildTalkTree() {
    // Every entry of the trees hangs loose first; the indexed ones are then
    // placed again from their upperTalkId links, the rest are dropped.
    std::vector<std::unique_ptr<CTalk>> trees = std::move(roots_);
    roots_.clear();
    std::map<const CTalk *, std::unique_ptr<CTalk>> keep = std::move(loose_);
    loose_.clear();
    for (auto &tree : trees) gatherLoose(std::move(tree));
    for (auto &held : keep) {
        auto found = index_.find(held.first->talkId);
        if (found != index_.end() && found->second == held.first) gatherLoose(std::move(held.second));
    }
    for (auto &entry : index_) {
        CTalk *talk = entry.second;
        std::unique_ptr<CTalk> owned = takeLoose(talk);
        if (!owned) continue;
        CTalk *upper = talk->upperTalkId.empty() ? nullptr : FindTalk(talk->upperTalkId);
        // A link back to itself or to one of its own replies, or a tree
        // deeper than the bound, makes the entry a root instead.
        bool loops = false;
        for (const CTalk *at = upper; at && !loops; at = at->parent) loops = at == talk;
        if (upper && !loops) {
            talk->parent = upper;
            upper->replies.push_back(std::move(owned));
        } else if (!talk->upperTalkId.empty() || !FindTopTalk(talk->talkId)) {
            roots_.push_back(std::move(owned));
        } else {
            keep[talk] = std::move(owned);
        }
    }
    // Unplaced: left out of the index (dropped), or kept loose as before.
    for (auto it = keep.begin(); it != keep.end();) it = it->second ? std::next(it) : keep.erase(it);
    loose_ = std::move(keep);
    limitDepth();
    return 1;
}

void CTalkClient::limitDepth() {
    // Breadth first, so the walk itself never recurses: a reply at the
    // bound starts a tree of its own.
    for (size_t r = 0; r < roots_.size(); ++r) {
        std::vector<std::pair<CTalk *, int>> level = {{roots_[r].get(), 1}};
        for (size_t i = 0; i < level.size(); ++i) {
            auto [entry, depth] = level[i];
            for (size_t k = 0; k < entry->replies.size();) {
                if (depth + 1 > kMaxReplyDepth) {
                    std::unique_ptr<CTalk> deep = std::move(entry->replies[k]);
                    entry->replies.erase(entry->replies.begin() + static_cast<std::ptrdiff_t>(k));
                    deep->parent = nullptr;
                    roots_.push_back(std::move(deep));
                    continue;
                }
                level.emplace_back(entry->replies[k].get(), depth + 1);
                ++k;
            }
        }
    }
}

int CTalkClient::RebuildTalkers() {
    talkers_.clear();
    for (auto &entry : index_) {
        CTalker *talker = entry.second->talker.get();
        if (talker && !FindTalkerByVolume(talker->volumeId)) talkers_.push_back(talker);
    }
    return static_cast<int>(talkers_.size());
}

void CTalkClient::loadTalkElements(xmlNodePtr root, bool newerOnly) {
    for (xmlNodePtr element : TalkElements(root)) {
        std::u16string talkId = Attribute(element, u"talkId");
        if (talkId.empty()) continue;  // an entry without an id cannot be found again
        if (CTalk *held = FindTalk(talkId)) {
            if (newerOnly && Attribute(element, u"tstamp") <= held->tstamp) continue;
            DeleteTalk(held);
        }
        auto entry = std::make_unique<CTalk>(FindClass(Attribute(element, u"classSq")));
        entry->Load(element);
        if (entry->talkId.empty()) continue;
        CTalk *loaded = entry.get();
        loose_[loaded] = std::move(entry);
        index(loaded);
    }
    RebuildTalkTree();
    RebuildTalkers();
}

int CTalkClient::LoadTalksText(const std::string &text) {
    CXMLDoc xml;
    plat::XmlDocumentRef document = xml.LoadEncodedString(text);
    if (!document) return -1;
    xmlNodePtr root = document->root();
    if (!EqualsNoCase(ElementText(root, "Talks/Identity/docId"), docId))
        return tavro::SelectElement(root, "Talks/Talk") ? 0 : 1;
    uci = ElementText(root, "Talks/Identity/uci");
    loadTalkElements(root, true);
    return 1;
}

int CTalkClient::LoadTalksFile(const std::u16string &path) {
    CXMLDoc xml;
    plat::XmlDocumentRef document = xml.LoadFile(path);
    if (!document) return -1;
    xmlNodePtr root = document->root();
    uci = ElementText(root, "Talks/Identity/uci");
    loadTalkElements(root, false);
    return 0;
}

int CTalkClient::SaveTalksFile(const std::vector<std::u16string> *talkIds, const std::u16string &path) {
    CXMLDoc xml;
    plat::XmlDocumentRef document = xml.CreateNew(u"UTF-8");
    if (!document) return -1;
    xmlDocPtr doc = document->raw();
    xmlNodePtr root = xmlNewDocNode(doc, nullptr, BAD_CAST "Talks", nullptr);
    if (!root) return 0;
    xmlDocSetRootElement(doc, root);
    WriteIdentity(doc, root);
    if (talkIds) {
        for (const std::u16string &id : *talkIds)
            if (CTalk *entry = FindTalk(id)) WriteTalkTree(entry, doc, root);
    } else {
        for (const auto &entry : roots_) WriteTalkTree(entry.get(), doc, root);
    }
    return xml.SaveFile(path) == 1 ? 1 : 0;
}

bool CTalkClient::WriteIdentity(xmlDocPtr doc, xmlNodePtr root) const {
    xmlNodePtr identity = xmlNewChild(root, nullptr, BAD_CAST "Identity", nullptr);
    xmlNewTextChild(identity, nullptr, BAD_CAST "docId", BAD_CAST Utf16ToUtf8(docId).c_str());
    xmlNewTextChild(identity, nullptr, BAD_CAST "uci", BAD_CAST Utf16ToUtf8(uci).c_str());
    return true;
}

int CTalkClient::WriteTalkTree(const CTalk *entry, xmlDocPtr doc, xmlNodePtr root) const {
    entry->Save(doc, root);
    for (const auto &reply : entry->replies) WriteTalkTree(reply.get(), doc, root);
    return 1;
}

int CTalkClient::ExportTalksText(const std::u16string &path, const std::u16string &heading) {
    exportHeading = Utf16ToUtf8(heading);
    FILE *file = std::fopen(Utf16ToUtf8(path).c_str(), "w");
    if (file) std::fclose(file);
    if (roots_.empty()) return 0;
    for (const auto &entry : roots_) WriteTalkText(entry.get(), path);
    return 1;
}

int CTalkClient::WriteTalkText(const CTalk *entry, const std::u16string &path) const {
    FILE *file = std::fopen(Utf16ToUtf8(path).c_str(), "a");
    if (!file) return 0;
    if (entry->talkClass) {
        std::string name = entry->talker ? Utf16ToUtf8(entry->talker->GetValue(u"nm")) : std::string();
        const std::u16string &t = entry->tstamp;
        auto piece = [&](size_t at, size_t n) { return at < t.size() ? Utf16ToUtf8(t.substr(at, n)) : std::string(); };
        std::string time = piece(0, 4) + "-" + piece(4, 2) + "-" + piece(6, 2) + " " + piece(8, 2) + ":" +
                           piece(10, 2) + ":" + piece(12, 2);
        int32_t page = entry->appearance ? entry->appearance->page : 0;
        for (const auto &input : entry->talkClass->details) {
            std::u16string content = entry->GetContent(input->elementNm);
            // A size of 0 declares no limit.
            if (input->size > 0 && content.size() > static_cast<size_t>(input->size)) content.resize(input->size);
            if (content.empty()) continue;
            std::fprintf(file, "%s\t%s\t%s\t%d\t%s\n", exportHeading.c_str(), name.c_str(), time.c_str(), page,
                         Utf16ToUtf8(content).c_str());
        }
    }
    std::fclose(file);
    for (const auto &reply : entry->replies) WriteTalkText(reply.get(), path);
    return 1;
}
