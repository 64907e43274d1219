#pragma once
// Indexed access to the words of a finished layout, which owns them and
// must outlive the array.
#include <vector>

#include "text/PageTextLayout.h"
#include "text/TextWordRec.h"

class PageWordArray {
public:
    explicit PageWordArray(const PageTextLayout &layout);

    TextWordRec *getWord(int index) const;
    int getLength() const { return static_cast<int>(words.size()); }

    std::vector<TextWordRec *> words;
};
