#pragma once
// Recorded content: a content stream is parsed once per document into a
// GfxOpList of GfxOp objects whose operands are already converted (numbers
// to doubles, colours to fixed-point components, resource names to the
// shared resource objects, paths to finished shared paths). Every later
// drawing replays the list, at any zoom and on any device, without touching
// the lexer or the resource dictionaries. Lists are immutable after
// recording and shared between render threads by reference count.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "content/ContentInterpreter.h"
#include "content/GfxColorSpace.h"
#include "content/GfxXObject.h"
#include "core/DynStringPtr.h"
#include "core/PDFValue.h"
#include "core/RefKeyedCache.h"

class ContentInterpreter;
class DynString;
class GfxDrawState;
class GfxExtGState;
class GfxFont;
class GfxImageXObject;
class GfxPathData;
class GfxPattern;
class GfxShading;
class GfxXObject;
class OptContentMembership;
class OutputDev;

// One recorded operator. execute applies exactly what the operator's
// handler applies when it runs at once.
class GfxOp {
public:
    GfxOp() = default;
    virtual ~GfxOp() = default;
    GfxOp(const GfxOp &) = delete;
    GfxOp &operator=(const GfxOp &) = delete;

    virtual void execute(ContentInterpreter *interp, GfxDrawState *state, OutputDev *out);
    // The size accounted for in the operator-list cache.
    virtual int byteSize() const { return 4; }
};

class GfxOpList {
public:
    // Bytes an entry of the operator-list cache costs beyond its total.
    static constexpr int64_t kCacheEntryOverhead = 12;
    // The lists of the pages around the view: a text page records 5-10 KB
    // (its heap is about 1.7 x what it counts), a page of dense vector art a
    // megabyte or two, so this keeps a few hundred text pages or a few
    // heavy ones (an entry larger than the limit still stays alone), about
    // 7 MB of heap. Drawing a page again after its list went costs one
    // parse of its content.
    static constexpr int32_t kCacheByteLimit = 4 * 1024 * 1024;
    // The document's recorded lists, keyed by page or form; null without a
    // table. kCacheByteLimit unless the application sets another; an edit
    // of the object drops its list.
    static RefKeyedCache<GfxOpList> *cacheOf(const XRefTable *xref);

    // A list with one reference for the caller.
    explicit GfxOpList(ObjRef ref);
    GfxOpList(const GfxOpList &) = delete;
    GfxOpList &operator=(const GfxOpList &) = delete;

    // Gives op's accounted size.
    int append(std::unique_ptr<GfxOp> op);
    void addRef();
    // Drops one reference; the last one frees the list and its operators.
    void release();

    ObjRef getCacheKey() const { return ref; }
    int64_t getCacheSize() const { return total; }
    int getTotal() const { return total; }
    int getCount() const { return static_cast<int>(ops.size()); }
    GfxOp *getOp(int i) const { return ops[static_cast<size_t>(i)].get(); }
    int32_t getRefCount() const { return refCount; }

private:
    ~GfxOpList();

    int32_t refCount = 1;
    ObjRef ref;
    std::vector<std::unique_ptr<GfxOp>> ops;
    int total = 0;
};

namespace tavro {

using OpListPtr = RefPtr<GfxOpList>;

// The fixed-point components of colour operands (the rest 0).
void ColorFromOperands(const PDFValue *args, int count, ColorValue *color);

// An operator's two manners in one place: while a list is being recorded
// the operator object is appended, otherwise it is applied at once, so both
// do exactly the same.
template <class Op, class... Args>
void RecordOrApply(ContentInterpreter *interp, Args &&...args) {
    if (interp->isRecording()) {
        interp->record(std::make_unique<Op>(std::forward<Args>(args)...));
    } else {
        Op op(std::forward<Args>(args)...);
        op.execute(interp, interp->getState(), interp->getOutputDev());
    }
}

}  // namespace tavro

// --- graphics state

class GfxOpSave : public GfxOp {
public:
    void execute(ContentInterpreter *interp, GfxDrawState *state, OutputDev *out) override;
};

class GfxOpRestore : public GfxOp {
public:
    void execute(ContentInterpreter *interp, GfxDrawState *state, OutputDev *out) override;
};

class GfxOpConcat : public GfxOp {
public:
    explicit GfxOpConcat(const double *m);
    void execute(ContentInterpreter *interp, GfxDrawState *state, OutputDev *out) override;
    int byteSize() const override { return 56; }

private:
    double m[6];
};

