#pragma once
// A document of pages under one node, from each page dictionary's own
// entries: object 1 is the catalog, 2 the tree, 3 onwards the pages. The
// builder may hold further objects (numbers from 20 on stay free).
#include <string>
#include <vector>

#include "support/PdfBuilder.h"

namespace tavro::test {

inline std::string PagesDocument(PdfBuilder &b, const std::vector<std::string> &pages,
                                 const std::string &treeEntries = "", const std::string &catalogEntries = "") {
    std::string kids;
    for (size_t i = 0; i < pages.size(); ++i) {
        const int num = int(3 + i);
        kids += std::to_string(num) + " 0 R ";
        b.addObjectAt(num, 0, "<< /Type /Page /Parent 2 0 R " + pages[i] + " >>");
    }
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R " + catalogEntries + " >>");
    b.addObjectAt(2, 0,
                  "<< /Type /Pages /Count " + std::to_string(pages.size()) + " /Kids [" + kids + "] " + treeEntries +
                      " >>");
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

}  // namespace tavro::test
