#pragma once
// The application-side model of one annotation while it is shown and
// edited: its kind, page, rectangle, style, texts, times, pop-up state, the
// optional toggle-layer and drag-drop records and a cached picture of its
// appearance. One subclass per kind (AnnotShapes.h, AnnotMarkups.h,
// AnnotMarks.h); the manager owns them. Drawing goes through the book's
// annotation-bitmap cache; outlines and handles through an AnnotCanvas.
#include <libxml/tree.h>

#include <cstdint>
#include <memory>
#include <string>

#include "annotations/model/AnnotCanvas.h"
#include "annotations/model/AnnotRecords.h"
#include "book/BookGeometry.h"

class CPDFBook;

namespace plat {
class Bitmap;
class Graphics;
}  // namespace plat

// Type codes of the models.
enum AnnotTypeCode : int32_t {
    kAnnotPlain = 0,
    kAnnotHighlight = 1,
    kAnnotStickyNote = 2,
    kAnnotLine = 3,
    kAnnotPolyline = 4,
    kAnnotUnderline = 5,
    kAnnotRectangle = 6,
    kAnnotEllipse = 7,
    kAnnotInk = 8,
    kAnnotStrikeOut = 9,
    kAnnotFreeText = 10,
    kAnnotStamp = 11,
    kAnnotFileAttach = 12,
    kAnnotRedact = 13,
    kAnnotSound = 17,
};

// PDF annotation flags, and the program's hidden-in-view mark.
enum AnnotFlag : int32_t {
    kAnnotFlagInvisible = 1,
    kAnnotFlagHidden = 2,
    kAnnotFlagPrint = 4,
    kAnnotFlagNoZoom = 8,
    kAnnotFlagNoRotate = 16,
    kAnnotFlagNoView = 32,
    kAnnotFlagReadOnly = 64,
    kAnnotFlagLocked = 128,
    kAnnotFlagHiddenInView = 0x10000,
};

// Hit-test answers: -1 none, 0..7 handles, 8 the body, (list << 16) + point.
constexpr int kHitNone = -1;
constexpr int kHitBody = 8;
constexpr int kHitPointBase = 0x10000;
// Handles and points are hit within this many view pixels.
constexpr int kHandleReach = 5;

struct AnnotPointF {
    float x = 0;
    float y = 0;
};

class CTavroAnnotation {
public:
    static constexpr int kMaxDashes = 10;

    CTavroAnnotation();
    virtual ~CTavroAnnotation();
    CTavroAnnotation(const CTavroAnnotation &) = delete;
    CTavroAnnotation &operator=(const CTavroAnnotation &) = delete;

    // --- drawing
    // Onto a whole page image (a white page-sized bitmap, say).
    virtual void RenderToImage(CPDFBook *book, plat::Bitmap *pageImage);
    // Onto a graphics in page-image pixels; resolution <= 0: the renderer's.
    virtual void DrawOnPage(CPDFBook *book, plat::Graphics *graphics, double resolution);
    // pageRect: the page's place on the target in device pixels, or null
    // for the view's own layout.
    virtual void DrawOnDC(CPDFBook *book, tavro::AnnotDC *dc, const plat::ui::Rect *pageRect, int rotation,
                          bool noAntialias);
    virtual void DrawPopupSnapshot(CPDFBook *book, tavro::AnnotDC *dc, const plat::ui::Rect *pageRect, int rotation);

    // --- hit tests, outlines and handles (device pixels)
    virtual int HitTest(CPDFBook *book, int x, int y);
    virtual void DrawOutline(CPDFBook *book, tavro::AnnotCanvas *canvas, const plat::ui::Rect *rect);
    virtual void DrawResizeHandles(CPDFBook *book, tavro::AnnotCanvas *canvas);

    // --- geometry and kind
    virtual bool IsResizable() const { return false; }
    virtual void SetShapeRect(double x0, double y0, double x1, double y1) {}
    virtual void GetShapeRect(double *out) const;
    // Takes the annotation's own rectangle, which its picture fills, when it
    // holds the model's geometry; the geometry's bounds otherwise (a
    // producer's rectangle that misses its own strokes frames nothing).
    void TakePictureRect(const double *given);
    virtual std::u16string GetCaption() const;
    virtual AnnotPointF GetAnchorPoint(CPDFBook *book);
    virtual void GetPixelSize(CPDFBook *book, int *width, int *height);
    virtual bool HasOverlayText() const { return false; }
    virtual bool IsIconAnnot() const { return false; }
    virtual bool HasFont() const { return false; }
    virtual bool HasFillColor() const { return false; }
    virtual bool HasBorderWidth() const { return false; }
    virtual bool HasLineEndings() const { return false; }
    virtual double GetLineWidth() const { return 0.0; }
    virtual void SetLineWidth(double width) {}
    // Copies the style of another model; 1.
    virtual int CopyFrom(const CTavroAnnotation *other);
    virtual bool IsEditable() const;
    virtual bool CanResize() const { return IsResizable() && IsEditable(); }
    virtual bool HasLinePoints() const { return false; }
    virtual bool MoveBy(double dx, double dy);
    virtual int GetVariant() const;

