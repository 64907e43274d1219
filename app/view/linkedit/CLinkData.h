#pragma once
// The look and action of one link as the link properties dialog edits it:
// every choice is an index into the dialog's lists.
#include <cstdint>
#include <memory>
#include <string>

struct CLinkData {
    enum LinkType { kVisible = 0, kInvisible = 1 };
    enum Action { kGoToPage = 0, kWebLink = 1, kOpenFile = 2 };
    enum BorderType { kSolid = 0, kDotted = 1, kUnderline = 2 };

    int linkType = kVisible;
    int highlightStyle = 1;  // 0 none, 1 reversal, 2 outline, 3 concave
    int borderWidth = 0;     // 0 thin, 1 middle, 2 thick
    int borderType = kSolid;
    uint32_t color = 0;  // 0x00BBGGRR
    int actionKind = kGoToPage;
    int pageIndex = 0;  // page number - 1
    std::u16string url;
    std::u16string filePath;

    std::unique_ptr<CLinkData> Clone() const { return std::make_unique<CLinkData>(*this); }
    bool IsEqual(const CLinkData &o) const {
        return linkType == o.linkType && highlightStyle == o.highlightStyle && borderWidth == o.borderWidth &&
               borderType == o.borderType && color == o.color && actionKind == o.actionKind &&
               pageIndex == o.pageIndex && url == o.url && filePath == o.filePath;
    }
};
