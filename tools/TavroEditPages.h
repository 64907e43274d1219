#pragma once
// The page-content options of tavro-edit: content rewriting through the
// page edit session, measuring, flattening annotations and burning in
// redaction marks, and the compacted save they lead to.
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
    bool flatten = false;
    // Kinds to flatten, separated by ';' or blanks; empty: all.
    std::string flattenKinds;
    bool removeUnderRedactions = false;
    bool burnIn = false;
};

// Consumes argv[*i] (and its argument) when it is a page-content option;
// true when it was.
bool ParsePageEditOption(int argc, char **argv, int *i, PageEditOptions *options);
// Runs the options on the editor's document; false with *error set.
bool RunPageEdits(CDocUpdateEditor &editor, const PageEditOptions &options, std::string *error);
// Whether the save must be the compacted full rewrite.
bool NeedsCompactedSave(const PageEditOptions &options);
// The compacted save of the editor's document into path.
bool SaveCompacted(CDocUpdateEditor &editor, const char *path);

}  // namespace tavro
