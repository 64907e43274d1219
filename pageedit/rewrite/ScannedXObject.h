#pragma once
// What a content rewrite learns about one image or form XObject and one
// font: how often the rewritten pages still use it and, for images, which
// part stays visible and which redaction quads touch it.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/TBox.h"
#include "pageedit/rewrite/QuadBox.h"

class ImageColorLookup;

struct ScannedXObject {
    ScannedXObject(int32_t num, int32_t gen, int flagA) : objectNumber(num), generation(gen), flag(flagA) {}
    ~ScannedXObject();
    ScannedXObject(const ScannedXObject &) = delete;
    ScannedXObject &operator=(const ScannedXObject &) = delete;

    // Takes one reference to each lookup (null leaves the slot).
    void takeLookups(ImageColorLookup *image, ImageColorLookup *mask);

    int32_t objectNumber;
    int32_t generation;
    int useCount = 0;
    int flag;  // 1 for an image
    int usedAreaCount = 0;
    TBox usedBox{0, 0, 1, 1};  // unit image space
    std::vector<TQuad> quads;  // unit image space
    // Placements of an image that meet redaction quads, and those that do
    // not (counted by a measuring run given the quads).
    int placementsInAreas = 0, placementsOutside = 0;
    ImageColorLookup *colorLookup = nullptr;
    ImageColorLookup *maskColorLookup = nullptr;
};

// Records keyed by object number; ordered, so that every run visits them in
// the same order.
using ScannedXObjectTable = std::map<int32_t, std::unique_ptr<ScannedXObject>>;

// The record of num, or null.
ScannedXObject *FindScanned(ScannedXObjectTable &table, int32_t num);
// The record of num, made (use count 0) when missing.
ScannedXObject *AddScanned(ScannedXObjectTable &table, int32_t num, int32_t gen, int flag);
