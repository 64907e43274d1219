// Building a new normal appearance for an annotation from its dictionary:
// the entry checks, the common set-up, the shared drawing routines and the
// epilogue that turns the drawing into a form XObject stream. The drawing
// of each kind is in AnnotAppearanceMarkup.cpp and AnnotAppearanceMarks.cpp.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "content/GfxXObject.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/EngineError.h"
#include "core/MemStream.h"
#include "core/XRefTable.h"
#include "document/AnnotAppearanceBuild.h"
#include "document/AnnotAppearanceEditor.h"
#include "document/AnnotIcons.h"
#include "document/AnnotValues.h"
#include "document/DisplayFontManager.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "document/PageAnnotation.h"

using tavro::ScopedValue;

namespace {

// Whether the dictionary's Rect, normalised, is the box.
bool SameAsStoredRect(const PDFDict *dict, const double *box) {
    ScopedValue stored;
    dict->getResolved("Rect", &stored);
    if (!stored->isArray() || stored->arrayGetLength() != 4) return false;
    double r[4];
    for (int i = 0; i < 4; ++i) r[i] = tavro::ArrayNumberAt(stored.get(), i, 0);
    return std::fmin(r[0], r[2]) == box[0] && std::fmin(r[1], r[3]) == box[1] && std::fmax(r[0], r[2]) == box[2] &&
           std::fmax(r[1], r[3]) == box[3];
}

constexpr double kCircleKappa = 0.55228475;
constexpr double kArcNear = 0.44771525;
constexpr double kArcFar = 1.55228475;
// Contents up to this size are stored without compression.
constexpr int kUncompressedContent = 10;
constexpr int kMaxColorComponents = 4;

const char *const kGeneratedKinds[] = {"Highlight", "Underline", "StrikeOut", "Squiggly", "Ink",    "Circle",
                                       "Square",    "Polygon",   "PolyLine",  "Line",     "Text",   "FileAttachment",
                                       "Sound",     "Caret",     "FreeText",  "Stamp",    "Screen", "Link",
                                       "Redact",    "RectScrap", "Blind"};

bool IsGeneratedKind(const char *subtype) {
    if (!subtype) return false;
    for (const char *kind : kGeneratedKinds)
        if (std::strcmp(kind, subtype) == 0) return true;
    return false;
}

bool Is(const PageAnnotation &annot, const char *kind) { return annot.isSubtype(kind); }

PDFValue RealArray(XRefTable *xref, std::initializer_list<double> values) {
    std::vector<double> list(values);
    return tavro::MakeRealArray(xref, list.data(), static_cast<int>(list.size()));
}

bool FiniteRect(const double *rect) {
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(rect[i])) return false;
    return true;
}

}  // namespace

namespace tavro {

void AppearanceBuild::point(double x, double y) {
    if (pointsRead++ == 0) {
        annot->rect[0] = annot->rect[2] = x;
        annot->rect[1] = annot->rect[3] = y;
    } else {
        annot->extendRect(x, y);
    }
}

bool ShortensLine(const std::string &ending) {
    return ending == "Square" || ending == "Circle" || ending == "Diamond" || ending == "ClosedArrow";
}

std::vector<double> NumberGroups(const PDFDict *dict, const char *key, int group, int maxValues) {
    ScopedValue value;
    dict->getResolved(key, &value);
    if (!value->isArray()) return {};
    std::vector<double> numbers;
    const int n = std::min(value->arrayGetLength(), maxValues);
    for (int at = 0; at + group <= n; at += group) {
        bool whole = true;
        for (int i = 0; i < group && whole; ++i) {
            ScopedValue item;
            value->arrayGetResolved(at + i, &item);
            whole = item->isNumber() && std::isfinite(item->getNum());
            if (whole) numbers.push_back(item->getNum());
        }
        if (!whole) {
            numbers.resize(static_cast<size_t>(at));
            break;
        }
    }
    return numbers;
}

bool HasColorArray(const PDFDict *dict, const char *key, PDFValue *out) {
    dict->getResolved(key, out);
    return out->isArray() && out->arrayGetLength() >= 1;
}

}  // namespace tavro

bool PageAnnotation::isGeneratedKind(const char *subtypeName) { return IsGeneratedKind(subtypeName); }

