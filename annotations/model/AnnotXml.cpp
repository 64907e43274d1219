#include "annotations/model/AnnotXml.h"

#include <strings.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/Utf16.h"
#include "xml/XmlDom.h"

namespace tavro {

namespace {

std::string Attr(xmlNodePtr e, const char *name) {
    std::string value;
    if (e) plat::GetAttribute(e, name, &value);
    return value;
}

void Set(xmlNodePtr e, const char *name, const std::string &value) {
    if (e) plat::SetAttribute(e, name, value, nullptr);
}

const char *SkipBlanks(const char *p, const char *end) {
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) ++p;
    return p;
}

// A leading integer as strtol reads it; false without digits.
bool LeadingInt(const char *p, const char *end, int64_t *out, const char **next) {
    p = SkipBlanks(p, end);
    if (p < end && *p == '+') ++p;
    std::from_chars_result r = std::from_chars(p, end, *out);
    if (r.ec == std::errc::result_out_of_range) {
        *out = *p == '-' ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
        r.ec = std::errc();
    }
    if (r.ec != std::errc()) return false;
    if (next) *next = r.ptr;
    return true;
}

bool LeadingDouble(const char *p, const char *end, double *out, const char **next) {
    p = SkipBlanks(p, end);
    if (p < end && *p == '+') ++p;
    const std::from_chars_result r = std::from_chars(p, end, *out);
    if (r.ec != std::errc()) return false;
    if (next) *next = r.ptr;
    return true;
}

}  // namespace

xmlNodePtr XmlAppendChild(xmlDocPtr doc, xmlNodePtr parent, const char *name) {
    if (!doc || !parent) return nullptr;
    xmlNodePtr child = plat::NewElement(doc, name, nullptr);
    if (child) xmlAddChild(parent, child);
    return child;
}

void XmlSetInt(xmlNodePtr e, const char *name, int64_t value) { Set(e, name, std::to_string(value)); }

std::string FormatDouble3(double value) {
    if (!std::isfinite(value)) value = 0;
    // Room for the largest double in fixed notation.
    char buffer[400];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    std::string out(buffer, r.ec == std::errc() ? r.ptr : buffer);
    return out == "-0.000" ? "0.000" : out;
}

void XmlSetDouble(xmlNodePtr e, const char *name, double value) { Set(e, name, FormatDouble3(value)); }

void XmlSetBool(xmlNodePtr e, const char *name, bool value) { Set(e, name, value ? "Y" : "N"); }

void XmlSetText(xmlNodePtr e, const char *name, const std::u16string &text) { Set(e, name, plat::Utf16ToUtf8(text)); }

void XmlSetColor(xmlNodePtr e, const char *name, int64_t color) {
    if (color < 0) {
        Set(e, name, "-1,-1,-1");
        return;
    }
    const uint32_t c = uint32_t(color);
    Set(e, name,
        std::to_string(c & 0xFF) + "," + std::to_string((c >> 8) & 0xFF) + "," + std::to_string((c >> 16) & 0xFF));
}

void XmlSetElementText(xmlNodePtr e, const std::u16string &text) {
    if (e) plat::SetNodeText(e, plat::Utf16ToUtf8(text));
}

bool XmlHas(xmlNodePtr e, const char *name) {
    std::string value;
    return e && plat::GetAttribute(e, name, &value);
}

int64_t XmlGetInt64(xmlNodePtr e, const char *name) {
    const std::string v = Attr(e, name);
    int64_t out = 0;
    return LeadingInt(v.data(), v.data() + v.size(), &out, nullptr) ? out : 0;
}

int32_t XmlGetInt(xmlNodePtr e, const char *name) {
    const int64_t v = XmlGetInt64(e, name);
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int32_t XmlGetTruncated(xmlNodePtr e, const char *name) {
    const std::string v = Attr(e, name);
    double d = 0;
    if (!LeadingDouble(v.data(), v.data() + v.size(), &d, nullptr) || !std::isfinite(d)) return 0;
    return int32_t(std::clamp<double>(d, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

void XmlReadDouble(xmlNodePtr e, const char *name, double *field) {
    std::string v;
    if (!e || !plat::GetAttribute(e, name, &v)) {
        *field = 0;
        return;
    }
    double d = 0;
    if (!LeadingDouble(v.data(), v.data() + v.size(), &d, nullptr)) {
        *field = 0;
        return;
    }
    if (std::isfinite(d)) *field = d;
}

bool XmlGetBool(xmlNodePtr e, const char *name) {
    const std::string v = Attr(e, name);
    return strcasecmp(v.c_str(), "Y") == 0 || strcasecmp(v.c_str(), "true") == 0 || strcasecmp(v.c_str(), "yes") == 0;
}

std::u16string XmlGetText(xmlNodePtr e, const char *name) { return plat::Utf8ToUtf16(Attr(e, name)); }

bool XmlGetTriple(xmlNodePtr e, const char *name, int64_t *out) {
    const std::string v = Attr(e, name);
    const char *p = v.data(), *end = v.data() + v.size();
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (p >= end || *p != ',') return false;
            ++p;
        }
        if (!LeadingInt(p, end, &out[i], &p)) return false;
    }
    return true;
}

int ParseNumberList(const std::string &text, double *out, int max) {
    const char *p = text.data(), *end = text.data() + text.size();
    int n = 0;
    while (n < max) {
        if (n > 0) {
            if (p >= end || *p != ',') break;
            ++p;
        }
        double d = 0;
        if (!LeadingDouble(p, end, &d, &p) || !std::isfinite(d)) break;
        out[n++] = d;
    }
    return n;
}

xmlNodePtr XmlFirstChild(xmlNodePtr e, const char *name) {
    if (!e) return nullptr;
    for (xmlNodePtr c = e->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char *>(c->name), name) == 0) return c;
    return nullptr;
}

std::vector<xmlNodePtr> XmlChildren(xmlNodePtr e, const char *name) {
    std::vector<xmlNodePtr> out;
    if (!e) return out;
    for (xmlNodePtr c = e->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char *>(c->name), name) == 0)
            out.push_back(c);
    return out;
}

std::vector<xmlNodePtr> XmlNodesAt(xmlNodePtr e, const std::string &path) {
    std::vector<xmlNodePtr> level{e};
    size_t start = 0;
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const std::string step = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        std::vector<xmlNodePtr> next;
        for (xmlNodePtr n : level)
            for (xmlNodePtr c : XmlChildren(n, step.c_str())) next.push_back(c);
        level.swap(next);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return level;
}

uint32_t ColorFromTriple(const int64_t *t) {
    return uint32_t(t[0] & 0xFF) | uint32_t(t[1] & 0xFF) << 8 | uint32_t(t[2] & 0xFF) << 16;
}

}  // namespace tavro