class GfxOpSetDash : public GfxOp {
public:
    // Takes over lengths (from AllocMem, null with count 0).
    GfxOpSetDash(double *lengths, int count, double phase);
    ~GfxOpSetDash() override;
    void execute(ContentInterpreter *interp, GfxDrawState *state, OutputDev *out) override;
    int byteSize() const override { return 8 * count + 24; }

private:
    int count;
    double *lengths;
    double phase;
};

// i, j, J: one integer parameter of the line state.
class GfxOpSetLineInt : public GfxOp {
public:
    enum Which { flatness, lineJoin, lineCap };
    GfxOpSetLineInt(Which whichA, int valueA) : which(whichA), value(valueA) {}
    void execute(ContentInterpreter *interp, GfxDrawState *state, OutputDev *out) override;
    int byteSize() const override { return 8; }

private:
    Which which;
    int value;
};
using GfxOpSetFlat = GfxOpSetLineInt;
using GfxOpSetLineJoin = GfxOpSetLineInt;
using GfxOpSetLineCap = GfxOpSetLineInt;

class GfxOpSetMiterLimit : public GfxOp {
public:
    explicit GfxOpSetMiterLimit(double limitA) : limit(limitA) {}
    void execute(ContentInterpreter *interp, GfxDrawState *state, OutputDev *out) override;
    int byteSize() const override { return 16; }

private:
    double limit;
};

class GfxOpSetLineWidth : public GfxOp {
public:
    explicit GfxOpSetLineWidth(double widthA) : width(widthA) {}
    void execute(ContentInterpreter *interp, GfxDrawState *state, OutputDev *out) override;
    int byteSize() const override { return 16; }

private:
    double width;
};

class GfxOpSetExtGState : public GfxOp {
public:
    // Takes over one reference.
    explicit GfxOpSetExtGState(GfxExtGState *extGStateA) : extGState(extGStateA) {}
    ~GfxOpSetExtGState() override;
    void execute(ContentInterpreter *interp, GfxDrawState *state, OutputDev *out) override;
    int byteSize() const override { return 8; }

private:
    GfxExtGState *extGState;
};

// --- colour

// g G k K rg RG: a device space and its components.
class GfxOpSetDeviceColor : public GfxOp {
public:
    GfxOpSetDeviceColor(bool strokeA, int spaceKindA, const ColorValue &colorA)
        : stroke(strokeA), spaceKind(spaceKindA), color(colorA) {}
    void execute(ContentInterpreter *interp, GfxDrawState *state, OutputDev *out) override;
    int byteSize() const override { return 132; }

private:
    bool stroke;
    int spaceKind;
    ColorValue color;
};
using GfxOpSetFillGray = GfxOpSetDeviceColor;
using GfxOpSetStrokeGray = GfxOpSetDeviceColor;
using GfxOpSetFillCMYKColor = GfxOpSetDeviceColor;
using GfxOpSetStrokeCMYKColor = GfxOpSetDeviceColor;
using GfxOpSetFillRGBColor = GfxOpSetDeviceColor;
using GfxOpSetStrokeRGBColor = GfxOpSetDeviceColor;

// cs CS.
class GfxOpSetColorSpace : public GfxOp {
public:
    // space may be null.
    GfxOpSetColorSpace(bool strokeA, tavro::ColorSpacePtr spaceA) : stroke(strokeA), space(std::move(spaceA)) {}
    void execute(ContentInterpreter *interp, GfxDrawState *state, OutputDev *out) override;
    int byteSize() const override { return 8; }

private:
    bool stroke;
    tavro::ColorSpacePtr space;
};
using GfxOpSetFillColorSpace = GfxOpSetColorSpace;
using GfxOpSetStrokeColorSpace = GfxOpSetColorSpace;

// sc SC.
class GfxOpSetColor : public GfxOp {
public:
    GfxOpSetColor(bool strokeA, const ColorValue &colorA, int countA) : stroke(strokeA), color(colorA), count(countA) {}
    void execute(ContentInterpreter *interp, GfxDrawState *state, OutputDev *out) override;
    int byteSize() const override { return 136; }

private:
    bool stroke;
    ColorValue color;
    int count;
};
using GfxOpSetFillColor = GfxOpSetColor;
using GfxOpSetStrokeColor = GfxOpSetColor;

