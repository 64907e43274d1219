#include "print/PrintDialogModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "book/ViewerSettings.h"
#include "shell/ShellStrings.h"
#include "ui/core/IniFile.h"
#include "ui/core/PrinterBackend.h"

namespace tavro {
namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kPointsPerInch = 72;
// The preview leaves this many pixels around the paper (half each side).
constexpr int kPreviewMargin = 40;

void ReadDword(const char *name, int *value) { ReadSettingDword(name, value); }

// The sub-skin file: [Skin] Print of the skin file, relative to its folder.
std::string SubSkinPath(const std::string &skinFile) {
    if (skinFile.empty()) return {};
    const std::string name = CIniFile(skinFile).GetString("Skin", "Print", "");
    if (name.empty() || name[0] == '/') return name;
    const size_t slash = skinFile.rfind('/');
    return slash == std::string::npos ? name : skinFile.substr(0, slash + 1) + name;
}

std::string Unescaped(const std::string &text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

struct StatusBit {
    unsigned bit;
    int id, altId;
    const char *text;
};

// In the order the texts are joined.
constexpr StatusBit kStatusBits[] = {
    {0x200, 1051, 0, "Busy"},
    {0x400000, 1052, 0, "The printer door is open"},
    {0x2, 1053, 0, "Printer Error"},
    {0x8000, 1054, 0, "Initializing"},
    {0x100, 1055, 0, "Active in Input/Output"},
    {0x20, 1056, 0, "Manual feed state"},
    {0x40000, 1059, 0, "Toner is empty."},
    {0x1000, 1060, 0, "Not available"},
    {0x80, 1061, 0, "Is offline"},
    {0x200000, 1062, 0, "Out of memory"},
    {0x800, 1063, 0, "The output bin is full"},
    {0x80000, 1064, 0, "Cannot print the current page"},
    {0x8, 1065, 0, "Paper Jamed"},
    {0x10, 1066, 0, "Out of Paper"},
    {0x40, 1067, 0, "Paper issues"},
    {0x1, 1068, 57, "Pause"},
    {0x4, 1069, 58, "Deleting printer"},
    {0x1000000, 1070, 59, "Power-saving mode"},
    {0x400, 1071, 760, "Printing"},
    {0x4000, 1072, 761, "Processing of print jobs"},
    {0x800000, 1073, 762, "Unknown state"},
    {0x20000, 1074, 763, "Toner Low"},
    {0x100000, 1075, 764, "User action required Error"},
    {0x2000, 1076, 765, "Printer waiting"},
    {0x10000, 1077, 66, "Warm-up status"},
};
constexpr unsigned kPausedBit = 0x1, kErrorBit = 0x2, kPrintingBit = 0x400;
constexpr int kQueuedJobsString = 1048;

// "<what>: %.1f x %.1f mm" of two lengths in points.
std::string MillimetreText(const char *what, double widthPt, double heightPt) {
    char buf[128];
    snprintf(buf, sizeof buf, "%s: %.1f x %.1f mm", what, widthPt / kPointsPerInch * kMmPerInch,
             heightPt / kPointsPerInch * kMmPerInch);
    return buf;
}

PreviewRect Offset(PreviewRect r, int dx, int dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

}  // namespace

PrintPolicy ReadPrintPolicy(const std::string &skinFile) {
    PrintPolicy p;
    ReadDword("PrintToFile_Enable", &p.printToFileEnabled);
    ReadDword("PrintAutoFit_Enable", &p.autoFitEnabled);
    ReadDword("PrintAutoFit_Apply", &p.autoFitApply);
    ReadDword("PrintAutoRotate_Enable", &p.autoRotateEnabled);
    ReadDword("PrintAutoRotate_Apply", &p.autoRotateApply);
    ReadDword("PrintRange_Enable", &p.rangeEnabled);
    ReadDword("PrintAsImage_Enable", &p.asImageEnabled);
    ReadDword("PrintAsImage_Apply", &p.asImageApply);
    ReadDword("PrintAsImage_DPI", &p.asImageDpi);
    const std::string subSkin = SubSkinPath(skinFile);
    if (!subSkin.empty()) {
        const CIniFile s(subSkin);
        p.duplexEnabled = s.GetInt("Duplex", "Enable", 0);
        if (p.duplexEnabled) {
            p.duplexDirection = s.GetInt("Duplex", "Direction", kDuplexVertical);
            if (p.duplexDirection != kDuplexVertical && p.duplexDirection != kDuplexHorizontal)
                p.duplexDirection = kDuplexVertical;
            p.duplexAutoSet = s.GetInt("Duplex", "AutoSet", 1);
        }
        p.copiesEnabled = s.GetInt("Copies", "Enable", 1);
        p.copiesMax = s.GetInt("Copies", "Max", -1);
        p.infoMessage = Unescaped(s.GetString("InfoMessage", "Msg", ""));
        p.asImageEnabled = s.GetInt("PrintAsImage", "Enable", p.asImageEnabled);
        p.asImageApply = p.asImageEnabled ? s.GetInt("PrintAsImage", "Apply", p.asImageApply) : 0;
        p.asImageDpi = s.GetInt("PrintAsImage", "DPI", p.asImageDpi);
        p.autoFitEnabled = s.GetInt("PrintAutoFit", "Enable", p.autoFitEnabled);
        p.autoFitApply = s.GetInt("PrintAutoFit", "Apply", p.autoFitApply);
        p.printToFileEnabled = s.GetInt("PrintToFile", "Enable", p.printToFileEnabled);
    }
    if (p.asImageEnabled == 0) p.asImageApply = 0;
    if (p.autoFitEnabled == 0) p.autoFitApply = 0;
    p.printMarkups = 1;
    return p;
}

std::string PrinterStatusText(unsigned bits) {
    std::string text;
    for (const StatusBit &s : kStatusBits) {
        if (!(bits & s.bit)) continue;
        if (!text.empty()) text += ';';
        const std::string own = ShellString(s.id);
        text += !own.empty() ? own : s.altId ? ShellString(s.altId, s.text) : s.text;
    }
    return text.empty() ? ShellString(1050, "Ready") : text;
}

std::string PrinterStatusLine(unsigned bits, int queuedJobs) {
    std::string line = PrinterStatusText(bits);
    if (bits == 0) return line;
    char count[64];
    std::snprintf(count, sizeof count, ShellString(kQueuedJobsString, "%d Documents").c_str(), queuedJobs);
    return line + "; " + count;
}

unsigned PrinterStateBits(int state) {
    unsigned bits = 0;
    if (state & plat::PrinterActive) bits |= kPrintingBit;
    if (state & plat::PrinterAborted) bits |= kPausedBit;
    if (state & plat::PrinterError) bits |= kErrorBit;
    return bits;
}

PreviewLayout LayoutPreview(int cw, int ch, const PreviewPaper &paper, double w, double h, bool autoFit,
                            bool autoRotate) {
    PreviewLayout out;
    if (paper.widthPx <= 0 || paper.heightPx <= 0 || paper.dpiX <= 0 || paper.dpiY <= 0 || cw <= kPreviewMargin ||
        ch <= kPreviewMargin || !(w > 0) || !(h > 0))
        return out;
    const double s =
        std::max(double(paper.widthPx) / (cw - kPreviewMargin), double(paper.heightPx) / (ch - kPreviewMargin));
    const int pw = int(paper.widthPx / s), ph = int(paper.heightPx / s);
    const int px = (cw - pw) / 2, py = (ch - ph) / 2;
    out.paper = {px, py, px + pw, py + ph};
    const PreviewRect &pr = paper.printable;
    out.printable = {int(pr.left / s) + px, int(pr.top / s) + py, int(pr.right / s) + px, int(pr.bottom / s) + py};
    const double paperWPt = paper.widthPx * kPointsPerInch / paper.dpiX;
    const double paperHPt = paper.heightPx * kPointsPerInch / paper.dpiY;
    const double a = pw / paperWPt;  // control pixels a point
    double B = w * a, H = h * a;
    if (autoRotate && (paperWPt > paperHPt) != (w > h)) {
        out.rotated = true;
        std::swap(B, H);
    }
    if (autoFit) {
        const double f = std::min(out.printable.height() / H, out.printable.width() / B);
        B *= f, H *= f;
        const double printableWPt = pr.width() * kPointsPerInch / paper.dpiX;
        const double printableHPt = pr.height() * kPointsPerInch / paper.dpiY;
        out.printScale = std::min(printableWPt / (out.rotated ? h : w), printableHPt / (out.rotated ? w : h));
    }
    PreviewRect page{0, 0, int(B), int(H)};
    if (autoFit || autoRotate) page = Offset(page, (pw - page.right) / 2, (ph - page.bottom) / 2);
    out.page = Offset(page, px, py);
    if (out.printable.width() < out.page.width() || out.printable.height() < out.page.height()) {
        out.clip = {std::max(out.printable.left, out.page.left), std::max(out.printable.top, out.page.top),
                    std::min(out.printable.right, out.page.right), std::min(out.printable.bottom, out.page.bottom)};
        if (out.clip.empty()) out.clip = {};
    }
    out.valid = true;
    return out;
}

// The names of the two sizes, from the string tables.
constexpr int kPaperName = 13834, kDocumentName = 13835;

std::string PaperInfoText(double widthPt, double heightPt) {
    return MillimetreText(ShellString(kPaperName, "Paper").c_str(), widthPt, heightPt);
}

std::string DocumentInfoText(double w, double h, double printScale, bool rotated) {
    const std::string text = MillimetreText(ShellString(kDocumentName, "Document").c_str(), w, h);
    char scale[32];
    snprintf(scale, sizeof scale, "(%d%%)", int(printScale * 100));
    char turn[32] = "";
    if (rotated) snprintf(turn, sizeof turn, "(Rotate:%d)", 90);
    return text + " " + scale + " " + turn;
}

std::string PageCounterText(int position, int count, int page) {
    char buf[64];
    snprintf(buf, sizeof buf, "%d/%d (%d) ", position, count, page);
    return buf;
}

}  // namespace tavro
