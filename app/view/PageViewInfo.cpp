#include "view/PageViewInfo.h"

void CViewHistoryManager::Push(std::unique_ptr<CPageViewInfo> entry) {
    if (suppress || !entry) return;
    entries.resize(size_t(current + 1));
    entries.push_back(std::move(entry));
    ++current;
}

void CViewHistoryManager::Clear() {
    entries.clear();
    current = -1;
}