// scn SCN.
class GfxOpSetColorN : public GfxOp {
public:
    // Takes over one reference on pattern (may be null).
    GfxOpSetColorN(bool strokeA, const ColorValue &colorA, int countA, GfxPattern *patternA)
        : stroke(strokeA), color(colorA), count(countA), pattern(patternA) {}
    ~GfxOpSetColorN() override;
    void execute(ContentInterpreter *interp, GfxDrawState *state, OutputDev *out) override;
    int byteSize() const override { return 140; }

private:
    bool stroke;
    ColorValue color;
    int count;
    GfxPattern *pattern;
};
using GfxOpSetFillColorN = GfxOpSetColorN;
using GfxOpSetStrokeColorN = GfxOpSetColorN;

// --- paths

// S s f F f* B B* b b* n: a finished path and how it is painted.
class GfxOpPaintPath : public GfxOp {
public:
    enum Paint { stroke, fill, fillStroke, clip };
    // Takes over one reference on path.
    GfxOpPaintPath(Paint paint, GfxPathData *path, bool evenOdd, ClipMode clipMode);
    ~GfxOpPaintPath() override;
    void execute(ContentInterpreter *interp, GfxDrawState *state, OutputDev *out) override;
    int byteSize() const override;

private:
    Paint paint;
    GfxPathData *path;
    bool evenOdd;
    ClipMode clipMode;
};
using GfxOpStroke = GfxOpPaintPath;
using GfxOpFill = GfxOpPaintPath;
using GfxOpFillStroke = GfxOpPaintPath;
using GfxOpClip = GfxOpPaintPath;

class GfxOpShFill : public GfxOp {
public:
    // Takes over one reference.
    explicit GfxOpShFill(GfxShading *shadingA) : shading(shadingA) {}
    ~GfxOpShFill() override;
    void execute(ContentInterpreter *interp, GfxDrawState *state, OutputDev *out) override;
    int byteSize() const override { return 8; }

private:
    GfxShading *shading;
};

// --- text

class GfxOpBeginText : public GfxOp {
public:
    void execute(ContentInterpreter *interp, GfxDrawState *state, OutputDev *out) override;
};

class GfxOpEndText : public GfxOp {
public:
    void execute(ContentInterpreter *interp, GfxDrawState *state, OutputDev *out) override;
};

// Tc TL Tr Ts Tw Tz: one number of the text state.
class GfxOpSetTextParam : public GfxOp {
public:
    enum Which { charSpacing, leading, renderMode, rise, wordSpacing, horizScaling };
    GfxOpSetTextParam(Which whichA, double valueA) : which(whichA), value(valueA) {}
    void execute(ContentInterpreter *interp, GfxDrawState *state, OutputDev *out) override;
    int byteSize() const override { return which == renderMode ? 8 : 16; }

private:
    Which which;
    double value;
};
using GfxOpSetCharSpacing = GfxOpSetTextParam;
using GfxOpSetTextLeading = GfxOpSetTextParam;
using GfxOpSetTextRender = GfxOpSetTextParam;
using GfxOpSetTextRise = GfxOpSetTextParam;
using GfxOpSetWordSpacing = GfxOpSetTextParam;
using GfxOpSetHorizScaling = GfxOpSetTextParam;

class GfxOpSetFont : public GfxOp {
public:
    // Takes over one reference on font (may be null).
    GfxOpSetFont(GfxFont *fontA, double sizeA) : font(fontA), size(sizeA) {}
    ~GfxOpSetFont() override;
    void execute(ContentInterpreter *interp, GfxDrawState *state, OutputDev *out) override;
    int byteSize() const override { return 16; }

private:
    GfxFont *font;
    double size;
};

// Td TD T*.
class GfxOpTextMove : public GfxOp {
public:
    enum Kind { move, moveSet, nextLine };
    GfxOpTextMove(Kind kindA, double txA, double tyA) : kind(kindA), tx(txA), ty(tyA) {}
    void execute(ContentInterpreter *interp, GfxDrawState *state, OutputDev *out) override;
    int byteSize() const override { return kind == nextLine ? 4 : 24; }

private:
    Kind kind;
    double tx, ty;
};
using GfxOpTextMoveSet = GfxOpTextMove;
using GfxOpTextNextLine = GfxOpTextMove;

