#include "writer/update/XmpPacket.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "content/EngineConfig.h"
#include "content/font/ResidentEncodings.h"
#include "core/DynStringPtr.h"
#include "core/OutputEncodingMap.h"
#include "core/PDFValue.h"
#include "core/PtrList.h"
#include "core/TextString.h"
#include "crypto/CryptoUtil.h"
#include "document/ZxDoc.h"

namespace {

constexpr int kUuidBytes = 16;
// Bytes per group of an identifier: 4-2-2-2-6.
constexpr int kUuidGroups[] = {4, 2, 2, 2, 6};
// "D:" then YYYYMMDDHHmmSS.
constexpr size_t kDatePrefix = 2;

// The UTF-8 map of the engine configuration, else the resident one.
struct Utf8Map {
    Utf8Map() {
        if (EngineConfig *config = tavro::GetEngineConfig()) map = config->getOutputEncodingMap("UTF-8");
        if (map) return;
        OutputEncodingMap *maps[tavro::kResidentEncodingCount];
        const int n = tavro::MakeResidentEncodings(maps);
        for (int i = 0; i < n; ++i) {
            if (!map && std::strcmp(maps[i]->getName()->getCString(), "UTF-8") == 0) {
                map = maps[i];
            } else {
                maps[i]->release();
            }
        }
    }
    ~Utf8Map() {
        if (map) map->release();
    }
    Utf8Map(const Utf8Map &) = delete;
    Utf8Map &operator=(const Utf8Map &) = delete;
    OutputEncodingMap *map = nullptr;
};

bool HasUtf16Mark(const DynString *s) {
    if (s->getLength() < 2) return false;
    const auto *b = reinterpret_cast<const uint8_t *>(s->getCString());
    return (b[0] == 0xFE && b[1] == 0xFF) || (b[0] == 0xFF && b[1] == 0xFE);
}

// Takes up to two digits at date[pos]; false unless both are digits.
bool TwoDigits(const std::string &date, size_t pos) {
    return pos + 1 < date.size() && isdigit(uint8_t(date[pos])) && isdigit(uint8_t(date[pos + 1]));
}

}  // namespace

std::string MakeXmpUuid(const uint8_t *bytes) {
    uint8_t id[kUuidBytes];
    if (bytes) {
        std::memcpy(id, bytes, kUuidBytes);
    } else {
        EncRandomId(id);
    }
    std::string out = "uuid:";
    int i = 0;
    for (int g = 0; g < int(std::size(kUuidGroups)); ++g) {
        if (g) out += '-';
        for (int k = 0; k < kUuidGroups[g]; ++k, ++i) {
            char hex[3];
            snprintf(hex, sizeof hex, "%02x", id[i]);
            out += hex;
        }
    }
    return out;
}

std::string PdfDateToXmpDate(const std::string &dateA) {
    const std::string date = dateA.compare(0, kDatePrefix, "D:") == 0 ? dateA.substr(kDatePrefix) : dateA;
    // Only the fields the date holds, each complete: a year, a month, a
    // day, hours with minutes, seconds.
    size_t pos = 0;
    if (!TwoDigits(date, 0) || !TwoDigits(date, 2)) return "";
    std::string out = date.substr(0, 4);
    pos = 4;
    if (!TwoDigits(date, pos)) return out;
    out += "-" + date.substr(pos, 2);
    pos += 2;
    if (!TwoDigits(date, pos)) return out;
    out += "-" + date.substr(pos, 2);
    pos += 2;
    if (!TwoDigits(date, pos) || !TwoDigits(date, pos + 2)) return out;
    out += "T" + date.substr(pos, 2) + ":" + date.substr(pos + 2, 2);
    pos += 4;
    if (TwoDigits(date, pos)) {
        out += ":" + date.substr(pos, 2);
        pos += 2;
    }
    if (pos < date.size() && (date[pos] == '+' || date[pos] == '-') && TwoDigits(date, pos + 1)) {
        out += date.substr(pos, 3);
        if (pos + 3 < date.size() && date[pos + 3] == '\'' && TwoDigits(date, pos + 4))
            out += ":" + date.substr(pos + 4, 2);
    }
    return out;
}

