#include "editormodule/stamps/WatermarkData.h"

#include <cstdio>
#include <cstdlib>

#include "base/Utf16.h"
#include "editormodule/stamps/HeaderFooterData.h"
#include "editormodule/stamps/SettingsXml.h"
#include "xml/XMLDoc.h"
#include "xml/XmlDom.h"

namespace tavro::stamps {
namespace {

// The integer attributes after "ColorText", in reading order.
struct IntField {
    const char *name;
    int32_t CWatermarkData::*field;
};
constexpr IntField kIntFields[] = {
    {"FontSize", &CWatermarkData::fontSize},
    {"TextAlign", &CWatermarkData::textAlign},
    {"FileType", &CWatermarkData::fileType},
    {"Page", &CWatermarkData::page},
    {"Zoom", &CWatermarkData::zoom},
    {"Rotate", &CWatermarkData::rotate},
    {"Alpha", &CWatermarkData::alpha},
    {"VPos", &CWatermarkData::vPos},
    {"HPos", &CWatermarkData::hPos},
    {"PosX", &CWatermarkData::posX},
    {"PosY", &CWatermarkData::posY},
    {"ScopeType", &CWatermarkData::scopeType},
    {"ScopeSubType", &CWatermarkData::scopeSubType},
    {"ScopeStartPage", &CWatermarkData::scopeStartPage},
    {"ScopeEndPage", &CWatermarkData::scopeEndPage},
    {"ViewType", &CWatermarkData::viewType},
};

std::string AttributeText(xmlNodePtr e, const char *name) {
    std::string v;
    plat::GetAttribute(e, name, &v);
    return v;
}

std::u16string Replace(std::u16string text, const std::u16string &from, const std::u16string &to) {
    for (size_t at = 0; (at = text.find(from, at)) != std::u16string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

CWatermarkData::~CWatermarkData() = default;

void CWatermarkData::CopyFrom(const CWatermarkData &other) {
    const std::u16string keptSecond = secondString;
    std::optional<std::string> keptName = postScriptName;
    *this = other;
    secondString = keptSecond;
    if (!other.postScriptName) postScriptName = keptName;
}

int CWatermarkData::FromXml(const std::string &bytes) {
    if (bytes.size() > kMaxSettingsBytes) return -1;
    CXMLDoc doc;
    if (!doc.LoadEncodedString(bytes)) return -1;
    xmlNodePtr root = doc.document()->root();
    if (!root || plat::NodeName(root) != "Watermark") return 0;
    return ReadXml(root);
}

int CWatermarkData::ReadXml(xmlNode *element) {
    guid = plat::Utf8ToUtf16(AttributeText(element, "Guid"));
    type = ClampedDecimal(AttributeText(element, "Type"));
    font = plat::Utf8ToUtf16(AttributeText(element, "Font"));
    const std::string psFont = AttributeText(element, "PSFont");
    if (!psFont.empty()) postScriptName = psFont;
    const std::string colorText = AttributeText(element, "ColorText");
    int r, g, b;
    if (!colorText.empty() && sscanf(colorText.c_str(), "%d,%d,%d", &r, &g, &b) == 3)
        color = RgbColor(uint8_t(r), uint8_t(g), uint8_t(b));
    for (const IntField &f : kIntFields) this->*f.field = ClampedDecimal(AttributeText(element, f.name));
    if (xmlNodePtr t = FirstChild(element, "Text"))
        text = Replace(plat::Utf8ToUtf16(plat::NodeText(t)), u"\n", u"\r\n");
    if (xmlNodePtr f = FirstChild(element, "File")) file = plat::Utf8ToUtf16(plat::NodeText(f));
    return 1;
}

std::string CWatermarkData::ToXml() const {
    CXMLDoc doc;
    if (!doc.CreateNew(kXmlDefaultEncoding)) return std::string();
    xmlDocPtr raw = doc.document()->raw();
    plat::XmlError error;
    xmlNodePtr root = plat::NewElement(raw, "Watermark", &error);
    if (!root) return std::string();
    xmlDocSetRootElement(raw, root);
    char colorText[32];
    snprintf(colorText, sizeof colorText, "%d,%d,%d", RedOf(color), GreenOf(color), BlueOf(color));
    bool ok = plat::SetAttribute(root, "Guid", plat::Utf16ToUtf8(guid), &error) &&
              plat::SetAttribute(root, "Type", std::to_string(type), &error) &&
              plat::SetAttribute(root, "Font", plat::Utf16ToUtf8(font), &error) &&
              (!postScriptName || plat::SetAttribute(root, "PSFont", *postScriptName, &error)) &&
              plat::SetAttribute(root, "ColorText", colorText, &error);
    for (const IntField &f : kIntFields)
        ok = ok && plat::SetAttribute(root, f.name, std::to_string(this->*f.field), &error);
    if (!ok) return std::string();
    const std::u16string lines = Replace(text, u"\r\n", u"\n");
    for (const auto &[name, value] : {std::pair<const char *, std::u16string>{"Text", lines}, {"File", file}}) {
        xmlNodePtr child = plat::NewElement(raw, name, &error);
        if (!child) return std::string();
        xmlAddChild(root, child);
        plat::SetNodeText(child, plat::Utf16ToUtf8(value));
    }
    return doc.GetXMLUtf8();
}

}  // namespace tavro::stamps
