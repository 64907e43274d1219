#pragma once
// Reader of the clear-text head of a Type 1 font program (text form or the
// segmented binary form): the font name, the built-in encoding and the font
// matrix. The encrypted part is left to the font engine.
#include <cstdint>

#include "content/font/FontProgBase.h"

class FontProgType1 : public FontProgBase {
public:
    // The bytes stay the caller's; a segmented program is unpacked into a copy
    // the reader owns.
    FontProgType1(const uint8_t *bytes, int length);
    ~FontProgType1() override;

    // Reads name, encoding and font matrix; run once, when isParsed is false.
    void parse();
    bool isParsed() const { return parsed; }

    // From "/FontName", or null.
    const char *getName() const { return name; }
    // 256 glyph names (null where a code has none), or null without an encoding.
    const char *const *getEncoding() const { return encoding; }
    const double *getFontMatrix() const { return fontMatrix; }

private:
    void unpackSegments();
    // Start of the line after pos, or -1 at the end of the data.
    int64_t nextLine(int64_t pos) const;
    // Copies the line at pos (without its end) into buf, at most 255 bytes.
    int copyLine(int64_t pos, char *buf) const;
    bool lineStartsWith(int64_t pos, const char *text) const;
    // Reads the entries of "/Encoding 256 array"; gives the line it ended on.
    int64_t readEncodingArray(int64_t pos);
    void readFontMatrix(const char *line);

    char *name = nullptr;
    const char **encoding = nullptr;
    bool encodingShared = false;
    double fontMatrix[6] = {0.001, 0, 0, 0.001, 0, 0};
    bool parsed = false;
};