void PageAnnotation::appendColorOp(const PDFValue *colors, bool fillColor, int shade) {
    if (!colors || !colors->isArray()) return;
    int n = std::min(colors->arrayGetLength(), kMaxColorComponents);
    double c[kMaxColorComponents] = {0, 0, 0, 0};
    for (int i = 0; i < n; ++i) c[i] = tavro::ArrayNumberAt(*colors, i, 0);
    if (n >= 4) shade = -shade;  // subtractive: lighter and darker swap
    for (int i = 0; i < n; ++i) {
        if (shade > 0) c[i] = c[i] * 0.5 + 0.5;
        if (shade < 0) c[i] = c[i] * 0.5;
    }
    if (n >= 4)
        content->appendFormat("{0:.3g} {1:.3g} {2:.3g} {3:.3g} {4:s}\n", c[0], c[1], c[2], c[3], fillColor ? "k" : "K");
    else if (n == 3)
        content->appendFormat("{0:.3g} {1:.3g} {2:.3g} {3:s}\n", c[0], c[1], c[2], fillColor ? "rg" : "RG");
    else if (n == 1)
        content->appendFormat("{0:.3g} {1:s}\n", c[0], fillColor ? "g" : "G");
}

void PageAnnotation::appendCircle(double cx, double cy, double r, bool fillPath) {
    appendEllipse(cx, cy, r, r, false);
    content->appendCStr(fillPath ? "f\n" : "s\n");
}

void PageAnnotation::appendUpperLeftArc(double cx, double cy, double r) {
    const double d = r / std::sqrt(2.0), a = kArcNear * d, b = kArcFar * d;
    content->appendFormat("{0:.2g} {1:.2g} m\n", cx + d, cy + d);
    content->appendFormat("{0:.2g} {1:.2g} {2:.2g} {3:.2g} {4:.2g} {5:.2g} c\n", cx + a, cy + b, cx - a, cy + b, cx - d,
                          cy + d);
    content->appendFormat("{0:.2g} {1:.2g} {2:.2g} {3:.2g} {4:.2g} {5:.2g} c\n", cx - b, cy + a, cx - b, cy - a, cx - d,
                          cy - d);
    content->appendCStr("S\n");
}

void PageAnnotation::appendLowerRightArc(double cx, double cy, double r) {
    const double d = r / std::sqrt(2.0), a = kArcNear * d, b = kArcFar * d;
    content->appendFormat("{0:.2g} {1:.2g} m\n", cx - d, cy - d);
    content->appendFormat("{0:.2g} {1:.2g} {2:.2g} {3:.2g} {4:.2g} {5:.2g} c\n", cx - a, cy - b, cx + a, cy - b, cx + d,
                          cy - d);
    content->appendFormat("{0:.2g} {1:.2g} {2:.2g} {3:.2g} {4:.2g} {5:.2g} c\n", cx + b, cy - a, cx + b, cy + a, cx + d,
                          cy + d);
    content->appendCStr("S\n");
}

void PageAnnotation::appendEllipse(double cx, double cy, double rx, double ry, bool strokePath) {
    const double mx = rx * kCircleKappa, my = ry * kCircleKappa;
    const char *curve = "{0:.2g} {1:.2g} {2:.2g} {3:.2g} {4:.2g} {5:.2g} c\n";
    content->appendFormat("{0:.2g} {1:.2g} m\n", cx + rx, cy);
    content->appendFormat(curve, cx + rx, cy + my, cx + mx, cy + ry, cx, cy + ry);
    content->appendFormat(curve, cx - mx, cy + ry, cx - rx, cy + my, cx - rx, cy);
    content->appendFormat(curve, cx - rx, cy - my, cx - mx, cy - ry, cx, cy - ry);
    content->appendFormat(curve, cx + mx, cy - ry, cx + rx, cy - my, cx + rx, cy);
    if (strokePath) content->appendCStr("S\n");
}

void PageAnnotation::appendBorderStyle() {
    content->appendFormat("{0:.2g} w\n", border->width > 0 ? border->width : 1.0);
    if (border->style == AnnotBorderStyle::dashed && border->dashCount > 0) {
        content->appendCStr("[");
        for (int i = 0; i < border->dashCount; ++i) content->appendFormat(" {0:.2g}", border->dashes[i]);
        content->appendCStr("] 0 d\n");
    }
}

