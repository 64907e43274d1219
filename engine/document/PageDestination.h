#pragma once
// An explicit destination: the target page, by number or by page object,
// and how the view is placed on it. Named destinations resolve to one
// through the catalog.
#include <cstdint>

class PDFValue;

enum PageDestKind : int32_t {
    destXYZ = 0,
    destFit = 1,
    destFitH = 2,
    destFitV = 3,
    destFitR = 4,
    destFitB = 5,
    destFitBH = 6,
    destFitBV = 7,
};

class PageDestination {
public:
    // Parses a destination array; check isOk().
    explicit PageDestination(const PDFValue *array);
    PageDestination(const PageDestination &) = default;
    PageDestination &operator=(const PageDestination &) = default;

    bool isOk() const { return ok != 0; }
    int getKind() const { return kind; }
    bool isPageRef() const { return pageIsRef != 0; }
    // The 1-based page number, or the page object's number with isPageRef().
    int getPageNum() const { return page; }
    int getPageGen() const { return pageGen; }

    int32_t kind = destXYZ;
    int32_t pageIsRef = 0;
    int32_t page = 0;
    int32_t pageGen = 0;
    double left = 0, bottom = 0, right = 0, top = 0, zoom = 0;
    // Clear: the viewer keeps its current value (null in the array).
    int32_t changeLeft = 0, changeTop = 0, changeZoom = 0;
    int32_t ok = 0;

private:
    // Reads element i as a coordinate: true for a number or null (which
    // clears *change), false for anything else.
    static bool readCoord(const PDFValue *array, int i, double *value, int32_t *change);
};
