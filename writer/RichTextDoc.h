#pragma once
// The rich-text model of free-text annotations: character cells, each
// pointing to a shared run style, read from and written to the XHTML form
// that annotations store in RC. Styles are built from CSS declarations on
// top of a base style and written back as CSS, whole or as the difference
// from another style.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/DynStringPtr.h"

class CFontManager;
class RichTextStyle;
class ZxNode;

// What the rich-text model asks of a font manager beyond its interface:
// the height of a listed font. The writer's manager provides it.
class RichTextFontMetrics {
public:
    virtual ~RichTextFontMetrics() = default;
    // Ascent minus descent of the font at index, 1/1000 em; 0 for none.
    virtual int GetFontHeight(int index) const = 0;
};

class CRichTextStyle {
public:
    enum : int32_t { AlignLeft = 0, AlignCenter = 1, AlignRight = 2, AlignJustify = 0x1000000 };

    // A copy of base (or the defaults), then the properties (may be null).
    // A font named by the properties is looked up in fonts when given, else
    // its index stays unresolved (-1).
    CRichTextStyle(const CRichTextStyle *base, RichTextStyle *properties, CFontManager *fonts);
    ~CRichTextStyle();
    CRichTextStyle(const CRichTextStyle &) = delete;
    CRichTextStyle &operator=(const CRichTextStyle &) = delete;

    bool Equals(const CRichTextStyle &other) const;
    // Appends the style as CSS to out: all of it without a base, else what
    // differs from the base.
    void ToCss(const CRichTextStyle *base, DynString *out) const;
    // The same style in another font (new, owned by the caller), or null
    // without a font name; a line height below what the font needs grows.
    std::unique_ptr<CRichTextStyle> Derive(const char *name, CFontManager *fonts) const;
    // A hash that equal styles share.
    size_t hash() const;

    tavro::DynStringPtr fontName;
    int32_t fontIndex = -1;
    int32_t fontState = 0;
    int32_t spaceWidth = 0;
    double fontSize = 0;
    double r = 0, g = 0, b = 0;
    int32_t bold = 0;
    int32_t italic = 0;
    int32_t underline = 0;
    int32_t lineThrough = 0;
    int32_t subscript = 0;
    int32_t superscript = 0;
    int32_t verticalAlign = 0;  // hundredths of a point
    int32_t textAlign = AlignLeft;
    int32_t horizontalScale = 100;  // percent
    int32_t letterSpacing = 0;      // hundredths of a point
    int32_t wordSpacing = 0;
    // Above 0 thousandths of the font size, below 0 minus hundredths of a
    // point, 0 not set.
    int32_t lineHeight = 0;
    int32_t marginTop = 0;
    int32_t marginBottom = 0;
    int32_t textIndent = 0;

private:
    void apply(RichTextStyle *properties, CFontManager *fonts);
};

// Bold and italic from the style suffix of the name ("Arial-BoldItalic"),
// and the whole name as the style's font.
void ParseFontStyleSuffix(CRichTextStyle *style, const char *fontName);

struct RichTextCell {
    CRichTextStyle *style;  // owned by the document's style list, or null
    uint16_t ch;            // UTF-16; a line feed separates lines
    int32_t docCode;
};

class CRichTextDoc {
public:
    CRichTextDoc();
    ~CRichTextDoc();
    CRichTextDoc(const CRichTextDoc &) = delete;
    CRichTextDoc &operator=(const CRichTextDoc &) = delete;

    // Takes style; gives the listed style equal to it (deleting the given
    // one) or the given one, now listed. Null stays null. Listed styles
    // changed in place are found again once CompactStyles has run.
    CRichTextStyle *InternStyle(std::unique_ptr<CRichTextStyle> style);
    CRichTextStyle *GetStyleAt(int position) const;
    // Editing: positions are clamped to 0..count, counts to what there is.
    // A null style is the style at the position. Each gives the number of
    // cells inserted or deleted.
    int InsertChar(int position, uint16_t ch, CRichTextStyle *style);
    int InsertText(int position, const char16_t *text, CRichTextStyle *style);
    // The first n cells of source, each with a copy of its style.
    int InsertRuns(int position, const CRichTextDoc &source, int n);
    int DeleteChars(int position, int n);
    // Replaces the cells; their styles must be this document's.
    int SetCells(const RichTextCell *cells, int n);
    // Appends the text's characters (carriage returns as line feeds) with
    // style; gives the number of cells appended.
    int AppendUtf8(const char *utf8, int length, CRichTextStyle *style);
    // Reads rich contents (a PDF text string); gives the cell count, or 0
    // leaving the document as it was when the text is empty or not XML.
    int LoadXhtml(CFontManager *fonts, const DynString *richContents);
    // The cells first..last as XHTML in a new PDF text string; an invalid
    // range means all but the final line feed.
    DynString *ToXhtml(int first, int last) const;
    // Points every cell at the first listed style equal to its own; gives
    // the number of listed styles (the list keeps them all).
    int CompactStyles();

    int getCount() const { return int(cells.size()); }
    int getCapacity() const { return int(cells.capacity()); }
    const RichTextCell &getCell(int i) const { return cells[size_t(i)]; }
    int getStyleCount() const { return int(styles.size()); }
    CRichTextStyle *getStyle(int i) const { return styles[size_t(i)].get(); }

private:
    struct Context;
    void parseNode(Context &context, const ZxNode *node, int depth);
    void appendChar(uint16_t ch, CRichTextStyle *style);
    // Room for n more cells, grown by at least kCellIncrement.
    void reserveMore(size_t n);
    static constexpr size_t kCellIncrement = 100;

    std::vector<std::unique_ptr<CRichTextStyle>> styles;
    // Listed styles by hash, for interning.
    std::unordered_multimap<size_t, CRichTextStyle *> styleIndex;
    std::vector<RichTextCell> cells;
};
