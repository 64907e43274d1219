#pragma once
// What the print dialog decides without drawing anything: the options an
// administrator policy and the print sub-skin allow and preset, the queue
// status text, the paper orientation that follows page 1, and the range
// and information texts. The dialog widget shows and edits these.
#include <string>

#include "book/PrintOrientation.h"
#include "book/PrintPageRanges.h"

namespace tavro {

// The Duplex sub-skin's direction values: long and short edge.
constexpr int kDuplexVertical = 2;
constexpr int kDuplexHorizontal = 3;

struct PrintPolicy {
    int printToFileEnabled = 1;
    int autoFitEnabled = 1, autoFitApply = 1;
    int autoRotateEnabled = 1, autoRotateApply = 1;
    int rangeEnabled = 1;
    int asImageEnabled = 1, asImageApply = 0, asImageDpi = 600;
    int printMarkups = 1;
    int duplexEnabled = 0, duplexDirection = kDuplexVertical, duplexAutoSet = -1;
    int copiesEnabled = 1, copiesMax = -1;
    std::string infoMessage;
};

// The policy values of the settings key, then the print sub-skin's (the
// file named by [Skin] Print of the skin file, beside it; empty skinFile:
// none), then the rules that tie them together.
PrintPolicy ReadPrintPolicy(const std::string &skinFile);

// The texts of the queue's status bits joined by ";", "Ready" for none.
std::string PrinterStatusText(unsigned bits);
// The status line: the status text and, while the printer is not idle, the
// number of its queued jobs.
std::string PrinterStatusLine(unsigned bits, int queuedJobs);
// The status bits of a queue state of the printer seam.
unsigned PrinterStateBits(int state);

// Where the preview draws, in control pixels.
struct PreviewRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
    friend bool operator==(const PreviewRect &, const PreviewRect &) = default;
};

struct PreviewLayout {
    bool valid = false;
    PreviewRect paper, printable, page, clip;
    bool rotated = false;
    double printScale = 1.0;
};

// The printer's sheet as the preview needs it.
struct PreviewPaper {
    int widthPx = 0, heightPx = 0;  // physical size, device pixels
    int dpiX = 0, dpiY = 0;
    PreviewRect printable;  // device pixels on the sheet
};

// The paper scaled into the control (20 pixels around it), the page on it
// at natural size or fitted, turned to the paper's shape and centred when
// asked, and the part cut off when it does not fit. pageWidth and
// pageHeight are the crop box in points as the page shows (turned for its
// Rotate).
PreviewLayout LayoutPreview(int clientWidth, int clientHeight, const PreviewPaper &paper, double pageWidth,
                            double pageHeight, bool autoFit, bool autoRotate);

// "Paper: %.1f x %.1f mm"
std::string PaperInfoText(double widthPt, double heightPt);
// "Document: %.1f x %.1f mm (%d%%)" and " (Rotate:90)" when turned.
std::string DocumentInfoText(double pageWidthPt, double pageHeightPt, double printScale, bool rotated);
// "%d/%d (%d) "
std::string PageCounterText(int position, int count, int page);

}  // namespace tavro