void PageAnnotation::appendIcon(const char *name, double r, double g, double b) {
    const AnnotIconSpec *icon = findIconSpec(name);
    content->appendFormat("{0:.3g} {1:.3g} {2:.3g} rg\n", r, g, b);
    content->appendCStr(icon->drawing);
    if (icon->drawing2) {
        const char *second = icon->drawing2;
        bool fillOp = second[0] && std::strncmp(second + 1, "rg", 2) == 0;
        content->appendFormat(fillOp ? "{0:.3g} {1:.3g} {2:.3g} rg " : "{0:.3g} {1:.3g} {2:.3g} RG ", r, g, b);
        content->appendCStr(second);
    }
}

void PageAnnotation::getIconBox(const char *name, double *box) const {
    const AnnotIconSpec *icon = findIconSpec(name);
    box[0] = icon->x1;
    box[1] = icon->y1;
    box[2] = icon->x2;
    box[3] = icon->y2;
}

void PageAnnotation::extendRect(double x, double y) {
    rect[0] = std::fmin(rect[0], x);
    rect[1] = std::fmin(rect[1], y);
    rect[2] = std::fmax(rect[2], x);
    rect[3] = std::fmax(rect[3], y);
}

void PageAnnotation::appendLineEnding(double px, double py, double qx, double qy, const char *name, bool fillEnd,
                                      double w) {
    if (!name || !*name) return;
    if (w == 0) w = 1;
    const double angle = std::atan2(qy - py, qx - px);
    auto path = [&](const double(*points)[2], int count, double rotation, bool closed) {
        const double c = std::cos(rotation), s = std::sin(rotation);
        for (int i = 0; i < count; ++i) {
            const double x = px + w * (c * points[i][0] - s * points[i][1]);
            const double y = py + w * (s * points[i][0] + c * points[i][1]);
            content->appendFormat(i == 0 ? "{0:.3g} {1:.3g} m\n" : "{0:.3g} {1:.3g} l\n", x, y);
            extendRect(x, y);
        }
        content->appendCStr(closed ? (fillEnd ? "b\n" : "s\n") : "S\n");
    };
    static const double arrow[][2] = {{8.794, 4.5}, {1, 0}, {8.794, -4.5}};
    static const double diamond[][2] = {{2.7929, 0}, {0, 2.7929}, {-2.7929, 0}, {0, -2.7929}};
    static const double slash[][2] = {{-4.5, -7.79423226812159}, {4.5, 7.79423226812159}};
    static const double butt[][2] = {{-0.5, -3}, {-0.5, 3}};
    const std::string ending = name;
    if (ending == "OpenArrow") {
        path(arrow, 3, angle, false);
    } else if (ending == "ClosedArrow") {
        path(arrow, 3, angle, true);
    } else if (ending == "ROpenArrow") {
        path(arrow, 3, angle + M_PI, false);
    } else if (ending == "RClosedArrow") {
        path(arrow, 3, angle + M_PI, true);
    } else if (ending == "Square" || ending == "Circle") {
        const double half = 3 * w;
        extendRect(px - half, py - half);
        extendRect(px + half, py + half);
        if (ending == "Square")
            content->appendFormat("{0:.3g} {1:.3g} {2:.3g} {3:.3g} re\n", px - half, py - half, 2 * half, 2 * half);
        else
            appendEllipse(px, py, half, half, false);
        content->appendCStr(fillEnd ? "b\n" : "s\n");
    } else if (ending == "Diamond") {
        path(diamond, 4, 0, true);
    } else if (ending == "Slash") {
        path(slash, 2, angle, false);
    } else if (ending == "Butt") {
        path(butt, 2, angle, false);
    } else {
        content->appendCStr("S\n");
    }
}

