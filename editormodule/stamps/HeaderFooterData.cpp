#include "editormodule/stamps/HeaderFooterData.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "base/Utf16.h"
#include "crypto/CryptoUtil.h"
#include "crypto/StringCrypto.h"
#include "editormodule/stamps/SettingsXml.h"
#include "xml/XMLDoc.h"
#include "xml/XmlDom.h"

namespace tavro::stamps {
namespace {

constexpr double kChannelMax = 255;
// A PostScript name is a few dozen bytes; longer decoded text is no name.
constexpr int32_t kMaxPostScriptName = 256;

std::string OneDecimal(double v) {
    char buffer[64];
    snprintf(buffer, sizeof buffer, "%.1f", v);
    return buffer;
}

std::string Decimal(long v) { return std::to_string(v); }

// A child element with its attributes in the order given.
bool AddElement(xmlDocPtr doc, xmlNodePtr parent, const char *name,
                std::initializer_list<std::pair<const char *, std::string>> attributes) {
    plat::XmlError error;
    xmlNodePtr element = plat::NewElement(doc, name, &error);
    if (!element) return false;
    if (parent)
        xmlAddChild(parent, element);
    else
        xmlDocSetRootElement(doc, element);
    for (const auto &[key, value] : attributes)
        if (!plat::SetAttribute(element, key, value, &error)) return false;
    return true;
}

bool Attribute(xmlNodePtr element, const char *name, std::string *value) {
    return element && plat::GetAttribute(element, name, value);
}

// A decimal attribute, clamped to 32 bits; false when absent.
bool IntAttribute(xmlNodePtr element, const char *name, int32_t *out) {
    std::string text;
    if (!Attribute(element, name, &text)) return false;
    *out = ClampedDecimal(text);
    return true;
}

bool RealAttribute(xmlNodePtr element, const char *name, double *out) {
    std::string text;
    if (!Attribute(element, name, &text)) return false;
    const double v = strtod(text.c_str(), nullptr);
    if (!std::isfinite(v)) return false;
    *out = v;
    return true;
}

uint8_t ChannelByte(double fraction) {
    const double v = std::round(fraction * kChannelMax);
    return uint8_t(v < 0 ? 0 : v > kChannelMax ? kChannelMax : v);
}

}  // namespace

CHeaderFooterData::~CHeaderFooterData() = default;

bool CHeaderFooterData::AppliesToPage(int page) const {
    switch (pageSubset) {
        case kEveryPage: return true;
        case kOddPages: return page % 2 == 1;
        case kEvenPages: return page % 2 == 0;
        case kPageRange:
            // A start below 1 is no range set: no page, not every page up to the end.
            return start >= 1 && start <= page && page <= end;
        default: return false;
    }
}

std::string CHeaderFooterData::ToXml() const {
    CXMLDoc doc;
    if (!doc.CreateNew(kXmlDefaultEncoding)) return std::string();
    xmlDocPtr raw = doc.document()->raw();
    const auto u8 = [](const std::u16string &s) { return plat::Utf16ToUtf8(s); };
    if (!AddElement(raw, nullptr, "HeaderFooterSettings", {{"version", u8(version)}})) return std::string();
    xmlNodePtr root = xmlDocGetRootElement(raw);
    std::string psFont;
    if (postScriptName) psFont = Base64EncodeString(postScriptName->c_str());
    bool ok =
        AddElement(
            raw, root, "Info",
            {{"name", u8(name)}, {"mctag", u8(mctag)}, {"position", Decimal(position)}, {"format", u8(format)}}) &&
        AddElement(raw, root, "Color",
                   {{"r", OneDecimal(RedOf(color) / kChannelMax)},
                    {"b", OneDecimal(BlueOf(color) / kChannelMax)},
                    {"g", OneDecimal(GreenOf(color) / kChannelMax)}});
    if (ok && postScriptName)
        ok =
            AddElement(raw, root, "Font", {{"fontname", u8(fontname)}, {"PSFont", psFont}, {"size", OneDecimal(size)}});
    else if (ok)
        ok = AddElement(raw, root, "Font", {{"fontname", u8(fontname)}, {"size", OneDecimal(size)}});
    ok = ok &&
         AddElement(raw, root, "PageRange",
                    {{"end", Decimal(end)},
                     {"start", Decimal(start)},
                     {"even", Decimal(pageSubset == kOddPages ? 0 : 1)},
                     {"odd", Decimal(pageSubset == kEvenPages ? 0 : 1)}}) &&
         AddElement(
             raw, root, "Margin",
             {{"left", Decimal(left)}, {"top", Decimal(top)}, {"right", Decimal(right)}, {"bottom", Decimal(bottom)}});
    return ok ? doc.GetXMLUtf8() : std::string();
}

int ReadHeaderFooterXml(const std::string &xml, CHeaderFooterData *item) {
    if (xml.size() > kMaxSettingsBytes) return -1;
    CXMLDoc doc;
    if (!doc.LoadEncodedString(xml)) return -1;
    xmlNodePtr root = doc.document()->root();
    if (!root || plat::NodeName(root) != "HeaderFooterSettings") return 0;
    const auto text = [](xmlNodePtr e, const char *name, std::u16string *out) {
        std::string v;
        if (Attribute(e, name, &v)) *out = plat::Utf8ToUtf16(v);
    };
    text(root, "version", &item->version);
    xmlNodePtr info = FirstChild(root, "Info");
    text(info, "name", &item->name);
    text(info, "mctag", &item->mctag);
    IntAttribute(info, "position", &item->position);
    text(info, "format", &item->format);

    xmlNodePtr color = FirstChild(root, "Color");
    uint8_t channels[3] = {RedOf(item->color), GreenOf(item->color), BlueOf(item->color)};
    const char *names[3] = {"r", "g", "b"};
    for (int i = 0; i < 3; ++i) {
        double v;
        if (RealAttribute(color, names[i], &v)) channels[i] = ChannelByte(v);
    }
    item->color = RgbColor(channels[0], channels[1], channels[2]);

    xmlNodePtr font = FirstChild(root, "Font");
    text(font, "fontname", &item->fontname);
    std::string psFont;
    if (Attribute(font, "PSFont", &psFont)) {
        int32_t length = 0;
        std::unique_ptr<uint8_t, decltype(&free)> bytes(EncBase64Decode(psFont.c_str(), &length), &free);
        if (bytes && length > 0 && length <= kMaxPostScriptName)
            item->postScriptName = std::string(reinterpret_cast<const char *>(bytes.get()), size_t(length));
    }
    double size;
    if (RealAttribute(font, "size", &size) && size > INT32_MIN && size < INT32_MAX)
        item->size = int32_t(std::lround(size));

    xmlNodePtr range = FirstChild(root, "PageRange");
    IntAttribute(range, "start", &item->start);
    IntAttribute(range, "end", &item->end);
    int32_t even = 1, odd = 1;
    const bool hasEven = IntAttribute(range, "even", &even), hasOdd = IntAttribute(range, "odd", &odd);
    // The subset as the writer folds it: a range wins over the parities.
    if (item->start > 0 && item->end >= item->start)
        item->pageSubset = kPageRange;
    else if ((hasEven || hasOdd) && even == 0 && odd != 0)
        item->pageSubset = kOddPages;
    else if ((hasEven || hasOdd) && odd == 0 && even != 0)
        item->pageSubset = kEvenPages;
    else if (hasEven || hasOdd)
        item->pageSubset = kEveryPage;

    xmlNodePtr margin = FirstChild(root, "Margin");
    IntAttribute(margin, "left", &item->left);
    IntAttribute(margin, "top", &item->top);
    IntAttribute(margin, "right", &item->right);
    IntAttribute(margin, "bottom", &item->bottom);
    return 1;
}

std::u16string FormatStampText(const std::u16string &format, int page, int pageCount) {
    std::u16string out;
    out.reserve(format.size() + 16);
    int used = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (used < 2 && format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u'd') {
            const std::string number = std::to_string(used == 0 ? page : pageCount);
            out.append(number.begin(), number.end());
            ++used;
            ++i;
            continue;
        }
        out += format[i];
    }
    return out;
}

}  // namespace tavro::stamps
