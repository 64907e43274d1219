#pragma once
// The link areas of one page as the book answers them: the renderer's
// (from the page's annotations) followed by links made for web addresses
// found in the page text.
#include <memory>
#include <vector>

#include "document/PageLink.h"

namespace tavro {

struct BookPageLinks {
    int getCount() const { return (list ? list->getCount() : 0) + int(textLinks.size()); }
    PageLink *getLink(int i) const {
        const int own = list ? list->getCount() : 0;
        if (i < own) return list->getLink(i);
        return i - own < int(textLinks.size()) ? textLinks[size_t(i - own)].get() : nullptr;
    }

    PageLinkList *list = nullptr;  // the renderer's, refreshed at each lookup
    std::vector<std::unique_ptr<PageLink>> textLinks;
};

// A link area over box (x1, y1, x2, y2) that opens the address.
std::unique_ptr<PageLink> MakeTextLink(const double *box, const std::u16string &address);

}  // namespace tavro