namespace {

// The drawing of the annotation's kind.
void DrawKind(tavro::AppearanceBuild &build) {
    const std::string kind = build.annot->getSubtypeName();
    if (kind == "Highlight" || kind == "Underline" || kind == "StrikeOut" || kind == "Squiggly")
        tavro::DrawMarkupAppearance(build);
    else if (kind == "Square" || kind == "Circle" || kind == "RectScrap")
        tavro::DrawShapeAppearance(build);
    else if (kind == "Line")
        tavro::DrawLineAppearance(build);
    else if (kind == "PolyLine" || kind == "Polygon")
        tavro::DrawPolyAppearance(build);
    else if (kind == "Ink")
        tavro::DrawInkAppearance(build);
    else if (kind == "Redact" || kind == "Blind")
        tavro::DrawRedactAppearance(build);
    else if (kind == "Text" || kind == "FileAttachment" || kind == "Sound" || kind == "Caret")
        tavro::DrawIconAppearance(build);
    else if (kind == "Link")
        tavro::DrawLinkAppearance(build);
    else if (kind == "Screen")
        tavro::DrawButtonAppearance(build, 0);
    else if (kind == "Stamp")
        tavro::DrawStampAppearance(build);
    else if (kind == "FreeText")
        tavro::DrawFreeTextAppearance(build);
}

// The opacity state of CA, or an empty drawing when it is 0.
void ApplyOpacity(tavro::AppearanceBuild &build) {
    XRefTable *xref = build.annot->xref;
    if (build.opacity <= 0) {
        build.out()->clear();
        build.out()->appendCStr("q\nQ\n");
    } else if (build.opacity != 1) {
        build.opacityState = tavro::DictValue(xref);
        build.opacityState.getDict()->set("Type", tavro::NameValue("ExtGState"));
        PDFValue alpha;
        build.opacityState.getDict()->set("CA", *alpha.initReal(build.opacity));
        build.opacityState.getDict()->set("ca", *alpha.initReal(build.opacity));
    }
}

bool HasStates(const tavro::AppearanceBuild &build) {
    return !build.opacityState.isNull() || !build.blendState.isNull();
}

// The ExtGState resources of the opacity and blend states.
PDFValue GraphicsStates(tavro::AppearanceBuild &build) {
    PDFValue stateDict = tavro::DictValue(build.annot->xref);
    PDFValue copy;
    if (!build.opacityState.isNull()) stateDict.getDict()->set("R0", *build.opacityState.copyTo(&copy));
    if (!build.blendState.isNull()) stateDict.getDict()->set("R1", *build.blendState.copyTo(&copy));
    return stateDict;
}

// The form XObject dictionary of the drawing, moved to the origin of its
// box (the build's own, else the rectangle).
PDFValue AppearanceFormDict(tavro::AppearanceBuild &build, double box[4]) {
    PageAnnotation &a = *build.annot;
    XRefTable *xref = a.xref;
    DynString *content = a.content.get();
    PDFValue form = tavro::DictValue(xref);
    PDFDict *formDict = form.getDict();
    formDict->set("Subtype", tavro::NameValue("Form"));
    for (int i = 0; i < 4; ++i) box[i] = build.ownBox ? build.box[i] : a.rect[i];
    if (box[0] != 0 || box[1] != 0) {
        content->insert(0, tavro::FormatDynString("q 1 0 0 1 {0:.4g} {1:.4g} cm\n", -box[0], -box[1]).get());
        content->appendCStr(" Q\n");
        box[2] -= box[0];
        box[3] -= box[1];
        box[0] = box[1] = 0;
    }
    formDict->set("BBox", RealArray(xref, {box[0], box[1], box[2], box[3]}));
    formDict->set("Matrix", RealArray(xref, {1, 0, 0, 1, 0, 0}));
    build.resources.getDict()->set("ProcSet", build.procSets);
    build.procSets.initNull();
    formDict->set("Resources", build.resources);
    build.resources.initNull();
    // Set before the stream is made: an editor's stream keeps its own copy.
    formDict->set("Generator", tavro::NameValue("TAVRO"));
    return form;
}

// The drawing (a transparency group, inner) inside a form that sets the
// states: its dictionary, and its content into outer.
PDFValue StatesFormDict(tavro::AppearanceBuild &build, const PDFValue &inner, const double box[4], DynString *outer) {
    XRefTable *xref = build.annot->xref;
    if (!build.opacityState.isNull()) outer->appendCStr("/R0 gs\n");
    if (!build.blendState.isNull()) outer->appendCStr("/R1 gs\n");
    outer->appendCStr("/MWFOForm Do\n");
    PDFValue outerForm = tavro::DictValue(xref);
    PDFDict *outerDict = outerForm.getDict();
    outerDict->set("Subtype", tavro::NameValue("Form"));
    outerDict->set("Generator", tavro::NameValue("TAVRO"));
    PDFValue outerResources = tavro::DictValue(xref);
    outerResources.getDict()->set("ExtGState", GraphicsStates(build));
    PDFValue xobjects = tavro::DictValue(xref);
    xobjects.getDict()->set("MWFOForm", inner);
    outerResources.getDict()->set("XObject", xobjects);
    PDFValue procSet;
    procSet.initArray(xref);
    procSet.arrayAppend(tavro::NameValue("PDF"));
    outerResources.getDict()->set("ProcSet", procSet);
    outerDict->set("Resources", outerResources);
    outerDict->set("BBox", RealArray(xref, {box[0], box[1], box[2], box[3]}));
    outerDict->set("Matrix", RealArray(xref, {1, 0, 0, 1, 0, 0}));
    return outerForm;
}

// The stream written through the editor, which takes the dictionary over.
PDFValue EditorAppearance(tavro::AppearanceBuild &build, PDFValue &form, const double box[4]) {
    PageAnnotation &a = *build.annot;
    const bool states = HasStates(build);
    if (states) {
        PDFValue group = tavro::DictValue(a.xref);
        group.getDict()->set("S", tavro::NameValue("Transparency"));
        form.getDict()->set("Group", group);
    }
    PDFValue result;
    result.initNull();
    const bool compress = a.content->getLength() > kUncompressedContent;
    if (!a.updateEditor->newStream(form, *a.content, compress, &result)) result.initNull();
    form.initNull();
    a.content.reset();
    if (states && !result.isNull()) {
        PDFValue inner;
        if (a.updateEditor->makeIndirect(result, &inner)) {
            DynString outer;
            PDFValue outerForm = StatesFormDict(build, inner, box, &outer);
            result.clear();
            if (!a.updateEditor->newStream(outerForm, outer, outer.getLength() > kUncompressedContent, &result))
                result.initNull();
        }
    }
    return result;
}

// The stream in memory: it owns a copy of the drawing, so copies of it on
// render threads never read a buffer the next build frees.
PDFValue MemoryAppearance(tavro::AppearanceBuild &build, PDFValue &form) {
    DynString *content = build.annot->content.get();
    char *bytes = static_cast<char *>(std::malloc(static_cast<size_t>(content->getLength()) + 1));
    std::memcpy(bytes, content->getCString(), static_cast<size_t>(content->getLength()));
    form.getDict()->set("Length", tavro::IntValue(content->getLength()));
    PDFValue result;
    result.initStream(new MemStream(bytes, 0, content->getLength(), form, true));
    form.initNull();
    return result;
}

}  // namespace

