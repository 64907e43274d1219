#pragma once
// The XMP metadata packet written from the Info dictionary.
#include <cstdint>
#include <string>

class DynString;
class PDFDict;

// "uuid:" and the 16 bytes as lower-case hex grouped 4-2-2-2-6; random
// bytes when null.
std::string MakeXmpUuid(const uint8_t *bytes);
// D:YYYYMMDDHHmmSS+HH'mm' as YYYY-MM-DDTHH:mm:SS+HH:mm, with only the
// fields the date holds; "" when it holds no year.
std::string PdfDateToXmpDate(const std::string &date);

namespace tavro {

struct XmpIds {
    std::string document;
    std::string instance;
};

// The document identifier of an existing packet (a new instance
// identifier with it), or empty ones.
XmpIds XmpIdsFromPacket(const DynString *packet);
// Identifiers from the file identifiers (hex text of 16 bytes), new ones
// where they are not usable.
XmpIds XmpIdsFromFileIds(const std::string &id1, const std::string &id2);
std::string BuildXmpPacket(PDFDict *info, const XmpIds &ids);

}  // namespace tavro
