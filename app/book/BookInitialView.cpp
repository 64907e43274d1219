#include "book/BookInitialView.h"

#include <algorithm>
#include <cstring>

#include "book/BookLayout.h"

namespace tavro {

namespace {

struct LayoutName {
    const char *name;
    int viewMode;
    int startAtLeft;  // -1: unchanged
};

const LayoutName kLayouts[] = {
    {"SinglePage", kViewModeSinglePage, -1},   {"OneColumn", kViewModeOneColumn, -1},
    {"TwoColumnLeft", kViewModeTwoColumns, 1}, {"TwoColumnRight", kViewModeTwoColumns, 0},
    {"TwoPageLeft", kViewModeTwoPages, 1},     {"TwoPageRight", kViewModeTwoPages, 0},
};

}  // namespace

void ApplyPageLayoutName(const char *name, InitialView *view) {
    if (!name) return;
    for (const LayoutName &l : kLayouts) {
        if (strcmp(name, l.name) != 0) continue;
        view->viewMode = l.viewMode;
        if (l.startAtLeft >= 0) view->startAtLeft = l.startAtLeft;
        return;
    }
}

void ApplyDirectionName(const char *name, InitialView *view) {
    if (name) view->rightToLeft = strcmp(name, "R2L") == 0 ? 1 : 0;
}

void ClampInitialView(InitialView *view) {
    if (view->viewMode < kViewModeSinglePage || view->viewMode > kViewModeTwoColumns) view->viewMode = 1;
    if (view->startAtLeft < 0 || view->startAtLeft > 1) view->startAtLeft = 0;
    if (view->rightToLeft < 0 || view->rightToLeft > 1) view->rightToLeft = 0;
}

int InitialFirstShownPage(int viewMode, int startPage, int pageCount, bool startAtLeft) {
    switch (viewMode) {
        case kViewModeNone: return startPage;
        case kViewModeTwoPages: {
            int p = std::clamp(startPage, 0, std::max(0, pageCount));
            if (startAtLeft) {
                p = std::max(p, 1);
                if (p % 2 == 0) --p;
            } else {
                p = p / 2 * 2;
            }
            return p;
        }
        default: return std::clamp(startPage, 1, std::max(1, pageCount));
    }
}

}  // namespace tavro