class GfxOpSetTextMatrix : public GfxOp {
public:
    explicit GfxOpSetTextMatrix(const double *m);
    void execute(ContentInterpreter *interp, GfxDrawState *state, OutputDev *out) override;
    int byteSize() const override { return 56; }

private:
    double m[6];
};

// Tj ' ".
class GfxOpShowText : public GfxOp {
public:
    enum Kind { show, moveShow, moveSetShow };
    // Takes over text.
    GfxOpShowText(Kind kindA, DynString *textA, double wordSpacingA = 0, double charSpacingA = 0)
        : kind(kindA), text(textA), wordSpacing(wordSpacingA), charSpacing(charSpacingA) {}
    void execute(ContentInterpreter *interp, GfxDrawState *state, OutputDev *out) override;
    int byteSize() const override;

private:
    Kind kind;
    tavro::DynStringPtr text;
    double wordSpacing, charSpacing;
};
using GfxOpMoveShowText = GfxOpShowText;
using GfxOpMoveSetShowText = GfxOpShowText;

// TJ: numbers and strings in array order, told apart by kinds.
class GfxOpShowSpaceText : public GfxOp {
public:
    // The kinds of the array's elements.
    static constexpr uint8_t kString = 0;
    static constexpr uint8_t kNumber = 1;

    GfxOpShowSpaceText(std::vector<double> numbersA, tavro::DynStringList stringsA, std::vector<uint8_t> kindsA)
        : numbers(std::move(numbersA)), strings(std::move(stringsA)), kinds(std::move(kindsA)) {}
    void execute(ContentInterpreter *interp, GfxDrawState *state, OutputDev *out) override;
    int byteSize() const override;

private:
    std::vector<double> numbers;
    tavro::DynStringList strings;
    std::vector<uint8_t> kinds;  // kNumber: the next number, kString: the next string
};

// --- XObjects, images, Type 3 metrics, marked content

class GfxOpXObject : public GfxOp {
public:
    explicit GfxOpXObject(tavro::RefPtr<GfxXObject> xObjectA) : xObject(std::move(xObjectA)) {}
    ~GfxOpXObject() override;
    void execute(ContentInterpreter *interp, GfxDrawState *state, OutputDev *out) override;
    int byteSize() const override { return 8; }

private:
    tavro::RefPtr<GfxXObject> xObject;
};

class GfxOpBeginImage : public GfxOp {
public:
    // Takes over data (from malloc).
    GfxOpBeginImage(tavro::RefPtr<GfxImageXObject> imageA, char *dataA, int lengthA)
        : image(std::move(imageA)), data(dataA), length(lengthA) {}
    ~GfxOpBeginImage() override;
    void execute(ContentInterpreter *interp, GfxDrawState *state, OutputDev *out) override;
    int byteSize() const override { return length + 68; }

private:
    tavro::RefPtr<GfxImageXObject> image;
    char *data;
    int length;
};

class GfxOpSetCharWidth : public GfxOp {
public:
    GfxOpSetCharWidth(double wxA, double wyA) : wx(wxA), wy(wyA) {}
    void execute(ContentInterpreter *interp, GfxDrawState *state, OutputDev *out) override;
    int byteSize() const override { return 24; }

private:
    double wx, wy;
};

class GfxOpSetCacheDevice : public GfxOp {
public:
    explicit GfxOpSetCacheDevice(const double *values);
    void execute(ContentInterpreter *interp, GfxDrawState *state, OutputDev *out) override;
    int byteSize() const override { return 56; }

private:
    double v[6];
};

class GfxOpBeginMarkedContent : public GfxOp {
public:
    // Takes over one reference on membership (may be null).
    GfxOpBeginMarkedContent(int kindA, OptContentMembership *membershipA, std::vector<uint32_t> textA)
        : kind(kindA), membership(membershipA), text(std::move(textA)) {}
    ~GfxOpBeginMarkedContent() override;
    void execute(ContentInterpreter *interp, GfxDrawState *state, OutputDev *out) override;
    int byteSize() const override { return 4 * static_cast<int>(text.size()) + 20; }

private:
    int kind;
    OptContentMembership *membership;
    std::vector<uint32_t> text;
};

class GfxOpEndMarkedContent : public GfxOp {
public:
    void execute(ContentInterpreter *interp, GfxDrawState *state, OutputDev *out) override;
};
