#include "talk/TalkClass.h"

#include "xml/XMLDoc.h"

namespace {

std::vector<xmlNodePtr> Children(xmlNodePtr node, const char *name) {
    const std::string n(name);
    return plat::ElementChildren(node, &n);
}

xmlNodePtr FirstChild(xmlNodePtr node, const char *name) {
    const auto c = Children(node, name);
    return c.empty() ? nullptr : c.front();
}

}  // namespace

bool CTalkInputEnum::Load(xmlNodePtr item) {
    if (!item) return false;
    CXMLElement e(nullptr, item);
    sq = e.GetAttribute(u"sq");
    nm = e.GetAttribute(u"nm");
    val = e.GetAttribute(u"val");
    return true;
}

bool CTalkInput::Load(xmlNodePtr detail) {
    if (!detail) return false;
    CXMLElement e(nullptr, detail);
    sq = e.GetAttribute(u"sq");
    nm = e.GetAttribute(u"nm");
    elementNm = e.GetAttribute(u"elementNm");
    type = e.GetAttribute(u"type");
    size = e.GetAttributeInt(u"size");
    mandatory = e.GetAttributeBool(u"mandatory");
    items.clear();
    for (xmlNodePtr list : Children(detail, "enum")) {
        for (xmlNodePtr node : Children(list, "item")) {
            if (items.size() >= tavro::kMaxTalkInputItems) break;
            auto item = std::make_unique<CTalkInputEnum>();
            item->Load(node);
            items.push_back(std::move(item));
        }
    }
    return true;
}

int CTalkClass::Load(xmlNodePtr talkClass) {
    ClearDetails();
    if (!talkClass) return 0;
    CXMLElement e(nullptr, talkClass);
    sq = e.GetAttribute(u"sq");
    nm = e.GetAttribute(u"nm");
    needLogin = e.GetAttributeBool(u"needLogin");
    use = e.GetAttributeBool(u"use");
    if (xmlNodePtr list = FirstChild(talkClass, "details")) {
        for (xmlNodePtr node : Children(list, "detail")) {
            if (details.size() >= tavro::kMaxTalkInputs) break;
            auto input = std::make_unique<CTalkInput>();
            input->Load(node);
            details.push_back(std::move(input));
        }
    }
    return int(details.size());
}

int CTalkClass::LoadScheme(const std::string &text) {
    CXMLDoc doc;
    if (!doc.LoadEncodedString(text)) return -1;
    xmlNodePtr root = doc.document()->root();
    if (plat::NodeName(root) != "TalkClass") return 0;
    return Load(root);
}
