#pragma once
// The annotation list as a plain tree: group items at the root, one item
// per listed model under its group, the talk replies under it, each
// reply's replies under that. The tree keeps hash maps from models, group
// labels and talk entries to their items, so lookups are constant time;
// a listener (the pane's item model on Qt) hears every change, and a
// whole build as one reset.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "panes/AnnotLabels.h"

class CPDFBook;
class CTalk;
class CTavroAnnotation;

namespace tavro {

// Images of the tree: replies, the three mode groups, the types, the rest.
enum AnnotTreeImage : int {
    kAnnotImageReply = 0,
    kAnnotImagePage = 1,
    kAnnotImageDate = 2,
    kAnnotImageAuthor = 3,
    kAnnotImageFirstType = 4,
};
// The image of a type code (the default image for a code without one).
int AnnotTypeImage(int type);
// The type codes with images of their own, in image order.
const std::vector<int> &AnnotImageTypes();
int AnnotDefaultImage();

struct AnnotTreeItem {
    enum Kind { kRoot, kGroup, kAnnot, kReply };
    Kind kind = kRoot;
    std::u16string label;
    int image = 0;
    int lines = 1;
    CTavroAnnotation *model = nullptr;  // annotation items
    CTalk *talk = nullptr;              // the item's data
    bool expanded = false;
    AnnotTreeItem *parent = nullptr;
    int row = 0;  // among the parent's children
    std::vector<std::unique_ptr<AnnotTreeItem>> children;
};

class AnnotTreeListener {
public:
    virtual ~AnnotTreeListener() = default;
    virtual void beginReset() {}
    virtual void endReset() {}
    virtual void beginInsert(AnnotTreeItem * /*parent*/, int /*first*/, int /*last*/) {}
    virtual void endInsert() {}
    virtual void beginRemove(AnnotTreeItem * /*parent*/, int /*first*/, int /*last*/) {}
    virtual void endRemove() {}
    virtual void changed(AnnotTreeItem * /*item*/) {}
};

class AnnotTree;
int BuildAnnotTree(CPDFBook *book, int mode, AnnotTree &tree);

class AnnotTree {
public:
    AnnotTree();
    void setListener(AnnotTreeListener *listener) { listener_ = listener; }
    // Lists only models of this type (0: all), as the redaction marks
    // pane's tree lists only its marks.
    void setTypeFilter(int type) { typeFilter_ = type; }
    bool Lists(const CTavroAnnotation *model) const;

    AnnotTreeItem *root() { return &root_; }
    const AnnotTreeItem *root() const { return &root_; }
    void Clear();
    // Built as BuildAnnotTree does, in one reset.
    int Build(CPDFBook *book, int mode);

    // --- lookups
    AnnotTreeItem *ItemOfModel(const CTavroAnnotation *model) const;
    AnnotTreeItem *GroupOf(const std::u16string &label) const;
    // The item whose data is the entry (FindTreeItemByData).
    AnnotTreeItem *FindTreeItemByData(const CTalk *talk) const;
    size_t ModelCount() const { return models_.size(); }

    // --- changes after the build
    // A model added later: at the end of its group; a new group goes in
    // alphabetical order of the group labels. Null when it has an item or
    // is never listed.
    AnnotTreeItem *AddAnnotItem(CPDFBook *book, CTavroAnnotation *model, int mode);
    // Its item, and its group when that is left empty.
    void RemoveAnnotItem(const CTavroAnnotation *model);
    // A root entry's label and height again, and its replies built anew.
    void RefreshAnnotTreeItem(AnnotTreeItem *item, bool expand);
    // The entry's replies under parent, all levels: the number inserted.
    int InsertTalkReplyItems(const CTalk *talk, AnnotTreeItem *parent, bool expand);
    // A reply item for a new entry at the end of parent's children.
    AnnotTreeItem *AddReplyItem(AnnotTreeItem *parent, CTalk *talk);
    // The item with its children.
    void RemoveItem(AnnotTreeItem *item);

    // The talker's name in mode 3 while the talk service is in use, else
    // the group label of the mode.
    static std::u16string GroupLabelOf(CPDFBook *book, const CTavroAnnotation *model, int mode);

private:
    friend int BuildAnnotTree(CPDFBook *book, int mode, AnnotTree &tree);
    // Appends without telling the listener.
    AnnotTreeItem *Append(AnnotTreeItem *parent, std::unique_ptr<AnnotTreeItem> item);
    std::unique_ptr<AnnotTreeItem> MakeAnnotItem(CPDFBook *book, CTavroAnnotation *model);
    // Replies as children of parent, not told.
    int AppendReplies(const CTalk *talk, AnnotTreeItem *parent);
    void Forget(AnnotTreeItem *item);
    void Renumber(AnnotTreeItem *parent, int from);

    AnnotTreeItem root_;
    AnnotTreeListener *listener_ = nullptr;
    int typeFilter_ = 0;
    std::unordered_map<const CTavroAnnotation *, AnnotTreeItem *> models_;
    std::unordered_map<std::u16string, AnnotTreeItem *> groups_;
    std::unordered_map<const CTalk *, AnnotTreeItem *> talks_;
};

// The tree of the book's models in one pass: -1 without an annotation
// manager or talk client, 0 without models, else the items made.
int BuildAnnotTree(CPDFBook *book, int mode, AnnotTree &tree);

// The tree as text: a tab a level, a label's lines joined by " | ", then
// " {selected}" and " {closed}" (an item with children not expanded).
std::string DumpAnnotTree(const AnnotTree &tree, const AnnotTreeItem *selected = nullptr);

}  // namespace tavro
