#pragma once
// Link annotations and the dialog's record: the record written to a link
// through the annotation editing service, and read back from one.
#include <string>
#include <vector>

#include "view/linkedit/CLinkData.h"

class CPDFBook;
class PageAnnotEditor;

namespace tavro {

// Border style codes of a link's BS, one above the editor's own.
enum LinkBorderCode { kBorderSolid = 1, kBorderDashed = 2, kBorderUnderline = 5 };

struct LinkBorder {
    int style = kBorderSolid;
    double width = 0;
    std::vector<double> dashes;
    bool operator==(const LinkBorder &o) const { return style == o.style && width == o.width && dashes == o.dashes; }
};

// An invisible link: solid, width 0; a visible one: width index + 1 (at
// least 1), dashed with [1 2], underline or solid.
LinkBorder LinkBorderOf(const CLinkData &data);
// Writes BS of the link at index (a page selected).
int ApplyLinkBorder(PageAnnotEditor &editor, int index, const LinkBorder &border);

// The H names of highlight styles 0 to 3 ("N", "I", "O", "P"; "N" beyond).
const char *LinkHighlightName(int style);
// The style of an H name: "I" 1, "O" 2, "P" 3, any other 0.
int LinkHighlightStyle(const char *name);

// A link's main action as its undo record keeps it.
struct LinkActionState {
    enum Type { kPage = 0, kLaunch = 1, kUri = 2, kOther = -1 };
    int type = kOther;
    int page = 0;  // 1-based
    std::u16string uri;
    std::u16string file;
    bool operator==(const LinkActionState &o) const {
        return type == o.type && page == o.page && uri == o.uri && file == o.file;
    }
};
// The main action of the link at index (a page selected); kOther for none
// or any other kind. A GoTo's page comes from its explicit or named
// destination.
LinkActionState ReadLinkAction(PageAnnotEditor &editor, int index);
int ApplyLinkAction(PageAnnotEditor &editor, int index, const LinkActionState &action);
// The action a record asks for.
LinkActionState LinkActionOf(const CLinkData &data);

// The look and action of a new link, in this order: H, BS, the action.
// The colour goes with the creation. 1 when all were written.
int WriteNewLinkData(PageAnnotEditor &editor, int index, const CLinkData &data);

// The record of the link at index (a page selected); false when its main
// action is none of GoTo, URI and Launch.
bool ReadLinkData(PageAnnotEditor &editor, int index, CLinkData *data);

// A new identifier of 128 random bits, "%08x-%04x-%04x-%02x%02x-%02x...".
std::string NewGuidString();
// Whether text has the form NewGuidString gives (36 hexadecimal digits and
// hyphens in its places).
bool IsGuidString(const std::string &text);

// The book's page annotation editor, null without one.
PageAnnotEditor *BookAnnotEditor(CPDFBook &book);

}  // namespace tavro
