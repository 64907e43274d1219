#pragma once
// The annotation list's grouping, order and texts, shared by the
// annotation pane and the redaction marks pane: the group a model falls
// in under each mode, the order of the models, and the labels of
// annotation and reply items.
#include <cstdint>
#include <string>
#include <vector>

class CPDFBook;
class CTalk;
class CTalkClient;
class CTavroAnnotation;

enum AnnotGroupMode : int {
    kAnnotGroupPage = 1,
    kAnnotGroupDate = 2,
    kAnnotGroupAuthor = 3,
    kAnnotGroupType = 4,
};

// One model while the tree is built: its group label and its position in
// the manager's list.
struct AnnotSortEntry {
    CTavroAnnotation *model = nullptr;
    std::u16string label;
    int index = 0;
};

// Highlight 1 .. Redact 14; any other type code ranks as itself.
int GetAnnotTypeSortRank(int type);
// Mode 1 by page, 2 by creation time, 3 by label, 4 by type rank; ties by
// creation time. Another mode keeps the order.
void SortAnnotEntries(std::vector<AnnotSortEntry> &entries, int mode);
// "PAGE %d", the creation day, the author (or the talker's volume while
// the talk service is in use), or the type's name; empty without a model.
std::u16string GetAnnotGroupLabel(CPDFBook *book, const CTavroAnnotation *model, int mode);
// The caption, an attachment's file line, and the talk entry's content.
std::u16string GetAnnotItemLabel(const CTavroAnnotation *model, const CTalk *talk);
// "[talker] [YYYY-MM-DD hh:mm:ss] content", the content cut at its first
// line break.
std::u16string FormatTalkLabel(const CTalk *talk);

namespace tavro {

// A talk server with log-ins holds the document's entries.
bool TalkServiceInUse(const CTalkClient *talks);
// The root entry of the model's talks (by its name), or null.
CTalk *ModelTalk(CPDFBook *book, const CTavroAnnotation *model);
// 1 plus the label's line feeds.
int LabelLineCount(const std::u16string &label);
// Models the list never shows: those with toggle-layer or drag-drop records.
bool IsUnlistedAnnot(const CTavroAnnotation *model);

// A content of a document is cut to this many lines of this many units
// before it goes into a label, so one hostile entry cannot swamp the tree.
constexpr int kMaxLabelContentLines = 3;
constexpr size_t kMaxLabelLineUnits = 200;
std::u16string CutLabelContent(const std::u16string &content);

}  // namespace tavro
