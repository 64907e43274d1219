#include "text/PageWordArray.h"

PageWordArray::PageWordArray(const PageTextLayout &layout) {
    if (!layout.keepWords) return;
    for (TextWordRec *w = layout.getFirstWord(); w; w = w->next) words.push_back(w);
}

TextWordRec *PageWordArray::getWord(int index) const {
    if (index < 0 || index >= getLength()) return nullptr;
    return words[static_cast<size_t>(index)];
}
