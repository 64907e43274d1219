#pragma once
// The page-content options of tavro-edit: content rewriting through the
// page edit session, measuring, and the compacted save they lead to.
#include <string>
#include <vector>

class CDocUpdateEditor;

namespace tavro {

struct PageEditOptions {
    bool rewrite = false;
    bool measure = false;
    bool viewOnly = false;
    bool clipTest = false;
    bool redactImages = false;
};

// Consumes argv[i] when it is a page-content option; true when it was.
bool ParsePageEditOption(const std::string &arg, PageEditOptions *options);
// Runs the options on the editor's document; false with *error set.
bool RunPageEdits(CDocUpdateEditor &editor, const PageEditOptions &options, std::string *error);
// Whether the save must be the compacted full rewrite.
bool NeedsCompactedSave(const PageEditOptions &options);
// The compacted save of the editor's document into path.
bool SaveCompacted(CDocUpdateEditor &editor, const char *path);

}  // namespace tavro