    // --- XML
    virtual std::string ToXml();
    virtual int WriteXml(xmlDocPtr doc, xmlNodePtr element);
    // -1 unreadable text, 0 no "Annotation" element, else ReadXml's answer.
    virtual int FromXml(const std::string &text);
    virtual int ReadXml(xmlNodePtr element);

    // --- the cached appearance
    virtual void DropCachedImage(CPDFBook *book);
    virtual plat::Bitmap *GetCachedImage(CPDFBook *book, bool renderNow, int zoom, int unused, bool areaMode);

    // --- plain setters
    void SetAuthor(const std::u16string &text) { author = text; }
    void SetSubject(const std::u16string &text) { subject = text; }
    void SetContents(const std::u16string &text) { contents = text; }
    void SetName(const std::u16string &text) { name = text; }
    void SetMarkedText(const std::u16string &text) { markedText = text; }
    void SetDashArray(const double *lengths, int count);
    int GetDashArray(double *out) const;
    void SetDashPreset(int preset);
    int GetDashPreset() const;
    // index 0 start, 1 (or above) end.
    void SetLineEnding(int index, const std::u16string &ending);
    void SetLineEndingCode(int index, int code);
    int GetLineEndingCode(int index) const;
    void SetPopupBitmap(std::unique_ptr<plat::Bitmap> bitmap);

    // The device rectangle of the model (NoZoom models at their anchor).
    plat::ui::Rect DeviceRect(CPDFBook *book);
    bool IsNoZoom() const { return (flags & kAnnotFlagNoZoom) != 0; }

    // --- fields
    std::u16string name;
    int32_t flags = kAnnotFlagPrint;
    int32_t type = kAnnotPlain;
    int32_t version = 1;
    int32_t page = 0;
    uint32_t color = 0x00FFFF;  // red in the low byte
    static constexpr int32_t kOpaque = 100;
    int32_t opacity = kOpaque;  // percent
    int32_t fillColor = -1;     // -1 none
    double rect[4] = {0, 0, 0, 0};
    int64_t creationTime = 0;  // seconds since 1970 (UTC)
    int64_t modificationTime = 0;
    std::u16string author;
    std::u16string subject;
    std::u16string contents;
    std::u16string markedText;
    int32_t borderStyle = 0;  // 0 solid, 1 dashed
    double dashes[kMaxDashes] = {};
    int32_t dashCount = 0;
    std::u16string lineEndings[2];
    int32_t popupOpen = 0;
    double popupX = 0, popupY = 0;
    int32_t popupWidth = 0, popupHeight = 0;  // pixels at 96 dpi
    std::unique_ptr<plat::Bitmap> popupBitmap;
    int32_t annotNumber = 0;
    std::u16string subtypeName;
    std::unique_ptr<CBremInfo> brem;
    std::unique_ptr<DragDropInfo> dragDrop;
    int32_t selfDrawn = 0;
    std::unique_ptr<plat::Bitmap> cachedImage;
    int32_t cachedZoom = 0;

protected:
    // The device rectangle of a page rectangle, normalised.
    plat::ui::Rect DeviceRectOf(CPDFBook *book, const double *pageRect);
    // The line width in view pixels at the renderer's resolution.
    int LineWidthPixels(CPDFBook *book, double width) const;
    // Replaces the cached image by a copy of a cache hit.
    void TakeCachedCopy(plat::Bitmap *found, int zoom);
};

// in (x0, y0, x1, y1 in any order) with its corners ordered into out.
void NormalizedRect(const double *in, double *out);

// A string of the table (3500 + type code: the kinds' subjects).
std::u16string AnnotString(int id);
// The login name of the current user (at most 260 characters).
std::u16string AnnotDefaultAuthor();

// Handle hits on a device rectangle: 0..3 corners, 4..7 edge middles, 8
// inside the rectangle grown by 5 pixels, -1 elsewhere.
int HitTestHandles(int left, int top, int right, int bottom, int x, int y);
void DrawHandle(tavro::AnnotCanvas *canvas, int x, int y);
void DrawHandles(tavro::AnnotCanvas *canvas, int left, int top, int right, int bottom);

namespace tavro {
// The window system's point-in-rectangle rule: left and top inside, right
// and bottom outside.
inline bool RectContains(const plat::ui::Rect &r, int x, int y) { return r.contains(x, y); }
// Within 5 pixels of a point.
inline bool NearPoint(int px, int py, int x, int y) {
    return RectContains({px - kHandleReach, py - kHandleReach, px + kHandleReach, py + kHandleReach}, x, y);
}
}  // namespace tavro
