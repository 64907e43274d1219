#pragma once
// An XFDF annotation record: one markup annotation of the nine carried
// kinds on its way between a page and an XFDF file. Records are read from
// an element or built from a page annotation, and written as an element or
// imported into a page through the page annotation editor.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <libxml/tree.h>

class PageAnnotEditor;

class CXfdfAnnot {
public:
    enum Kind {
        kHighlight = 1,
        kText = 2,
        kLine = 3,
        kUnderline = 5,
        kSquare = 6,
        kCircle = 7,
        kInk = 8,
        kStrikeOut = 9,
        kFreeText = 10,
        kRectScrap = 15,  // collected, written as nothing
    };

    // A child element of "annots"; invalid for another element name.
    static std::unique_ptr<CXfdfAnnot> FromXml(xmlNodePtr element);
    // The annotation at index on the editor's selected page (page number
    // page); invalid for another subtype.
    static std::unique_ptr<CXfdfAnnot> FromPdf(PageAnnotEditor &editor, int index, int page);
    // Appends the record's element; false (nothing written) for kinds
    // without one.
    bool WriteXml(xmlDocPtr doc, xmlNodePtr annots) const;

    int kind = 0;
    int page = 1;
    int rotation = 0;     // degrees, as the annotation's Rotate
    int32_t color = -1;   // red in the low byte; -1 none
    std::u16string date;  // M
    uint32_t flags = 0;   // PDF annotation flags
    std::u16string name;  // NM
    double rect[4] = {0, 0, 0, 0};
    std::u16string title;  // T
    std::u16string creationDate;
    double opacity = 1.0;
    std::u16string subject;
    double width = 0;
    std::vector<double> dashes;
    int style = 0;  // solid, dash, bevelled, inset, underline
    int32_t interiorColor = -1;
    std::u16string contents;
    std::u16string richContents;  // RC, XHTML markup
    int32_t popupColor = -1;
    std::u16string popupDate;
    uint32_t popupFlags = 0;
    std::u16string popupName;
    double popupRect[4] = {0, 0, 0, 0};
    std::u16string popupTitle;
    bool popupOpen = false;  // the record carries an open pop-up
    bool hasPopup = false;   // a "popup" element was read or a pop-up found
    double start[2] = {0, 0};
    double end[2] = {0, 0};
    std::vector<std::vector<double>> inkList;  // strokes of x, y pairs
    std::vector<double> coords;                // x, y pairs of quadrilaterals
    std::u16string intent;
    std::u16string defaultStyle;
    std::u16string defaultAppearance;
    int valid = 0;
};

// The record into its page: an annotation of the same NM there is changed,
// otherwise one is created. Its index on the page, -1 when nothing was
// imported; the page is released either way.
int ImportXfdfAnnotation(const CXfdfAnnot &record, PageAnnotEditor &editor);

class CXfdfAnnotList {
public:
    void Add(std::unique_ptr<CXfdfAnnot> record) { items.push_back(std::move(record)); }
    size_t size() const { return items.size(); }

    std::vector<std::unique_ptr<CXfdfAnnot>> items;
};

namespace tavro {

// The flag words of XFDF, joined by commas, and the flags of such a text
// (whole words; "togglenovie" as well as "togglenoview").
std::string XfdfFlagWords(uint32_t flags);
uint32_t XfdfFlagsOf(const std::string &words);
// "#RRGGBB" of a colour value (red in the low byte), and back: absent -1,
// a text of another form 0 (black).
std::string XfdfColorText(int32_t color);
int32_t XfdfColorOf(const std::string *text);

}  // namespace tavro
