#include "panes/AnnotTree.h"

#include <algorithm>

#include "annotations/model/CTavroAnnotManager.h"
#include "annotations/model/CTavroAnnotation.h"
#include "base/Utf16.h"
#include "talk/Talk.h"
#include "talk/TalkClient.h"
#include "view/creators/CreatorServices.h"

namespace tavro {

namespace {

// Replies nested deeper than this are not shown (the talk client bounds
// the depth of what it loads; this bounds what the tree walks).
constexpr int kMaxReplyDepth = 64;

}  // namespace

const std::vector<int> &AnnotImageTypes() {
    static const std::vector<int> types = {kAnnotHighlight, kAnnotStickyNote, kAnnotLine,    kAnnotPolyline,
                                           kAnnotUnderline, kAnnotRectangle,  kAnnotEllipse, kAnnotInk,
                                           kAnnotStrikeOut, kAnnotFreeText,   kAnnotStamp,   kAnnotFileAttach,
                                           kAnnotRedact,    kAnnotSound};
    return types;
}

int AnnotDefaultImage() { return kAnnotImageFirstType + int(AnnotImageTypes().size()); }

int AnnotTypeImage(int type) {
    const std::vector<int> &types = AnnotImageTypes();
    const auto it = std::find(types.begin(), types.end(), type);
    return it == types.end() ? AnnotDefaultImage() : kAnnotImageFirstType + int(it - types.begin());
}

AnnotTree::AnnotTree() { root_.kind = AnnotTreeItem::kRoot; }

bool AnnotTree::Lists(const CTavroAnnotation *model) const {
    return model && !IsUnlistedAnnot(model) && (typeFilter_ == 0 || model->type == typeFilter_);
}

void AnnotTree::Clear() {
    if (listener_) listener_->beginReset();
    root_.children.clear();
    models_.clear();
    groups_.clear();
    talks_.clear();
    if (listener_) listener_->endReset();
}

int AnnotTree::Build(CPDFBook *book, int mode) { return BuildAnnotTree(book, mode, *this); }

AnnotTreeItem *AnnotTree::ItemOfModel(const CTavroAnnotation *model) const {
    const auto it = models_.find(model);
    return it == models_.end() ? nullptr : it->second;
}

AnnotTreeItem *AnnotTree::GroupOf(const std::u16string &label) const {
    const auto it = groups_.find(label);
    return it == groups_.end() ? nullptr : it->second;
}

AnnotTreeItem *AnnotTree::FindTreeItemByData(const CTalk *talk) const {
    const auto it = talk ? talks_.find(talk) : talks_.end();
    return it == talks_.end() ? nullptr : it->second;
}

AnnotTreeItem *AnnotTree::Append(AnnotTreeItem *parent, std::unique_ptr<AnnotTreeItem> item) {
    item->parent = parent;
    item->row = int(parent->children.size());
    AnnotTreeItem *raw = item.get();
    parent->children.push_back(std::move(item));
    if (raw->kind == AnnotTreeItem::kAnnot && raw->model) models_[raw->model] = raw;
    if (raw->talk) talks_[raw->talk] = raw;
    return raw;
}

std::unique_ptr<AnnotTreeItem> AnnotTree::MakeAnnotItem(CPDFBook *book, CTavroAnnotation *model) {
    auto item = std::make_unique<AnnotTreeItem>();
    item->kind = AnnotTreeItem::kAnnot;
    item->model = model;
    item->talk = ModelTalk(book, model);
    item->label = GetAnnotItemLabel(model, item->talk);
    item->lines = LabelLineCount(item->label);
    item->image = AnnotTypeImage(model->type);
    return item;
}

int AnnotTree::AppendReplies(const CTalk *talk, AnnotTreeItem *parent) {
    // A work list of (entry, item, depth): no recursion over a document's
    // nesting.
    struct Work {
        const CTalk *talk;
        AnnotTreeItem *item;
        int depth;
    };
    std::vector<Work> work{{talk, parent, 0}};
    int count = 0;
    while (!work.empty()) {
        const Work w = work.back();
        work.pop_back();
        if (!w.talk || w.depth >= kMaxReplyDepth) continue;
        std::vector<Work> next;
        for (const auto &reply : w.talk->replies) {
            auto item = std::make_unique<AnnotTreeItem>();
            item->kind = AnnotTreeItem::kReply;
            item->talk = reply.get();
            item->label = FormatTalkLabel(reply.get());
            item->lines = LabelLineCount(item->label);
            item->image = kAnnotImageReply;
            next.push_back({reply.get(), Append(w.item, std::move(item)), w.depth + 1});
            ++count;
        }
        work.insert(work.end(), next.rbegin(), next.rend());
    }
    return count;
}

int AnnotTree::InsertTalkReplyItems(const CTalk *talk, AnnotTreeItem *parent, bool expand) {
    if (!talk || !parent || talk->replies.empty()) return 0;
    const int first = int(parent->children.size());
    if (listener_) listener_->beginInsert(parent, first, first + int(talk->replies.size()) - 1);
    const int count = AppendReplies(talk, parent);
    if (expand) parent->expanded = true;
    if (listener_) listener_->endInsert();
    return count;
}

AnnotTreeItem *AnnotTree::AddReplyItem(AnnotTreeItem *parent, CTalk *talk) {
    if (!parent || !talk) return nullptr;
    const int row = int(parent->children.size());
    if (listener_) listener_->beginInsert(parent, row, row);
    auto item = std::make_unique<AnnotTreeItem>();
    item->kind = AnnotTreeItem::kReply;
    item->talk = talk;
    item->label = FormatTalkLabel(talk);
    item->lines = LabelLineCount(item->label);
    item->image = kAnnotImageReply;
    AnnotTreeItem *added = Append(parent, std::move(item));
    AppendReplies(talk, added);
    parent->expanded = true;
    if (listener_) listener_->endInsert();
    return added;
}

void AnnotTree::Forget(AnnotTreeItem *item) {
    for (const auto &child : item->children) Forget(child.get());
    if (item->kind == AnnotTreeItem::kAnnot) {
        const auto it = models_.find(item->model);
        if (it != models_.end() && it->second == item) models_.erase(it);
    }
    if (item->kind == AnnotTreeItem::kGroup) {
        const auto it = groups_.find(item->label);
        if (it != groups_.end() && it->second == item) groups_.erase(it);
    }
    if (item->talk) {
        const auto it = talks_.find(item->talk);
        if (it != talks_.end() && it->second == item) talks_.erase(it);
    }
}

void AnnotTree::Renumber(AnnotTreeItem *parent, int from) {
    for (size_t i = size_t(std::max(from, 0)); i < parent->children.size(); ++i) parent->children[i]->row = int(i);
}

void AnnotTree::RemoveItem(AnnotTreeItem *item) {
    if (!item || !item->parent) return;
    AnnotTreeItem *parent = item->parent;
    const int row = item->row;
    if (listener_) listener_->beginRemove(parent, row, row);
    Forget(item);
    parent->children.erase(parent->children.begin() + row);
    Renumber(parent, row);
    if (listener_) listener_->endRemove();
}

std::u16string AnnotTree::GroupLabelOf(CPDFBook *book, const CTavroAnnotation *model, int mode) {
    if (mode == kAnnotGroupAuthor && TalkServiceInUse(BookTalkClient(book))) {
        const CTalk *talk = ModelTalk(book, model);
        if (talk && talk->talker) return talk->talker->GetValue(u"nm");
    }
    return GetAnnotGroupLabel(book, model, mode);
}

AnnotTreeItem *AnnotTree::AddAnnotItem(CPDFBook *book, CTavroAnnotation *model, int mode) {
    if (!Lists(model) || ItemOfModel(model)) return nullptr;
    std::u16string label = GroupLabelOf(book, model, mode);
    // An empty talker name falls back to the mode's own label here.
    if (label.empty()) label = GetAnnotGroupLabel(book, model, mode);
    AnnotTreeItem *group = GroupOf(label);
    if (!group) {
        // Alphabetical place among the root's groups, as a sorted tree inserts.
        int row = 0;
        while (row < int(root_.children.size()) && root_.children[size_t(row)]->label <= label) ++row;
        auto made = std::make_unique<AnnotTreeItem>();
        made->kind = AnnotTreeItem::kGroup;
        made->label = label;
        made->image = mode == kAnnotGroupType ? AnnotTypeImage(model->type) : mode;
        made->parent = &root_;
        if (listener_) listener_->beginInsert(&root_, row, row);
        group = made.get();
        root_.children.insert(root_.children.begin() + row, std::move(made));
        Renumber(&root_, row);
        groups_[label] = group;
        if (listener_) listener_->endInsert();
    }
    const int row = int(group->children.size());
    if (listener_) listener_->beginInsert(group, row, row);
    AnnotTreeItem *item = Append(group, MakeAnnotItem(book, model));
    AppendReplies(item->talk, item);
    group->expanded = true;
    if (listener_) listener_->endInsert();
    return item;
}

void AnnotTree::RemoveAnnotItem(const CTavroAnnotation *model) {
    AnnotTreeItem *item = ItemOfModel(model);
    if (!item) return;
    AnnotTreeItem *group = item->parent;
    RemoveItem(item);
    if (group && group->kind == AnnotTreeItem::kGroup && group->children.empty()) RemoveItem(group);
}

void AnnotTree::RefreshAnnotTreeItem(AnnotTreeItem *item, bool expand) {
    if (!item) return;
    if (item->kind == AnnotTreeItem::kAnnot && item->talk && !item->talk->parent) {
        item->label = GetAnnotItemLabel(item->model, item->talk);
        item->lines = LabelLineCount(item->label);
        if (listener_) listener_->changed(item);
    }
    if (!item->children.empty()) {
        if (listener_) listener_->beginRemove(item, 0, int(item->children.size()) - 1);
        for (const auto &child : item->children) Forget(child.get());
        item->children.clear();
        if (listener_) listener_->endRemove();
    }
    InsertTalkReplyItems(item->talk, item, expand);
}

int BuildAnnotTree(CPDFBook *book, int mode, AnnotTree &tree) {
    CTavroAnnotManager *manager = BookAnnotManager(book);
    CTalkClient *talks = BookTalkClient(book);
    // The listener hears the whole build as one reset.
    AnnotTreeListener *listener = tree.listener_;
    tree.listener_ = nullptr;
    if (listener) listener->beginReset();
    tree.Clear();
    int made = -1;
    if (manager && talks) {
        made = 0;
        std::vector<AnnotSortEntry> entries;
        {
            std::lock_guard<std::recursive_mutex> hold(manager->m_lock);
            const int count = manager->GetCount();
            entries.reserve(size_t(std::max(count, 0)));
            for (int i = 0; i < count; ++i) {
                CTavroAnnotation *model = manager->GetAnnotation(i);
                if (model) entries.push_back({model, GetAnnotGroupLabel(book, model, mode), i});
            }
        }
        SortAnnotEntries(entries, mode);
        AnnotTreeItem *group = nullptr;
        for (const AnnotSortEntry &entry : entries) {
            if (!tree.Lists(entry.model)) continue;
            std::u16string label = entry.label;
            if (mode == kAnnotGroupAuthor && TalkServiceInUse(talks))
                if (const CTalk *talk = ModelTalk(book, entry.model); talk && talk->talker)
                    label = talk->talker->GetValue(u"nm");
            if (!group || group->label.empty() || group->label != label) {
                auto added = std::make_unique<AnnotTreeItem>();
                added->kind = AnnotTreeItem::kGroup;
                added->label = label;
                added->image = mode == kAnnotGroupType ? AnnotTypeImage(entry.model->type) : mode;
                group = tree.Append(tree.root(), std::move(added));
                tree.groups_[label] = group;
                // Every root item shows open after a build.
                group->expanded = true;
            }
            AnnotTreeItem *item = tree.Append(group, tree.MakeAnnotItem(book, entry.model));
            ++made;
            made += tree.AppendReplies(item->talk, item);
        }
    }
    tree.listener_ = listener;
    if (listener) listener->endReset();
    return made;
}

std::string DumpAnnotTree(const AnnotTree &tree, const AnnotTreeItem *selected) {
    std::string out;
    std::vector<std::pair<const AnnotTreeItem *, int>> work;
    const auto pushChildren = [&work](const AnnotTreeItem *item, int depth) {
        for (auto it = item->children.rbegin(); it != item->children.rend(); ++it) work.push_back({it->get(), depth});
    };
    pushChildren(tree.root(), 0);
    while (!work.empty()) {
        const auto [item, depth] = work.back();
        work.pop_back();
        std::u16string label;
        for (char16_t c : item->label) {
            if (c == u'\r') continue;
            if (c == u'\n')
                label += u" | ";
            else
                label += c;
        }
        out += std::string(size_t(depth), '\t') + plat::Utf16ToUtf8(label);
        if (item == selected) out += " {selected}";
        if (!item->children.empty() && !item->expanded) out += " {closed}";
        out += '\n';
        pushChildren(item, depth + 1);
    }
    return out;
}

}  // namespace tavro
