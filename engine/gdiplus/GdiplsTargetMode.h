#pragma once
// What a GDI+ device's drawing is for, given with its target graphics. The
// numbers are the ones callers store and pass on (printing modes count up
// from 1), and later modes compare greater: printing is "more than screen",
// recording regions "printer with region list and up".

enum class GdiplsTargetMode : int {
    PrintUsageThumbnail = -1,  // a thumbnail with the print usage of optional content; own bitmap
    Screen = 0,                // pages, tiles and thumbnails on screen; own bitmap
    PrinterDirect = 1,         // straight onto the printer graphics, no region list
    PrintAsImage = 2,          // the page as one bitmap the caller prints
    PostScriptPrinter = 3,     // a printer with PostScript pass-through, with a region list
    OtherPrinter = 4,          // any other printer, with a region list
};

// True for the modes that print.
inline bool IsPrintingMode(GdiplsTargetMode mode) { return mode > GdiplsTargetMode::Screen; }
// True for the modes that record what they cannot paint in a region list.
inline bool RecordsRegions(GdiplsTargetMode mode) { return mode >= GdiplsTargetMode::PostScriptPrinter; }
