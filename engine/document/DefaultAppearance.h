#pragma once
// A default-appearance string (the DA of a field, free-text or redaction
// annotation) cut into tokens, with the operands of the few operators the
// program reads and changes located, so that writing it back keeps every
// untouched token byte for byte.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class DynString;

class DefaultAppearance {
public:
    // A null string gives an empty object.
    explicit DefaultAppearance(const DynString *text);
    ~DefaultAppearance() = default;
    DefaultAppearance(const DefaultAppearance &) = delete;
    DefaultAppearance &operator=(const DefaultAppearance &) = delete;

    // Every token followed by one blank.
    DynString *toString() const;

    // 0 without a Tf.
    double getFontSize() const;
    void setFontSize(double size);
    // The TL operand, 0 without one.
    double getLeading() const;
    void setLeading(double leading);
    // Null without a Tf.
    DynString *getFontName() const;
    void setFontName(const char *name);
    bool getFillRGB(double *r, double *g, double *b) const;
    void setFillRGB(double r, double g, double b);
    bool getStrokeRGB(double *r, double *g, double *b) const;
    void setStrokeRGB(double r, double g, double b);

    int getTokenCount() const { return int(tokens.size()); }
    const std::string &getToken(int i) const { return tokens[size_t(i)]; }

    int32_t fontNameIndex = -1;
    int32_t matrixIndex = -1;
    int32_t fillIndex = -1;
    int32_t grayIndex = -1;
    int32_t strokeIndex = -1;
    int32_t leadingIndex = -1;

private:
    double numberAt(int32_t index) const;
    bool rgbAt(int32_t index, double *r, double *g, double *b) const;
    // Rewrites the three operands at *index, or appends them with op.
    void setRGB(int32_t *index, const char *op, double r, double g, double b);

    std::vector<std::string> tokens;
};

// Appends name as a PDF name token ("/" and the bytes, with "#xx" escapes).
void WritePDFName(DynString *out, const char *name);
// The inverse of WritePDFName for one name token.
DynString *DecodePDFNameToken(const char *token);

namespace tavro {
// The decimal number at the start of text (after blanks and a sign), as the
// C library reads it but independent of the locale; 0 when there is none.
double ReadLeadingDecimal(std::string_view text);
}  // namespace tavro
