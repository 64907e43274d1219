#pragma once
// One indirect object that a writer will put into a file: its numbers in the
// source document and in the output, its edit state and, once edited, its
// current value. The serializers turn values into PDF syntax on an XBuffer,
// mapping references of the source document to output numbers.
#include <cstdint>
#include <string>

#include "core/PDFValue.h"
#include "core/XPDObjBase.h"

class EngineDocument;
class XBuffer;
class XRefTable;
struct XRefEntry;

// Edit states.
enum XPDObjState : int32_t {
    xpdDeleted = -1,
    xpdUntouched = 0,
    xpdChanged = 1,
    xpdNew = 2,
};

// Flags of a writer object.
enum XPDObjFlags : uint32_t {
    xpdKeepOutOfObjStm = 0x10,
    xpdInObjStm = 0x20,
    xpdIsObjStm = 0x80,
    xpdSelected = 0x10000,
    xpdRedirected = 0x100000,
    xpdWriteDecoded = 0x200000,
};

// The writer's marks in cross-reference entries, beside those the table
// itself defines (deleted 0x2, changed 0x4, redirected 0x8).
enum XRefWriterFlags : int32_t {
    xrefReached = 0x1,
    xrefKeepOutOfObjStm = 0x10,
    xrefInObjStm = 0x20,
    xrefIsStream = 0x40,
};

class XPDObj : public XPDObjBase {
public:
    // No offset in the source.
    static constexpr int64_t kNoOffset = INT64_MAX;

    XPDObj() = default;
    ~XPDObj() override = default;

    // Replaces the held value (taking over its payload); none falls back
    // to the source value.
    void SetValue(PDFValue v);
    void MarkDeleted();
    void MarkChanged();
    // Reads the source entry; with fetch, also the value.
    virtual void Load(bool fetch);
    // The whole indirect object.
    virtual void Write(XBuffer *buffer);

    // --- serializers; this object is the one whose content is written
    void WriteValue(XBuffer *buffer, const PDFValue &v, bool space);
    void WriteString(XBuffer *buffer, const PDFValue &v);
    void WriteArray(XBuffer *buffer, const PDFValue &v);
    void WriteDict(XBuffer *buffer, PDFDict *dict);
    void WriteDictEntry(XBuffer *buffer, PDFDict *dict, int i);
    void WriteRef(XBuffer *buffer, const PDFValue &v, bool space);
    void WriteObjectRef(XBuffer *buffer, XPDObj *target, bool space);
    void WriteStream(XBuffer *buffer, const PDFValue &v);
    // "/Length n>>\nstream\r\n" + the bytes + "\r\nendstream\n", enciphered
    // first when the buffer has a string hook.
    void WriteStreamBody(XBuffer *buffer, XBuffer *data, bool encipher);

    XRefTable *getXRef() const;
    // The source entry, or null.
    XRefEntry *sourceEntry() const;
    bool isLive() const { return state >= 0; }

    int32_t state = xpdNew;
    // The source offset until written, then the output offset (64-bit: an
    // output may pass 2 GiB); for a packed object its object stream's number.
    int64_t offset = 0;
    uint32_t flags = 0;
    EngineDocument *document = nullptr;
};

void WriteName(XBuffer *buffer, const char *name);

namespace tavro {
// Small values for building dictionaries.
// A string of a copy of the bytes (the other factories are in PDFValue.h).
PDFValue StringValue(const void *bytes, int length);
// Upper-case hexadecimal digits of the bytes.
std::string HexText(const uint8_t *bytes, int length);
// The bytes as the inside of a literal string: line ends, tabs, backspace,
// form feed, parentheses and backslashes escaped, bytes above 127 as octal.
void AppendLiteralStringBody(std::string &out, const uint8_t *bytes, int length);

// Feeds a SHA-1 digest with the canonical form of a value (independent of
// dictionary key order) and gives the 20 bytes. References are followed
// through xref (may be null) with an explicit work list; an object met
// again feeds its first visit's index.
void ComputeObjectDigest(const PDFValue &value, XRefTable *xref, uint8_t digest[20]);

// An independent copy of v whose references (at any depth, up to
// kMaxResolvedDepth containers) are replaced by the objects they name;
// deeper parts and streams become null.
constexpr int kMaxResolvedDepth = 32;
PDFValue ResolvedCopy(const PDFValue *v, XRefTable *xref, int depth = 0);

// Longest chain of renumbered (redirected) entries followed.
constexpr int kMaxRedirects = 64;
// Follows renumbered entries from *num, at most kMaxRedirects of them,
// leaving the last target in *num and *gen; the entry there, or null.
XRefEntry *FollowRedirects(XRefTable *xref, int32_t *num, int32_t *gen);
// The entry a reference (num, gen) leads to after redirects, when it is an
// object in use that the writer has not deleted and whose generation
// matches, as the reader fetches it; null when the reference reads as null
// (a stale generation among them). *num and *gen receive the target.
XRefEntry *LiveEntryOf(XRefTable *xref, int32_t *num, int32_t *gen);
}  // namespace tavro
