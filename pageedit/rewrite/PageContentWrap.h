#pragma once
// Content added after or before a page's own: the page's contents are
// wrapped in a save/restore pair, so that a matrix or colour the page
// leaves set does not reach what follows, and the new content comes last
// (as marked content when a tag is given) or first.
//
// The document-update editor takes this over with its own page-content
// wrapping; until then flattening and redaction call these.
#include <string>

class CDocUpdateEditor;
class XPDObj;

namespace tavro {

// The markers around a page's own content; stored files carry them.
constexpr const char *kSaveStateMarker = "q %%TAVRO_SAVE_STATE\n";
constexpr const char *kRestoreStateMarker = "Q %%TAVRO_RESTORE_STATE\n";

// The new stream's writer object, null when nothing could be written (the
// page is unchanged then).
XPDObj *AppendPageContent(CDocUpdateEditor *editor, int page, const std::string &content, const char *tag);
XPDObj *PrependPageContent(CDocUpdateEditor *editor, int page, const std::string &content);

}  // namespace tavro
