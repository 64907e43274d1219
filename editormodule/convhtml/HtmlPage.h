#pragma once
// One page of the HTML converter as XHTML: the page picture with the
// page's words laid over it where they stand, in CSS pixels. The words are
// transparent: the picture shows the page, the words make it searchable
// and selectable.
#include <string>
#include <string_view>
#include <vector>

namespace tavro {

struct HtmlWord {
    double left = 0, top = 0, width = 0, height = 0;  // CSS pixels from the page's top left
    double fontSize = 0;                              // CSS pixels
    std::u32string text;
};

struct HtmlPageLayout {
    double width = 0, height = 0;  // the page in CSS pixels
    std::string picture;           // the picture's address relative to the page file (ASCII)
    std::vector<HtmlWord> words;
};

// The header (an XML declaration through the closed head element) followed
// by the page's body and the end of the document.
std::string BuildHtmlPage(std::string_view header, const HtmlPageLayout &page);

// The text as UTF-8 character data of an attribute or element: markup
// characters escaped, characters XML 1.0 forbids left out.
std::string XmlText(std::u32string_view text);

}  // namespace tavro
