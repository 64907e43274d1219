#include "talk/Talk.h"

#include <libxml/tree.h>
#include <sys/time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/Utf16.h"
#include "crypto/CryptoUtil.h"
#include "xml/XMLDoc.h"

namespace {

constexpr const char16_t *kFallbackElement = u"note";
const char *const kEucKrDeclaration = "<?xml version=\"1.0\" encoding=\"EUC-KR\"?>";
const char *const kBareDeclaration = "<?xml version=\"1.0\"?>";

std::string U8(const std::u16string &s) { return plat::Utf16ToUtf8(s); }
std::u16string U16(const std::string &s) { return plat::Utf8ToUtf16(s); }

xmlNodePtr FirstChild(xmlNodePtr node, const char *name) {
    const std::string n(name);
    const auto c = plat::ElementChildren(node, &n);
    return c.empty() ? nullptr : c.front();
}

xmlNodePtr AddElement(xmlDocPtr doc, xmlNodePtr parent, const char *name) {
    xmlNodePtr e = plat::NewElement(doc, name, nullptr);
    if (!e) return nullptr;
    if (parent) {
        xmlAddChild(parent, e);
    } else if (xmlNodePtr old = xmlDocSetRootElement(doc, e)) {
        xmlFreeNode(old);
    }
    return e;
}

void SetAttr(xmlNodePtr e, const char *name, const std::u16string &value) {
    plat::SetAttribute(e, name, U8(value), nullptr);
}

std::u16string Attr(xmlNodePtr e, const char *name) {
    std::string v;
    return plat::GetAttribute(e, name, &v) ? U16(v) : std::u16string();
}

// Base64 text as stored: the alphabet, pad characters and white space only.
bool LooksLikeBase64(const std::u16string &s) {
    for (char16_t c : s) {
        const bool ok = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+' ||
                        c == u'/' || c == u'=' || c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
        if (!ok) return false;
    }
    return true;
}

std::u16string Capped(std::u16string s, size_t limit) {
    if (s.size() > limit) s.resize(limit);
    return s;
}

}  // namespace

std::u16string CTalker::GetValue(const std::u16string &key) const {
    const auto it = values.find(key);
    return it == values.end() ? std::u16string() : it->second;
}

int CTalker::SetValue(const std::u16string &key, const std::u16string &text) {
    values[key] = text;
    return 1;
}

std::unique_ptr<CTalker> CTalker::Clone() const { return std::make_unique<CTalker>(*this); }

bool CTalker::Load(xmlNodePtr talker) {
    volumeId = Attr(talker, "volumeId");
    macAddr = Attr(talker, "macAddr");
    if (xmlNodePtr info = FirstChild(talker, "userinfo")) {
        for (const auto &a : plat::Attributes(info)) {
            if (values.size() >= tavro::kMaxTalkerValues) break;
            std::u16string v = Capped(U16(a.second), tavro::kMaxTalkContentChars);
            while (!v.empty() && (v.back() == u'\t' || v.back() == u'\r' || v.back() == u'\n' || v.back() == u' '))
                v.pop_back();
            values[U16(a.first)] = v;
        }
    }
    return true;
}

bool CTalker::Save(xmlDocPtr doc, xmlNodePtr parent) const {
    xmlNodePtr e = AddElement(doc, parent, "talker");
    if (!e) return false;
    SetAttr(e, "volumeId", volumeId);
    SetAttr(e, "macAddr", macAddr);
    xmlNodePtr info = AddElement(doc, e, "userinfo");
    // Keys that are not names (from another program's file) are left out.
    for (const auto &v : values) SetAttr(info, U8(v.first).c_str(), v.second);
    return true;
}

bool CTalkAppearance::Load(xmlNodePtr appearance) {
    CXMLElement e(nullptr, appearance);
    page = e.GetAttributeInt(u"page");
    const std::u16string text = U16(plat::NodeText(appearance));
    xml = text.size() <= tavro::kMaxTalkAppearanceChars && LooksLikeBase64(text) ? text : std::u16string();
    return true;
}

bool CTalkAppearance::Save(xmlDocPtr doc, xmlNodePtr parent) const {
    xmlNodePtr e = AddElement(doc, parent, "appearance");
    if (!e) return false;
    CXMLElement(nullptr, e).SetAttributeInt(u"page", page);
    plat::SetNodeText(e, U8(xml));
    return true;
}

CTalk::CTalk(const CTalkClass *talkClassA) : talkClass(talkClassA) {
    if (talkClass) {
        classSq = talkClass->sq;
        classNm = talkClass->nm;
    }
    Touch();
}

CTalk::~CTalk() = default;

