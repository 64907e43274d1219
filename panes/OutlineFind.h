#pragma once
// The outline item of a page: a descent from the root that at each level
// takes the last child whose destination page does not pass the sought
// page (children without a destination are passed over), opening the
// branches along its path as a user would.
#include <cstdint>
#include <vector>

namespace tavro {

// The tree the descent walks; handle 0 is the root.
class OutlineWalk {
public:
    virtual ~OutlineWalk() = default;
    // Loads the children of a real item (its branch opens).
    virtual void expand(intptr_t item) = 0;
    virtual std::vector<intptr_t> children(intptr_t item) = 0;
    // The destination page of the item's entry; 0 for none.
    virtual int page(intptr_t item) = 0;
};

// The item on the page; without exact, else the nearest item before it.
// 0 when there is none.
intptr_t FindItemForPage(OutlineWalk &walk, int page, bool exact);

}  // namespace tavro
