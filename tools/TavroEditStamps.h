#pragma once
// The stamp edits of tavro-edit: header and footer texts, text, image and
// PDF-page watermarks, their listing and their removal.
#include <map>
#include <string>
#include <vector>

class CDocUpdateEditor;

namespace tavro {

struct StampEdit {
    std::string name;
    std::vector<std::string> args;
    std::map<std::string, std::string> options;
};

struct StampEditOptions {
    std::vector<StampEdit> edits;
    // While set, the options that follow belong to the last stamp edit;
    // the caller clears it when another edit comes.
    bool open = false;
};

// Consumes argv[*i] (and its arguments) when it is a stamp edit, or an
// option of the stamp edit just read; true when it was. A malformed stamp
// edit sets *error.
bool ParseStampEditOption(int argc, char **argv, int *i, StampEditOptions *options, std::string *error);
// Runs the edits on the editor's document; false with *error set. Listings
// go to standard output.
bool RunStampEdits(CDocUpdateEditor &editor, const StampEditOptions &options, std::string *error);
// Whether the edits only list stamps.
bool OnlyListsStamps(const StampEditOptions &options);

}  // namespace tavro