void PageAnnotation::buildAppearance(PDFDict *dict, const PDFDict *acroForm, int updateGeometry,
                                     AnnotAppearanceEditor *editor, void *, const char *stateName) {
    // Entry checks: failing one changes nothing.
    if (!subtype || (flags & AnnotSuppressed) || !IsGeneratedKind(getSubtypeName()) || !dict) return;
    if (editor) updateEditor = editor;
    // Free text is laid out by the editor's font manager.
    if (Is(*this, "FreeText") && !(updateEditor && updateEditor->GetFontManager())) return;
    if (Is(*this, "Stamp") && !tavro::PrepareStampAppearance(*this, dict)) return;
    if (Is(*this, "Screen")) {
        ScopedValue mk;
        dict->getResolved("MK", &mk);
        if (!mk->isDict()) return;
    }
    if (!FiniteRect(rect)) {
        EmitEngineError(1, -1, "Bad bounding box for annotation");
        return;
    }

    // Common set-up.
    tavro::AppearanceBuild build;
    build.annot = this;
    build.dict = dict;
    build.acroForm = acroForm;
    build.updateGeometry = updateGeometry != 0;
    build.stateName = stateName;
    const double oldRect[4] = {rect[0], rect[1], rect[2], rect[3]};
    content.reset(new DynString());
    build.width = borderWidth() > 0 ? borderWidth() : 1.0;
    build.r = border ? border->red : 0;
    build.g = border ? border->green : 0;
    build.b = border ? border->blue : 0;
    ScopedValue ca;
    dict->getResolved("CA", &ca);
    build.opacity = ca->isNumber() ? ca->getNum() : 1.0;
    build.resources = tavro::DictValue(xref);
    build.procSets.initArray(xref);
    build.procSets.arrayAppend(tavro::NameValue("PDF"));
    build.opacityState.initNull();
    build.blendState.initNull();

    if (build.opacity > 0) DrawKind(build);
    if (!FiniteRect(rect)) {
        std::memcpy(rect, oldRect, sizeof oldRect);
        content->clear();
    }

    // Epilogue. The rectangle is compared with the dictionary's own: a build
    // for display may have moved the annotation's copy already.
    if (std::memcmp(rect, oldRect, sizeof oldRect) != 0 || !SameAsStoredRect(dict, rect))
        dict->set("Rect", RealArray(xref, {rect[0], rect[1], rect[2], rect[3]}));
    ApplyOpacity(build);
    if (!updateEditor && HasStates(build)) {
        build.resources.getDict()->set("ExtGState", GraphicsStates(build));
        if (!build.opacityState.isNull()) content->insertCStr(0, "/R0 gs\n");
        if (!build.blendState.isNull()) content->insertCStr(0, "/R1 gs\n");
    }
    double box[4];
    PDFValue form = AppearanceFormDict(build, box);
    PDFValue result = updateEditor ? EditorAppearance(build, form, box) : MemoryAppearance(build, form);
    form.clear();
    build.opacityState.clear();
    build.blendState.clear();
    // The new appearance replaces the old one under the lock render
    // threads take to parse it.
    tavro::XRefLockHolder hold(xref);
    if (appearanceForm) Function::Release(appearanceForm);
    appearanceForm = nullptr;
    appearance.clear();
    appearance = result;
}

