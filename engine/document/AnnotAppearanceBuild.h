#pragma once
// The state of one appearance build, shared by the frame and the drawing of
// each kind (markup and geometry, redaction marks, icons and buttons).
#include <memory>
#include <string>
#include <vector>

#include "core/PDFValue.h"
#include "document/PageAnnotation.h"

class CFontManager;
class PDFArray;

namespace tavro {

struct AppearanceBuild {
    PageAnnotation *annot = nullptr;
    PDFDict *dict = nullptr;
    const PDFDict *acroForm = nullptr;
    bool updateGeometry = false;
    const char *stateName = nullptr;
    double width = 1;  // the border width, 1 when 0 or less
    double r = 0, g = 0, b = 0;
    double opacity = 1;
    PDFValue resources;                 // dictionary
    PDFValue procSets;                  // array
    PDFValue opacityState, blendState;  // dictionaries, or null
    double box[4] = {0, 0, 0, 0};
    bool ownBox = false;
    bool fill = false, stroke = false;
    int pointsRead = 0;  // points seen by extendRect in this build

    DynString *out() { return annot->content.get(); }
    // Widens the rectangle; the first point of a recomputation sets it.
    void point(double x, double y);
    void startRect() { pointsRead = 0; }
};

// The entries of a number array from a dictionary, read in groups: stops at
// the first group with a non-number; at most maxValues numbers.
std::vector<double> NumberGroups(const PDFDict *dict, const char *key, int group, int maxValues);
// Line endings drawn over the end of the line, which stops short of them.
bool ShortensLine(const std::string &ending);
// True when the dictionary's entry is an array with at least one element.
bool HasColorArray(const PDFDict *dict, const char *key, PDFValue *out);

void DrawMarkupAppearance(AppearanceBuild &build);  // text markup kinds
void DrawShapeAppearance(AppearanceBuild &build);   // Square, Circle, RectScrap
void DrawLineAppearance(AppearanceBuild &build);    // Line
void DrawPolyAppearance(AppearanceBuild &build);    // PolyLine, Polygon
void DrawInkAppearance(AppearanceBuild &build);
// The annotation's rectangle widened to hold its ink (a file's Rect that
// misses the points does not hide them).
void WidenRectToInk(PageAnnotation *annot, const PDFDict *dict);
void DrawRedactAppearance(AppearanceBuild &build);  // Redact, Blind
void DrawIconAppearance(AppearanceBuild &build);    // Text, FileAttachment, Sound, Caret
void DrawLinkAppearance(AppearanceBuild &build);
void DrawButtonAppearance(AppearanceBuild &build, int rotation);  // from MK
// Stamps: the dictionary changes before the build; false stops it.
bool PrepareStampAppearance(PageAnnotation &annot, PDFDict *dict);
void DrawStampAppearance(AppearanceBuild &build);
// Plain free text; nothing without the editor's font manager.
void DrawFreeTextAppearance(AppearanceBuild &build);

// A text string (PDFDocEncoding or UTF-16) as wide characters; empty for
// other values.
std::u16string WideText(const DynString *s);
std::u16string WideText(const PDFValue &value);

// Text through the editor's font manager; none without an editor.
CFontManager *BuildFontManager(AppearanceBuild &build);

// The overlay text of a redaction mark's overlay face, from its entries.
struct OverlayText {
    std::u16string text;
    int align = 0;
    bool repeat = false;
    double r = 0, g = 0, b = 0;
    double size = 10;
    int turns = 0;  // quarter turns, 0..3
    int savedFallback = 0;
    PDFValue fonts;  // the Font resources written
};
// False (and nothing changed) without a font manager or overlay text.
bool BeginOverlayText(AppearanceBuild &build, OverlayText *overlay);
// "q", the text laid out in the box (repeated when asked, the copy count
// rounded up or down) and "Q", appended to the content.
void WriteOverlayText(AppearanceBuild &build, OverlayText &overlay, double x1, double y1, double x2, double y2,
                      bool roundUp);
void EndOverlayText(AppearanceBuild &build, OverlayText &overlay);

// A button face's caption (MK CA) with the DA's colour, size and font.
struct ButtonCaption {
    bool present = false;  // CA is a string
    std::u16string text;
    double r = 0, g = 0, b = 0;
    double size = 0;
    std::string fontName;
};
ButtonCaption ReadButtonCaption(AppearanceBuild &build, const PDFDict *mk);
// Written into the caption box when there is a font manager and the text
// and box are not empty.
void WriteButtonCaption(AppearanceBuild &build, const ButtonCaption &caption, const double *box);

// Bounds on what a dictionary may make a build draw.
constexpr int kMaxAppearancePoints = 1 << 20;  // numbers of QuadPoints, Vertices, one ink stroke
constexpr int kMaxInkStrokes = 4096;

}  // namespace tavro
