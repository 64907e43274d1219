#include "annotations/load/TypewriterRepair.h"

#include <algorithm>
#include <cmath>

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/load/AnnotEntries.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "base/Utf16.h"
#include "book/CPDFBook.h"
#include "document/PageAnnotation.h"
#include "xml/XMLDoc.h"

namespace tavro {

namespace {

constexpr double kDefaultFontSize = 12;
// The layout the typewriter appearance uses: a padding above and below the
// text (none before it), lines of 1.2 font sizes, the first base line 0.765
// font sizes below the padding, and about 0.6 font sizes a character.
constexpr double kPadding = 2;
constexpr double kLineFactor = 1.2;
constexpr double kAscentFactor = 0.765;
constexpr double kCharWidthFactor = 0.6;
constexpr int kRightAngle = 90;
constexpr int kFullTurn = 360;

void MarkChanged(CTavroAnnotManager &manager) {
    manager.m_changed = 1;
    if (manager.m_book) manager.m_book->m_modified = 1;
}

void AppendText(xmlNodePtr node, std::string *out) {
    for (xmlNodePtr c = node; c; c = c->next) {
        if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
            if (c->content) *out += reinterpret_cast<const char *>(c->content);
        } else if (c->type == XML_ELEMENT_NODE) {
            const std::string name = reinterpret_cast<const char *>(c->name);
            if ((name == "p" || name == "br") && !out->empty() && out->back() != '\n') *out += '\n';
            AppendText(c->children, out);
        }
    }
}

}  // namespace

bool IsPointTypewriter(const AnnotEntries &e) {
    const std::string it = e.Name("IT");
    if (it != "FreeTextTypewriter" && it != "FreeTextTypeWriter") return false;
    const double *r = e.annot()->rect;
    return r[0] == r[2] && r[1] == r[3];
}

std::u16string RichTextPlainText(const std::u16string &rich) {
    if (rich.empty()) return {};
    CXMLDoc xml;
    plat::XmlDocumentRef d = xml.LoadEncodedString(plat::Utf16ToUtf8(rich));
    if (!d || !d->root()) return {};
    std::string text;
    AppendText(d->root(), &text);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return plat::Utf8ToUtf16(text);
}

bool RepairPointTypewriter(CTavroAnnotManager &manager, PageAnnotEditor &editor, int index) {
    std::u16string text;
    double x = 0, y = 0, fontSize = kDefaultFontSize;
    int rotation = 0;
    {
        AnnotEntries e(editor, index);
        text = e.Text("Contents");
        if (text.empty()) text = RichTextPlainText(e.Text("RC"));
        x = e.annot()->rect[0];
        y = e.annot()->rect[1];
        const double size = e.annot()->getFontSize(e.dict());
        if (size > 0 && std::isfinite(size)) fontSize = size;
        rotation = ((e.annot()->getRotation(e.dict()) % kFullTurn) + kFullTurn) % kFullTurn;
    }
    MarkChanged(manager);
    if (text.empty()) {
        editor.RemoveAnnot(index);
        return false;
    }
    // The text's extent upright: the longest line and the line count.
    size_t longest = 0, lines = 1, run = 0;
    for (char16_t c : text) {
        if (c == u'\n') {
            ++lines;
            run = 0;
        } else {
            longest = std::max(longest, ++run);
        }
    }
    const double w = double(longest) * fontSize * kCharWidthFactor + 2 * kPadding;
    const double h = double(lines) * fontSize * kLineFactor + 2 * kPadding;
    // The first line's origin from the box's start corner, upright.
    const double ox = 0, oy = kPadding + fontSize * kAscentFactor;
    double box[4];
    switch (rotation / kRightAngle) {
        case 1:  // start corner bottom-left, text up
            box[0] = x - (oy);
            box[1] = y - ox;
            box[2] = box[0] + h;
            box[3] = box[1] + w;
            break;
        case 2:  // start corner bottom-right, text leftwards
            box[2] = x + ox;
            box[1] = y - oy;
            box[0] = box[2] - w;
            box[3] = box[1] + h;
            break;
        case 3:  // start corner top-right, text down
            box[2] = x + oy;
            box[3] = y + ox;
            box[0] = box[2] - h;
            box[1] = box[3] - w;
            break;
        default:  // start corner top-left
            box[0] = x - ox;
            box[3] = y + oy;
            box[2] = box[0] + w;
            box[1] = box[3] - h;
            break;
    }
    AnnotDictEdit edit(editor, index);
    edit.SetText("Contents", text);
    edit.SetRect(box[0], box[1], box[2], box[3]);
    edit.Commit(true);
    return true;
}

}  // namespace tavro
