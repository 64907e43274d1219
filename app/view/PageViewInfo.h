#pragma once
// A saved view of a document, and the page view's back/forward list of them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CPageViewInfo {
public:
    static constexpr uint32_t kDefaultColor = 255;  // pure red, 0x00BBGGRR

    CPageViewInfo() = default;
    virtual ~CPageViewInfo() = default;
    // A null text gives an empty title.
    void SetTitle(const char16_t *text) { title = text ? text : u""; }

    std::u16string title;
    int width = 0, height = 0;     // the window's client size
    int scrollX = 0, scrollY = 0;  // the scroll position
    float pointX = 0, pointY = 0;  // a point in the page's space
    int zoom = 100;                // percent; negative keeps the zoom
    int fitMode = 0;
    int rotation = 0;  // negative keeps the rotation
    int page = 0;      // negative keeps the page
    int viewMode = 0;  // negative keeps the mode
    uint32_t color = kDefaultColor;
};

class CViewHistoryManager {
public:
    virtual ~CViewHistoryManager() { Clear(); }

    // Takes the entry; drops everything after the current one first.
    // Nothing happens while suppress is set.
    void Push(std::unique_ptr<CPageViewInfo> entry);
    void Clear();

    std::vector<std::unique_ptr<CPageViewInfo>> entries;
    int current = -1;
    bool suppress = false;
};
