#include "shell/fullscreen/FullScreenAccelerators.h"

#include "view/ViewConstants.h"

namespace tavro {

namespace {

constexpr unsigned kCtrlShift = kModCtrl | kModShift;
constexpr unsigned VK_F3 = 0x72, VK_F6 = 0x75;

constexpr Accelerator kTable[] = {
    {'A', kModCtrl, kCmdSelectAll},
    {'C', kModCtrl, kCmdCopy},
    {'F', kModCtrl, kCmdFindBox},
    {'O', kModCtrl, kCmdFileOpen},
    {'P', kModCtrl, kCmdFilePrint},
    {'S', kModCtrl, kCmdFileSave},
    {'V', kModCtrl, kCmdPaste},
    {VK_ADD, kModCtrl, kCmdZoomIn},
    {VK_BACK, kModAlt, kCmdUndo},
    {VK_DELETE, 0, kCmdDelete},
    {VK_DELETE, kModShift, kCmdCut},
    {VK_END, kModCtrl, kCmdLastPage},
    {VK_ESCAPE, 0, kCmdRestoreNormalView},
    {VK_F11, 0, kCmdFullScreen},
    {VK_F12, 0, kCmdSlideShow},
    {VK_F3, 0, kCmdFindNext},
    {VK_F3, kModShift, kCmdFindPrevious},
    {VK_F6, 0, kCmdNextPane},
    {VK_F6, kModShift, kCmdPrevPane},
    {VK_HOME, kModCtrl, kCmdFirstPage},
    {VK_INSERT, kModCtrl, kCmdCopy},
    {VK_INSERT, kModShift, kCmdPaste},
    {VK_LEFT, kModAlt, kCmdPrevPage},
    {VK_OEM_MINUS, kModCtrl, kCmdZoomOut},
    {VK_OEM_PLUS, kModCtrl, kCmdZoomIn},
    {VK_RIGHT, kModAlt, kCmdNextPage},
    {VK_SUBTRACT, kModCtrl, kCmdZoomOut},
    {'X', kModCtrl, kCmdCut},
    {'Y', kModCtrl, kCmdRedo},
    {'Z', kModCtrl, kCmdUndo},
    {'Z', kCtrlShift, kCmdRedo},
};

constexpr int kPaneCommands[] = {kCmdOutlineWindow,    kCmdSearchWindow,      kCmdBookmarksWindow,
                                 kCmdThumbnailsWindow, kCmdAnnotationsWindow, kCmdAttachmentsWindow,
                                 kCmdLayerWindow};

}  // namespace

int FullScreenAcceleratorCommand(unsigned key, unsigned modifiers) {
    return AcceleratorCommand(kTable, key, modifiers);
}

bool IsFullScreenPaneCommand(int id) {
    for (int pane : kPaneCommands)
        if (pane == id) return true;
    return false;
}

const std::vector<ViewMenuItem> &FullScreenContextMenu() {
    static const std::vector<ViewMenuItem> menu{
        {kToolHand, u"&Hand", {}},
        {kToolZoomIn, u"Zoom &In Tool", {}},
        {kToolZoomOut, u"Zoom &Out Tool", {}},
        {},
        {0,
         u"&Zoom",
         {{kCmdZoomIn, u"Zoom &In", {}},
          {kCmdZoomOut, u"Zoom &Out", {}},
          {},
          {kCmdFitPage, u"Fit &Page", {}},
          {kCmdFitWidth, u"Fit &Width", {}},
          {kCmdFitHeight, u"Fit &Height", {}},
          {},
          {kCmdZoom25, u"25%", {}},
          {kCmdZoom50, u"50%", {}},
          {kCmdZoom100, u"100%", {}},
          {kCmdZoom125, u"125%", {}},
          {kCmdZoom150, u"150%", {}},
          {kCmdZoom200, u"200%", {}},
          {kCmdZoom400, u"400%", {}}}},
        {0,
         u"&View",
         {{kCmdToggleToolBar, u"Show &Tool Bar", {}},
          {},
          {kCmdOutlineWindow, u"&Outline", {}},
          {kCmdSearchWindow, u"&Search", {}},
          {kCmdThumbnailsWindow, u"Page &Thumbnails", {}},
          {kCmdBookmarksWindow, u"&Bookmarks", {}},
          {kCmdAnnotationsWindow, u"&Annotations", {}},
          {kCmdAttachmentsWindow, u"Attac&hments", {}},
          {kCmdLayerWindow, u"&Layer", {}},
          {},
          {0, u"Page &Rotate", {{kCmdRotateClockwise, u"Clockwise", {}}, {kCmdRotateCounter, u"Counterclockwise", {}}}},
          {0,
           u"Page &Display",
           {{kCmdSinglePage, u"Single Page", {}},
            {kCmdTwoPages, u"Two Pages", {}},
            {kCmdSinglePageScroll, u"One Column", {}},
            {kCmdTwoPageScroll, u"Two Columns", {}}}},
          {0,
           u"Page T&urn",
           {{kCmdTurnAuto, u"Auto", {}},
            {kCmdTurnSideways, u"Sideways", {}},
            {kCmdTurnVertical, u"Vertical", {}},
            {},
            {kCmdPageTurnEffect, u"Enable Turning Effect", {}}}}}},
        {},
        {kCmdSlideShow, u"Slide&show", {}},
        {kCmdRestoreNormalView, u"&Default View", {}},
    };
    return menu;
}

}  // namespace tavro
