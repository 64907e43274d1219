#pragma once
// The engine's object for one annotation dictionary of a page: a small
// parsed summary (subtype, rectangle, flags, border, appearance state,
// optional-content membership, actions), the property accessors that read
// and change the dictionary for each subtype, and the geometry operations.
// Everything else stays in the dictionary. The accessors take the
// annotation dictionary: the fetched one to read, the writer's editable
// copy to change.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/DynStringPtr.h"
#include "core/PDFValue.h"

class AnnotAppearanceEditor;
struct AnnotIconSpec;
class ContentInterpreter;
class DynString;
class EngineDocument;
class GfxFormXObject;
class OptContentMembership;
class PtrList;
class StrHash;
class XRefTable;
namespace tavro {
class PendingEdits;
}

// Flag bits beyond the PDF annotation flags.
enum : uint32_t {
    AnnotHidden = 0x2,
    AnnotPrint = 0x4,
    AnnotNoZoom = 0x8,
    AnnotNoRotate = 0x10,
    AnnotNoView = 0x20,
    AnnotModified = 0x1000,
    AnnotLinkOrMedia = 0x2000,
    AnnotSuppressed = 0x4000,
    AnnotPlainReply = 0x8000,
    AnnotHiddenInView = 0x10000,
    AnnotToggleLayer = 0x20000,
};

struct AnnotBorderStyle {
    enum Style : int { solid = 0, dashed = 1, beveled = 2, inset = 3, underline = 4 };
    AnnotBorderStyle() = default;
    ~AnnotBorderStyle();
    AnnotBorderStyle(const AnnotBorderStyle &) = delete;
    AnnotBorderStyle &operator=(const AnnotBorderStyle &) = delete;
    void setQuads(const double *values, int count);

    int style = solid;
    double width = 1.0;
    double *dashes = nullptr;
    int dashCount = 0;
    double red = 0, green = 0, blue = 0;
    int quadCount = 0;
    // 8 doubles per quadrilateral.
    double *quads = nullptr;
};

class PageAnnotation {
public:
    // dict is the annotation dictionary (not kept). With viewOnly false the
    // action table is read too.
    PageAnnotation(EngineDocument *doc, const PDFValue *dict, ObjRef ref, int pageNumber, bool viewOnly);
    ~PageAnnotation();
    PageAnnotation(const PageAnnotation &) = delete;
    PageAnnotation &operator=(const PageAnnotation &) = delete;

    bool isValid() const { return valid != 0; }
    ObjRef getRef() const { return ref; }
    int getPageNumber() const { return pageNumber; }
    bool isSubtype(const char *name) const;
    const char *getSubtypeName() const;
    void readBorder(const PDFDict *dict, bool readColor);
    // Rebuilds the action table; gives its entry count.
    int readActions(const PDFDict *dict);
    // The action (a dictionary) stored for the trigger; null or "" is the
    // main action. Null when there is none or no table was read.
    const PDFValue *getAction(const char *trigger) const;

    // Colours and border.
    bool getStrokeColor(const PDFDict *dict, double *r, double *g, double *b) const;
    int setStrokeColor(PDFDict *dict, double r, double g, double b);
    bool getFillColor(const PDFDict *dict, double *r, double *g, double *b) const;
    int setFillColor(PDFDict *dict, double r, double g, double b);
    double getOpacity(const PDFDict *dict) const;
    int setBorder(PDFDict *dict, int style, const double *dashes, int dashCount, double width);

    // Text style: DA, and for FreeText also DS.
    DynString *getFontName(const PDFDict *dict) const;
    int setFontName(PDFDict *dict, const char *name);
    double getFontSize(const PDFDict *dict) const;
    int setFontSize(PDFDict *dict, double size);
    double getLineHeight(const PDFDict *dict) const;
    int setLineHeight(PDFDict *dict, double height);
    DynString *getTextDecoration(const PDFDict *dict) const;
    int setTextDecoration(PDFDict *dict, const char *value);
    bool getFontColor(const PDFDict *dict, double *r, double *g, double *b) const;
    int setFontColor(PDFDict *dict, double r, double g, double b);
    int getQuadding(const PDFDict *dict) const;
    int setQuadding(PDFDict *dict, int q);

