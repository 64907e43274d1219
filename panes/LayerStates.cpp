#include "panes/LayerStates.h"

#include <utility>

#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "document/EngineDocument.h"
#include "document/OptContentConfig.h"
#include "view/tags/CDocTagStore.h"

namespace tavro {
namespace {

OptContentConfig *ConfigOf(CPDFBook *book) {
    if (!book || !book->IsOpen() || !book->m_renderer->m_doc) return nullptr;
    return book->m_renderer->m_doc->getOptContentConfig();
}

bool GroupOn(CPDFBook *book, int group) {
    OptContentConfig *oc = ConfigOf(book);
    return oc && group >= 0 && group < oc->getGroupCount() && oc->getGroup(group)->getState();
}

}  // namespace

void LayerTree::Build(CPDFBook *book) {
    rows_.clear();
    OptContentConfig *oc = ConfigOf(book);
    if (!oc || !oc->getOrder()) return;
    // Groups by identity, for the rows' indices.
    auto indexOf = [oc](const OptContentGroup *g) {
        for (int i = 0; g && i < oc->getGroupCount(); ++i)
            if (oc->getGroup(i) == g) return i;
        return -1;
    };
    // Depth first, without recursion (the order tree's size is bounded by the engine).
    std::vector<std::pair<const OCOrderNode *, int>> work;
    const OCOrderNode *root = oc->getOrder();
    for (int i = root->getKidCount() - 1; i >= 0; --i) work.emplace_back(root->getKid(i), -1);
    while (!work.empty()) {
        auto [node, parent] = work.back();
        work.pop_back();
        LayerRow row;
        row.label = TextStringToCString(node->getLabel());
        row.group = indexOf(node->getGroup());
        row.parent = parent;
        rows_.push_back(row);
        const int self = int(rows_.size() - 1);
        for (int i = node->getKidCount() - 1; i >= 0; --i) work.emplace_back(node->getKid(i), self);
    }
    SetStates(book);
}

std::vector<int> LayerTree::children(int row) const {
    std::vector<int> kids;
    for (int i = row + 1; i < int(rows_.size()); ++i)
        if (rows_[size_t(i)].parent == row) kids.push_back(i);
    return kids;
}

void LayerTree::Mark(CPDFBook *book, int parent, bool visible) {
    // Rows follow their parents in the list, so one pass in order sees each
    // parent's visibility before its children.
    std::vector<char> shown(rows_.size(), 0);
    for (int i = parent + 1; i < int(rows_.size()); ++i) {
        LayerRow &row = rows_[size_t(i)];
        bool inside = parent < 0 || row.parent == parent;
        for (int p = row.parent; !inside && p > parent; p = rows_[size_t(p)].parent) inside = p == parent;
        if (!inside) {
            if (parent >= 0) break;
            continue;
        }
        const bool parentShown = row.parent == parent ? visible : shown[size_t(row.parent)] != 0;
        if (row.group < 0) {
            shown[size_t(i)] = parentShown;
            continue;
        }
        const bool on = GroupOn(book, row.group);
        row.state = parentShown ? (on ? kLayerOn : kLayerOff) : (on ? kLayerOnGreyed : kLayerOffGreyed);
        shown[size_t(i)] = parentShown && on;
    }
}

void LayerTree::SetStates(CPDFBook *book) { Mark(book, -1, true); }

bool LayerTree::Toggle(CPDFBook *book, int row) {
    if (row < 0 || row >= int(rows_.size())) return false;
    LayerRow &r = rows_[size_t(row)];
    if (r.state != kLayerOff && r.state != kLayerOn) return false;
    const bool on = r.state == kLayerOff;
    r.state = on ? kLayerOn : kLayerOff;
    if (r.group >= 0 && GroupOn(book, r.group) != on) book->SetLayerState(r.group, on);
    Mark(book, row, on);
    return true;
}

void LayerTree::Reset(CPDFBook *book) {
    if (!book) return;
    book->ResetLayerStates();
    SetStates(book);
}

}  // namespace tavro