namespace tavro {

XmpIds XmpIdsFromPacket(const DynString *packet) {
    XmpIds ids;
    if (!packet) return ids;
    std::unique_ptr<ZxDoc> doc = ZxDoc::parse(packet->getCString(), uint32_t(packet->getLength()));
    ZxElement *rdf = doc ? doc->findElement("rdf:RDF") : nullptr;
    if (!rdf) return ids;
    for (ZxElement *description : rdf->findChildElements("rdf:Description")) {
        const std::vector<ZxElement *> found = description->findChildElements("xapMM:DocumentID");
        if (!found.empty()) {
            const DynString *text = found[0]->getText();
            if (text && text->getLength() >= 5 && std::strncmp(text->getCString(), "uuid:", 5) == 0)
                ids.document = text->toStdString();
        }
    }
    if (!ids.document.empty()) ids.instance = MakeXmpUuid(nullptr);
    return ids;
}

XmpIds XmpIdsFromFileIds(const std::string &id1, const std::string &id2) {
    auto fromHex = [](const std::string &hex) {
        int32_t n = 0;
        uint8_t *bytes = hex.size() == 2 * kUuidBytes ? EncHexToBytes(hex.c_str(), &n) : nullptr;
        std::string id = bytes && n == kUuidBytes ? MakeXmpUuid(bytes) : "";
        free(bytes);
        return id;
    };
    XmpIds ids{fromHex(id1), fromHex(id2)};
    if (ids.document.empty()) ids.document = MakeXmpUuid(nullptr);
    if (ids.instance.empty()) ids.instance = MakeXmpUuid(nullptr);
    return ids;
}

std::string BuildXmpPacket(PDFDict *info, const XmpIds &ids) {
    Utf8Map utf8;
    // The Info string of key as escaped UTF-8, "" when absent or empty.
    auto text = [&](const char *key, bool *marked = nullptr) -> std::string {
        ScopedValue v;
        info->getResolved(key, &v);
        if (!v->isString() || v->getString()->getLength() == 0 || !utf8.map) return "";
        if (marked) *marked = HasUtf16Mark(v->getString());
        return tavro::DynStringPtr(TextStringToEncoding(utf8.map, v->getString(), true, nullptr))->toStdString();
    };
    // A date as its bytes: only its digits and signs are taken.
    auto date = [&](const char *key) -> std::string {
        ScopedValue v;
        info->getResolved(key, &v);
        return v->isString() ? PdfDateToXmpDate(v->getString()->toStdString()) : "";
    };
    std::string p = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n";
    p += "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"XMP Core 5\">\n";
    p += "   <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n";
    p += "      <rdf:Description rdf:about=\"\"\n";
    p += "           xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n";
    p += "            xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n";
    p += "            xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\"\n";
    p += "            xmlns:xmpMM=\"http://ns.adobe.com/xap/1.0/mm/\">\n";
    p += "         <dc:format>application/pdf</dc:format>\n";
    if (std::string s = text("Author"); !s.empty()) {
        p += "         <dc:creator>\n            <rdf:Seq>\n               <rdf:li>" + s +
             "</rdf:li>\n            </rdf:Seq>\n         </dc:creator>\n";
    }
    auto alternative = [&](const char *key, const char *element) {
        bool marked = false;
        const std::string s = text(key, &marked);
        if (s.empty()) return;
        p += std::string("         <") + element + ">\n            <rdf:Alt>\n";
        p += marked ? "               <rdf:li xml:lang=\"x-default\">" : "               <rdf:li>";
        p += s + "</rdf:li>\n            </rdf:Alt>\n         </" + element + ">\n";
    };
    alternative("Subject", "dc:description");
    alternative("Title", "dc:title");
    auto simple = [&](const std::string &value, const char *element) {
        if (!value.empty()) p += std::string("         <") + element + ">" + value + "</" + element + ">\n";
    };
    simple(date("CreationDate"), "xmp:CreateDate");
    const std::string modified = date("ModDate");
    simple(modified, "xmp:ModifyDate");
    simple(modified, "xmp:MetadataDate");
    simple(text("Creator"), "xmp:CreatorTool");
    simple(text("Keywords"), "pdf:Keywords");
    simple(text("Producer"), "pdf:Producer");
    simple(ids.document, "xmpMM:DocumentID");
    simple(ids.instance, "xmpMM:InstanceID");
    p += "      </rdf:Description>\n   </rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"r\"?>";
    return p;
}

}  // namespace tavro