namespace tavro {

bool AppearanceDrawsText(const PDFValue &appearance, XRefTable *xref) {
    // Appearances of fields are small; a longer one is taken as drawing text.
    constexpr int kMaxScannedBytes = 1 << 16;
    ScopedValue stream;
    appearance.resolve(xref, &stream);
    if (!stream->isStream()) return false;
    Stream *s = stream->getStream();
    s->rewind();
    std::string bytes;
    char block[4096];
    for (int n; int(bytes.size()) < kMaxScannedBytes && (n = s->readBlock(block, int(sizeof block))) > 0;)
        bytes.append(block, size_t(n));
    s->close();
    if (int(bytes.size()) >= kMaxScannedBytes) return true;
    return bytes.find("Tj") != std::string::npos || bytes.find("TJ") != std::string::npos;
}

}  // namespace tavro

void PageAnnotation::buildMissingAppearance(const PDFDict *dict) {
    if (!valid || !dict || !subtype) return;
    const bool widget = isSubtype("Widget");
    const PDFValue *acroForm = doc && doc->getCatalog() ? doc->getCatalog()->getAcroForm() : nullptr;
    const PDFDict *form = acroForm && acroForm->isDict() ? acroForm->getDict() : nullptr;
    bool build = appearance.isNull();
    if (widget) {
        // A widget is drawn as it is when it has appearances, whether or not
        // one matches its state; a form that asks for new ones gets them for
        // the text and choice fields whose appearance shows no text (as its
        // writer left them), not for those another editor wrote.
        ScopedValue ap, need, ft;
        dict->getRaw("AP", &ap);
        build = ap->isNull() || ap->isNone();
        if (!build && form && !appearance.isNull()) {
            form->getResolved("NeedAppearances", &need);
            LookupInheritedEntry(dict, nullptr, "FT", &ft);
            build = need->isBool() && need->getBool() && (ft->isName("Tx") || ft->isName("Ch")) &&
                    !tavro::AppearanceDrawsText(appearance, xref);
        }
    }
    if (!build) return;
    // Links draw their border directly; stamps would change their MK in place.
    if (isSubtype("Link") || isSubtype("Stamp") || (!widget && !IsGeneratedKind(getSubtypeName()))) return;
    // The build may write Rect and other entries: a dictionary of its own
    // keeps the document as it is.
    PDFValue copy;
    copy.initDict(xref);
    for (int i = 0; i < dict->getLength(); ++i) {
        PDFValue value;
        dict->getRawAt(i, &value);
        copy.getDict()->set(dict->getKey(i), value);
    }
    // Text is written with the document's fonts, in memory only.
    tavro::DisplayAppearanceEditor display(xref);
    AnnotAppearanceEditor *editor = updateEditor;
    updateEditor = nullptr;
    if (widget)
        buildWidgetAppearance(copy.getDict(), copy.getDict(), form, &display, -1);
    else if (isSubtype("FreeText"))
        buildAppearance(copy.getDict(), form, 0, &display, nullptr, nullptr);
    else {
        // Drawn from its points: the rectangle is no clip of a built one.
        if (isSubtype("Ink")) tavro::WidenRectToInk(this, copy.getDict());
        buildAppearance(copy.getDict(), nullptr, 0, nullptr, nullptr, nullptr);
    }
    updateEditor = editor;
    copy.clear();
}
