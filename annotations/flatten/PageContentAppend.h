#pragma once
// Content added after a page's own: the page's contents are wrapped in a
// save/restore pair, so that a matrix or colour the page leaves set does
// not reach what follows, and the new content comes last (as marked
// content when a tag is given).
//
// The document-update editor takes this over with its own page-content
// wrapping; until then the flattening code calls this one.
#include <string>

class CDocUpdateEditor;
class XPDObj;

namespace tavro {

// The new stream's writer object, null when nothing could be written (the
// page is unchanged then).
XPDObj *AppendPageContent(CDocUpdateEditor *editor, int page, const std::string &content, const char *tag);

}  // namespace tavro
