#include "view/ViewAccelerators.h"

#include <iterator>

#include "view/ViewConstants.h"

namespace tavro {

namespace {

constexpr unsigned kCtrlShift = kModCtrl | kModShift;

constexpr Accelerator kTable[] = {
    {'A', kModCtrl, kCmdSelectAll},
    {'C', kModCtrl, kCmdCopy},
    {'I', kModAlt, kCmdDocumentProperties},
    {'V', kModCtrl, kCmdPaste},
    {VK_BACK, kModAlt, kCmdUndo},
    {VK_DELETE, 0, kCmdDelete},
    {VK_DELETE, kModShift, kCmdCut},
    {VK_DOWN, 0, kCmdArrowDown},
    {VK_DOWN, kModShift, kCmdArrowDown},
    {VK_END, kModCtrl, kCmdLastPage},
    {VK_ESCAPE, 0, kCmdEscape},
    {VK_F11, 0, kCmdFullScreen},
    {VK_F12, 0, kCmdSlideShow},
    {VK_HOME, kModCtrl, kCmdFirstPage},
    {VK_INSERT, kModCtrl, kCmdCopy},
    {VK_INSERT, kModShift, kCmdPaste},
    {VK_LEFT, 0, kCmdArrowLeft},
    {VK_LEFT, kModAlt, kCmdPrevPage},
    {VK_LEFT, kModShift, kCmdArrowLeft},
    {VK_RIGHT, 0, kCmdArrowRight},
    {VK_RIGHT, kModAlt, kCmdNextPage},
    {VK_RIGHT, kModShift, kCmdArrowRight},
    {VK_UP, 0, kCmdArrowUp},
    {VK_UP, kModShift, kCmdArrowUp},
    {'X', kModCtrl, kCmdCut},
    {'Y', kModCtrl, kCmdRedo},
    {'Z', kModCtrl, kCmdUndo},
    {'Z', kCtrlShift, kCmdRedo},
};

using Items = std::vector<ViewMenuItem>;

const Items &ScrapTools() {
    static const Items items{{235, u"Scrap on Text", {}}, {236, u"Rectangle Scrap", {}}, {237, u"Freestyle Scrap", {}}};
    return items;
}

}  // namespace

int ViewAcceleratorCommand(unsigned key, unsigned modifiers) { return AcceleratorCommand(kTable, key, modifiers); }

const std::vector<ViewMenuItem> &ViewContextMenu(int menu) {
    static const Items textSelect{
        {kCmdCopy, u"&Copy\tCtrl+C", {}},
        {kCmdSelectAll, u"Select &All\tCtrl+A", {}},
        {kCmdDeselect, u"Clea&r\tESC", {}},
        {},
        {kToolHand, u"&Hand", {}},
        {kToolTextSelect, u"&Text Selection", {}},
        {0, u"Scrap Tools", ScrapTools()},
        {},
        {kCmdFirstPage, u"&First Page", {}},
        {kCmdPrevPage, u"&Previous Page", {}},
        {kCmdNextPage, u"&Next Page", {}},
        {kCmdLastPage, u"&Last Page", {}},
        {},
        {kCmdZoomIn, u"Zoom &In", {}},
        {kCmdZoomOut, u"Zoom &Out", {}},
        {kCmdFitPage, u"Fit Page", {}},
        {kCmdFitWidth, u"Fit Width", {}},
        {kCmdFitHeight, u"Fit Height", {}},
        {kCmdZoom100, u"Actual Size", {}},
    };
    static const Items zoom{
        {kCmdZoomIn, u"Zoom In(&I)", {}},
        {kCmdZoomOut, u"Zoom Out(&O)", {}},
        {},
        {kCmdFitPage, u"Fit Page", {}},
        {kCmdFitWidth, u"Fit Width", {}},
        {kCmdFitHeight, u"Fit Height", {}},
        {},
        {kCmdZoom25, u"25%", {}},
        {kCmdZoom50, u"50%", {}},
        {kCmdZoom100, u"100%", {}},
        {kCmdZoom125, u"125%", {}},
        {kCmdZoom150, u"150%", {}},
        {kCmdZoom200, u"200%", {}},
        {kCmdZoom400, u"400%", {}},
    };
    static const Items other{
        {kCmdCopy, u"&Copy\tCtrl+C", {}},
        {kCmdPaste, u"&Paste\tCtrl+V", {}},
        {},
        {kToolHand, u"&Hand", {}},
        {kToolTextSelect, u"&Text Selection", {}},
        {0, u"&Scrap Tools", ScrapTools()},
        {},
        {kCmdPrevPage, u"P&revious Page", {}},
        {kCmdNextPage, u"&Next Page", {}},
        {kCmdFirstPage, u"&First Page", {}},
        {kCmdLastPage, u"&Last Page", {}},
        {},
        {kCmdZoomIn, u"Zoom &In", {}},
        {kCmdZoomOut, u"Zoom &Out", {}},
        {kCmdFitPage, u"Fit P&age", {}},
        {kCmdFitWidth, u"Fit &Width", {}},
        {kCmdFitHeight, u"Fit H&eight", {}},
        {kCmdZoom100, u"Actual Si&ze", {}},
        {},
        {kCmdDocumentProperties, u"Propert&ies...", {}},
    };
    // The rich-text editor's: the clipboard, then the text styles and,
    // except for typewriters, the alignments.
    const auto richEdit = [](Items styles, bool alignments) {
        Items items{
            {kCmdCut, u"Cu&t\tCtrl+X", {}}, {kCmdCopy, u"&Copy\tCtrl+C", {}}, {kCmdPaste, u"&Paste\tCtrl+V", {}}, {}};
        items.push_back({0, u"Text &Style", std::move(styles)});
        if (alignments)
            items.push_back({0,
                             u"Text &Alignment",
                             {{kCmdAlignTextLeft, u"&Left", {}},
                              {kCmdAlignTextCenter, u"&Center", {}},
                              {kCmdAlignTextRight, u"&Right", {}},
                              {kCmdJustifyText, u"&Justify", {}}}});
        return items;
    };
    static const Items textBlockStyles{{kCmdItalic, u"&Italic", {}}, {kCmdBold, u"&Bold", {}}};
    static const Items textBlockTypewriter = richEdit(textBlockStyles, false);
    static const Items textBlockFreeText = richEdit(textBlockStyles, true);
    static const Items richEditTypewriter = richEdit({{kCmdBold, u"&Bold", {}},
                                                      {kCmdItalic, u"&Italic", {}},
                                                      {kCmdTextUnderline, u"&Underline", {}},
                                                      {kCmdTextStrikeOut, u"&Strikeout", {}}},
                                                     false);
    static const Items richEditFreeText = richEdit({{kCmdItalic, u"&Italic", {}},
                                                    {kCmdBold, u"&Bold", {}},
                                                    {kCmdTextUnderline, u"&Underline", {}},
                                                    {kCmdTextStrikeOut, u"&Strikethrough", {}}},
                                                   true);
    static const Items link{{33066, u"Delete", {}}, {}, {33067, u"Properties...", {}}};
    static const Items media{
        {kCmdMediaResume, u"Resume", {}},
        {kCmdMediaPause, u"Pause", {}},
        {kCmdMediaStop, u"Stop", {}},
    };
    // The annotation layer's: any selection, one attachment, one sound.
    static const Items annotHead{
        {33033, u"&Open Pop-up Note", {}, 5141},
        {33032, u"&Close Pop-up Note", {}, 5142},
        {},
        {kCmdDelete, u"&Delete", {}, 5154},
        {},
        {33026, u"&Properties...", {}, 5155},
        {},
    };
    const auto annotMenu = [](Items tail) {
        Items items = annotHead;
        items.insert(items.end(), tail.begin(), tail.end());
        return items;
    };
    static const Items annotation = annotMenu({
        {33025, u"&Flatten Slected Annotations", {}, 5156},
        {},
        {0,
         u"Align",
         {{kCmdAlignLeft, u"Align Left", {}, 5158},
          {kCmdAlignRight, u"Align Right", {}, 5159},
          {kCmdAlignTop, u"Align Top", {}, 5160},
          {kCmdAlignBottom, u"Align Bottom", {}, 5161}},
         5157},
        {},
        {0,
         u"Fit",
         {{kCmdMatchWidth, u"Match Width", {}, 5163},
          {kCmdMatchHeight, u"Match Height", {}, 5164},
          {kCmdMatchSize, u"Match Size", {}, 5165}},
         5162},
    });
    static const Items attachment =
        annotMenu({{33213, u"Open Attached File", {}, 5166}, {33214, u"Save Attached File...", {}, 5167}});
    static const Items sound = annotMenu({{33218, u"Play Sound", {}, 5168}});
    static const Items none;
    switch (menu) {
        case kMenuLink: return link;
        case kMenuAnnotation: return annotation;
        case kMenuAnnotAttachment: return attachment;
        case kMenuAnnotSound: return sound;
        case kMenuMedia: return media;
        case kMenuTextSelect: return textSelect;
        case kMenuZoom: return zoom;
        case kMenuDefault: return other;
        case kMenuTextBlockTypewriter: return textBlockTypewriter;
        case kMenuTextBlockFreeText: return textBlockFreeText;
        case kMenuRichEditTypewriter: return richEditTypewriter;
        case kMenuRichEditFreeText: return richEditFreeText;
        default: return none;
    }
}

}  // namespace tavro