    int getRotation(const PDFDict *dict) const;
    int setRotation(PDFDict *dict, int degrees);
    DynString *getLineEnding(const PDFDict *dict, bool end) const;
    int setLineEndings(PDFDict *dict, const char *start, const char *end);

    // Widgets, from the annotation's own object.
    DynString *getWidgetState(bool onState) const;
    int getCheckStyle() const;
    int getCaptionPosition() const;
    void setAppearanceState(PDFDict *dict, const char *state);
    // 0 the off appearance, 1 the on appearance, any other the normal one,
    // resolved into out.
    PDFValue *getAppearanceStream(PDFValue *out, int index) const;
    void setAppearanceValue(const DynString *value, int mode);
    // Before a new appearance goes into AP/key: deletes, through the
    // writer attached to the table, the inner forms of a transparency-group
    // appearance there (the group form and the form inside it); gives how
    // many were deleted. 0 without a writer.
    int forgetAppearanceForm(PDFDict *dict, const char *key);

    // Geometry.
    int translate(PDFDict *dict, double dx, double dy);
    bool fitToRect(PDFDict *dict, double x1, double y1, double x2, double y2);
    int getGeometryBounds(const PDFDict *dict, double *x1, double *y1, double *x2, double *y2) const;
    // Points as x, y pairs into out (null to count only); gives the count.
    int getGeometryPoints(const PDFDict *dict, int stroke, double *out) const;
    int setGeometryPoints(PDFDict *dict, const double *points, int count, bool replace);
    int hasShapeGeometry(const PDFDict *dict) const;
    int setRect(PDFDict *dict, double x1, double y1, double x2, double y2);

    // Draws the annotation through the interpreter: its appearance placed on
    // the rectangle, or a Link's border.
    void draw(ContentInterpreter *interp, bool printing, bool keepZoom, bool drawMarked);
    // Drops the parsed appearance, so the next drawing parses it anew.
    void dropAppearanceForm();
    // A new normal appearance from the dictionary for the markup, geometry,
    // icon, link, screen, stamp and redaction kinds, left in appearance
    // (some kinds also write Rect, MK or AP into dict). Without an editor
    // the appearance is a stream in memory; nothing changes when the kind
    // is not made here. stateName "N" or null: a redaction mark's normal
    // face, any other its overlay face.
    void buildAppearance(PDFDict *dict, const PDFDict *acroForm, int updateGeometry, AnnotAppearanceEditor *editor,
                         void *unused, const char *stateName);
    static bool isGeneratedKind(const char *subtypeName);
    // A form field widget's appearance from its field and widget
    // dictionaries (often the same one): target 1 the on state into
    // onAppearance, 0 the off state into offAppearance, any other the
    // current one into appearance. Text needs the editor's font manager.
    void buildWidgetAppearance(const PDFDict *field, const PDFDict *widget, const PDFDict *acroForm,
                               AnnotAppearanceEditor *editor, int target);
    void drawCheckSymbol(const std::u16string &symbol, const DynString *da, int rotation, bool bordered);
    // maxLen: at most that many characters, negative for comb cells.
    void drawFieldText(const std::u16string &text, const DynString *da, const PDFDict *fontTable, bool multiline,
                       int maxLen, int quadding, bool marked, int rotation, bool bordered, PDFValue *fontResources);
    void drawListItems(const std::vector<std::u16string> &items, const std::vector<bool> &selected, int top,
                       const DynString *da, const PDFDict *fontTable, int quadding, int rotation,
                       PDFValue *fontResources);
    // Builds an appearance in memory, for drawing only, when the annotation
    // has none (the dictionary is left as it is).
    void buildMissingAppearance(const PDFDict *dict);
    // Drawing routines of the appearance builds: each appends to content.
    void appendColorOp(const PDFValue *colors, bool fill, int shade);
    void appendCircle(double cx, double cy, double r, bool fill);
    void appendUpperLeftArc(double cx, double cy, double r);
    void appendLowerRightArc(double cx, double cy, double r);
    void appendEllipse(double cx, double cy, double rx, double ry, bool stroke);
    void appendBorderStyle();
    void appendIcon(const char *name, double r, double g, double b);
    void getIconBox(const char *name, double *box) const;
    void extendRect(double x, double y);
    // A line ending at P for the segment from P towards Q.
    void appendLineEnding(double px, double py, double qx, double qy, const char *name, bool fill, double width);
    // A row of the icon table (Note for a null or unknown name), never null.
    static const AnnotIconSpec *findIconSpec(const char *name);