void CTalk::Touch() {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    struct tm t;
    const time_t secs = tv.tv_sec;
    localtime_r(&secs, &t);
    char buf[96];  // room for any int in every field
    std::snprintf(buf, sizeof buf, "%4d%02d%02d%02d%02d%02d%03d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                  t.tm_min, t.tm_sec, int(tv.tv_usec / 1000));
    tstamp = U16(buf);
}

std::u16string CTalk::DefaultElement() const {
    if (talkClass && !talkClass->details.empty() && !talkClass->details.front()->elementNm.empty())
        return talkClass->details.front()->elementNm;
    return kFallbackElement;
}

std::u16string CTalk::GetContent(const std::u16string &name) const {
    const auto it = contents.find(name.empty() ? DefaultElement() : name);
    return it == contents.end() ? std::u16string() : it->second;
}

bool CTalk::SetContent(const std::u16string &text) {
    const std::u16string key = DefaultElement();
    const auto it = contents.find(key);
    if (it != contents.end() && it->second == text) return false;
    contents[key] = text;
    Touch();
    return true;
}

std::string CTalk::GetAppearanceXml() const {
    if (!appearance) return std::string();
    const std::string text = U8(appearance->xml);
    int32_t length = 0;
    uint8_t *bytes = EncBase64Decode(text.c_str(), &length);
    std::string out;
    if (length > 0)
        out.assign(reinterpret_cast<const char *>(bytes),
                   strnlen(reinterpret_cast<const char *>(bytes), size_t(length)));
    std::free(bytes);
    if (out.empty()) return out;
    if (out.compare(0, std::strlen(kBareDeclaration), kBareDeclaration) == 0)
        out.replace(0, std::strlen(kBareDeclaration), kEucKrDeclaration);
    else if (out.compare(0, 5, "<?xml") != 0)
        out.insert(0, kEucKrDeclaration);
    return out;
}

bool CTalk::SetAppearance(int32_t page, const char *xml) {
    if (!appearance) appearance = std::make_unique<CTalkAppearance>();
    appearance->page = page;
    if (!xml) return false;
    char *encoded = EncBase64Encode(reinterpret_cast<const uint8_t *>(xml), int32_t(std::strlen(xml)));
    const std::u16string text = U16(encoded);
    std::free(encoded);
    if (text == appearance->xml) return false;
    appearance->xml = text;
    Touch();
    return true;
}

int CTalk::RemoveReply(CTalk *entry, std::unique_ptr<CTalk> *taken) {
    for (size_t i = 0; i < replies.size(); ++i) {
        if (replies[i].get() != entry) continue;
        std::unique_ptr<CTalk> removed = std::move(replies[i]);
        replies.erase(replies.begin() + long(i));
        removed->parent = nullptr;
        if (taken) *taken = std::move(removed);
        return int(i);
    }
    return -1;
}

CTalk *CTalk::FindByNumber(int32_t n) {
    // Depth-first in reply order, with an explicit stack: reply trees come
    // from documents.
    std::vector<CTalk *> stack{this};
    while (!stack.empty()) {
        CTalk *t = stack.back();
        stack.pop_back();
        if (t->number == n) return t;
        for (auto it = t->replies.rbegin(); it != t->replies.rend(); ++it) stack.push_back(it->get());
    }
    return nullptr;
}

bool CTalk::Load(xmlNodePtr talk) {
    talkId = Attr(talk, "talkId");
    upperTalkId = Attr(talk, "upperTalkId");
    classSq = Attr(talk, "classSq");
    classNm = Attr(talk, "classNm");
    tstamp = Attr(talk, "tstamp");
    if (xmlNodePtr t = FirstChild(talk, "talker")) {
        talker = std::make_unique<CTalker>();
        talker->Load(t);
    }
    if (xmlNodePtr a = FirstChild(talk, "appearance")) {
        appearance = std::make_unique<CTalkAppearance>();
        appearance->Load(a);
    }
    return talkClass ? LoadContents(talk) : true;
}

bool CTalk::LoadContents(xmlNodePtr talk) {
    xmlNodePtr list = FirstChild(talk, "contents");
    if (!talkClass || !list) return false;
    bool result = false;
    for (const auto &input : talkClass->details) {
        xmlNodePtr e = FirstChild(list, U8(input->elementNm).c_str());
        if (e) {
            contents[input->elementNm] = Capped(U16(plat::NodeText(e)), tavro::kMaxTalkContentChars);
            result = true;
        } else if (input->mandatory) {
            return false;
        }
    }
    return result;
}

void CTalk::Save(xmlDocPtr doc, xmlNodePtr parentElement) const {
    xmlNodePtr e = plat::NewElement(doc, "Talk", nullptr);
    SetAttr(e, "talkId", talkId);
    SetAttr(e, "upperTalkId", upperTalkId);
    SetAttr(e, "classSq", classSq);
    SetAttr(e, "tstamp", tstamp);
    if (talker) talker->Save(doc, e);
    if (appearance) appearance->Save(doc, e);
    if (talkClass && !contents.empty()) {
        xmlNodePtr list = AddElement(doc, e, "contents");
        for (const auto &input : talkClass->details) {
            const auto it = contents.find(input->elementNm);
            if (it == contents.end()) continue;
            xmlNodePtr c = plat::NewElement(doc, U8(input->elementNm), nullptr);
            if (!c) continue;
            xmlAddChild(list, c);
            std::u16string text = it->second;
            // An input declared without a size takes the content whole.
            if (input->size > 0 && text.size() > size_t(input->size)) text.resize(size_t(input->size));
            for (size_t at = text.find(u"]]>"); at != std::u16string::npos; at = text.find(u"]]>", at + 4))
                text.replace(at, 3, u"]] >");
            const std::string utf8 = U8(text);
            xmlAddChild(c, xmlNewCDataBlock(doc, reinterpret_cast<const xmlChar *>(utf8.data()), int(utf8.size())));
        }
    }
    if (parentElement)
        xmlAddChild(parentElement, e);
    else
        xmlFreeNode(e);
}
