#pragma once
// PDF text strings: byte strings that are UTF-16 with a byte-order mark
// (FE FF big-endian, FF FE little-endian) or else PDFDocEncoding, and
// their conversions to and from wide (UTF-16) text.
#include <cstdint>

class DynString;
class OutputEncodingMap;

// Wide text as a text string: through the named output encoding, or, with
// no name, PDFDocEncoding when every character has a code there and UTF-16BE
// otherwise. Every encoding except "PDFDOC" gets the FE FF mark. An unknown
// encoding name gives an empty string.
DynString *MakePDFTextString(const char16_t *wide, const char *encodingName);

// Decodes into out (null to count only) with CR LF and lone CR turned into
// LF; returns the unit count, writing at most `capacity` units and a NUL
// when there is room.
int DecodePDFTextString(const DynString *text, char16_t *out, int capacity);

// New NUL-terminated wide strings, freed with free(). The Take form also
// deletes its argument.
char16_t *TextStringToWide(const DynString *text);
char16_t *TextStringToWideTake(DynString *text);

// A marked string through its wide form; unmarked bytes as local text.
DynString *TextStringToUtf8(const DynString *text);

// Each unit of text through the map, appended to out (a new string when
// null). With xmlEscape the XML special characters become entities and
// control codes become spaces.
DynString *TextStringToEncoding(OutputEncodingMap *map, const DynString *text, bool xmlEscape, DynString *out);
DynString *EncodeWideText(OutputEncodingMap *map, const char16_t *wide, int count, DynString *out);

// Single-byte text strings take part undecoded, each byte widened with
// sign extension (0x80-0xFF become 0xFF80-0xFFFF).
int CompareWideWithTextString(const char16_t *wide, const DynString *text);
int FindWideInTextString(const DynString *text, const char16_t *wide);

// Reads the code units of a text string (which it does not own).
class TextStringCursor {
public:
    explicit TextStringCursor(const DynString *text);

    // The i-th unit, 0 beyond the end.
    char16_t unitAt(int i) const;
    int getLength() const;
    // 0 when equal, else -1 or 1 (unsigned units; a longer sequence is greater).
    int compare(const TextStringCursor &other) const;

private:
    int kind;  // 0xFEFF big-endian, 0xFFFE little-endian, 0 single-byte
    const DynString *text;
};