    EngineDocument *doc;
    XRefTable *xref;
    ObjRef ref;
    tavro::DynStringPtr subtype;
    tavro::DynStringPtr appearanceState;
    PDFValue appearance;
    PDFValue onAppearance;
    PDFValue offAppearance;
    // Parsed from appearance when first drawn (under the xref lock).
    GfxFormXObject *appearanceForm = nullptr;
    double rect[4] = {0, 0, 0, 0};
    uint32_t flags = 0;
    std::unique_ptr<AnnotBorderStyle> border;
    OptContentMembership *ocMembership = nullptr;
    int valid = 1;
    int pageNumber;
    // Trigger name to the action dictionary (cleared by freeActions).
    std::map<std::string, PDFValue> actions;
    tavro::DynStringPtr pendingValue;
    int pendingValueMode = 0;
    // The content an appearance build is writing.
    tavro::DynStringPtr content;
    // Kept from the last build that was given one.
    AnnotAppearanceEditor *updateEditor = nullptr;

private:
    void freeActions();
    void storeAction(const char *trigger, PDFValue *action);
    // The DA looked up along Parent and in the AcroForm dictionary.
    PDFValue *inheritedEntry(const PDFDict *dict, const char *key, PDFValue *out) const;
    bool isTavroNamed(const PDFDict *dict) const;
    double borderWidth() const;
    void setRectValues(PDFDict *dict, const double *box);
};

// The colour array in value as RGB in 0..1; gives the component count read
// (0, 1, 3 or 4).
int ReadColorArray(const PDFValue *value, double *r, double *g, double *b);

// The value of key in dict, else along its Parent chain, else in fallback
// (may be null). Chains that loop or run deeper than kMaxInheritDepth end.
PDFValue *LookupInheritedEntry(const PDFDict *dict, const PDFDict *fallback, const char *key, PDFValue *out);
// The same from dictionary values (either may be null or not a dictionary).
PDFValue *LookupInheritedEntry(const PDFValue *dict, const PDFValue *fallback, const char *key, PDFValue *out);

// Text strings: Contents and OverlayText. value (taken over) may be null;
// an empty one removes the entry.
int SetAnnotContents(PDFDict *dict, DynString *value);
int SetAnnotOverlayText(PDFDict *dict, DynString *value);
PDFValue *GetAnnotImageEntry(const PDFDict *dict, PDFValue *out);
// value (taken over) or null to remove.
void SetAnnotImageEntry(PDFDict *dict, PDFValue *value);

class PageAnnotationList {
public:
    PageAnnotationList(EngineDocument *doc, const PDFValue *annots, int pageNumber, bool viewOnly);
    ~PageAnnotationList();
    PageAnnotationList(const PageAnnotationList &) = delete;
    PageAnnotationList &operator=(const PageAnnotationList &) = delete;

    int getCount() const;
    PageAnnotation *getAnnot(int i) const;
    // Gives the annotation added.
    PageAnnotation *addAnnot(int position, std::unique_ptr<PageAnnotation> annot);
    void deleteAnnot(int i);
    void removeAnnot(PageAnnotation *annot);
    // Deletes every annotation whose object number is in nums, in one pass.
    void deleteAnnotsOf(const std::unordered_set<int32_t> &nums);
    // Rewrites the page number of every annotation.
    void setPageNumber(int n);
    // The annotation of that object, or null.
    PageAnnotation *findAnnot(ObjRef ref) const;

    EngineDocument *doc;
    std::vector<std::unique_ptr<PageAnnotation>> annots;
    int hasWidgets = 0;

private:
    // Puts the changed Annots array into the writer: into the array object
    // when Annots refers to one, else into a new object the page refers to.
    void storeChangedAnnots(tavro::PendingEdits *writer, int pageNumber, PDFValue *array);
};

namespace tavro {
// Parent links followed before a lookup gives up.
constexpr int kMaxInheritDepth = 64;
}  // namespace tavro
