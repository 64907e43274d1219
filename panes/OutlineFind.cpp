#include "panes/OutlineFind.h"

#include <algorithm>

#include "document/OutlineTree.h"

namespace tavro {

intptr_t FindItemForPage(OutlineWalk &walk, int page, bool exact) {
    intptr_t current = 0;
    // A level of the tree a step; no deeper than the engine reads.
    for (int depth = 0; depth <= OutlineEntry::kMaxDepth; ++depth) {
        if (current != 0) walk.expand(current);
        // Children without a destination are never the item of a page (as
        // candidates they would hide their parent's exact match).
        std::vector<std::pair<int, intptr_t>> byPage;
        for (intptr_t child : walk.children(current))
            if (const int p = walk.page(child); p > 0) byPage.emplace_back(p, child);
        if (byPage.empty()) break;
        // By page, then in tree order.
        std::stable_sort(byPage.begin(), byPage.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        if (page < byPage.front().first) break;
        intptr_t candidate = 0;
        for (const auto &[p, child] : byPage)
            if (p <= page) candidate = child;
        if (candidate == 0) break;
        current = candidate;
    }
    if (current == 0) return 0;
    const int found = walk.page(current);
    if (found == page) return current;
    return !exact && found < page ? current : 0;
}

}  // namespace tavro
