#pragma once
// The content-stream operator vocabulary: one constant row per operator,
// sorted by the packed keyword for a binary search without string
// comparisons. Every interpreter on every thread reads it without locks.
#include <cstdint>

class PDFValue;

enum class OpArgType : int32_t {
    Bool = 0,
    Int = 1,
    Num = 2,  // integer or real
    String = 3,
    Name = 4,
    Array = 5,
    Props = 6,  // dictionary or name
    SCN = 7,    // integer, real or name
    None = 8,   // never matches
};

// The interpreter operation that handles a row (the interpreter maps each
// to its member operation).
enum class ContentOpHandler : int32_t {
    MoveSetShowText,
    MoveShowText,
    FillStroke,
    EOFillStroke,
    BeginMarkedContent,
    BeginImage,
    BeginText,
    BeginIgnoreUndef,
    SetStrokeColorSpace,
    MarkPoint,
    XObject,
    EndImage,
    EndMarkedContent,
    EndText,
    EndIgnoreUndef,
    Fill,
    SetStrokeGray,
    ImageData,
    SetLineCap,
    SetStrokeCMYKColor,
    SetMiterLimit,
    Restore,
    SetStrokeRGBColor,
    Stroke,
    SetStrokeColor,
    SetStrokeColorN,
    TextNextLine,
    TextMoveSet,
    ShowSpaceText,
    SetTextLeading,
    SetCharSpacing,
    TextMove,
    SetFont,
    ShowText,
    SetTextMatrix,
    SetTextRender,
    SetTextRise,
    SetWordSpacing,
    SetHorizScaling,
    Clip,
    EOClip,
    CloseFillStroke,
    CloseEOFillStroke,
    CurveTo,
    Concat,
    SetFillColorSpace,
    SetDash,
    SetCharWidth,
    SetCacheDevice,
    EOFill,
    SetFillGray,
    SetExtGState,
    ClosePath,
    SetFlat,
    SetLineJoin,
    SetFillCMYKColor,
    LineTo,
    MoveTo,
    EndPath,
    Save,
    Rectangle,
    SetFillRGBColor,
    SetRenderingIntent,
    CloseStroke,
    SetFillColor,
    SetFillColorN,
    ShFill,
    CurveTo1,
    SetLineWidth,
    CurveTo2,
};

struct ContentOpEntry {
    uint32_t name;     // keyword packed big-endian, unused low bytes zero
    int32_t argCount;  // n: exactly n operands; -n: at most n
    int32_t argTypes[33];
    ContentOpHandler handler;
};

constexpr int kContentOpCount = 73;
extern const ContentOpEntry kContentOpTable[kContentOpCount];

// The first four bytes of a keyword, first byte most significant; bytes
// past its end count as zero.
constexpr uint32_t PackContentOpName(const char *keyword) {
    uint32_t v = 0;
    bool ended = false;
    for (int i = 0; i < 4; ++i) {
        if (!ended && !keyword[i]) ended = true;
        v = (v << 8) | (ended ? 0u : static_cast<unsigned char>(keyword[i]));
    }
    return v;
}

// The row of a packed keyword, or null.
const ContentOpEntry *FindContentOp(uint32_t packedName);

namespace tavro {

// The operand check of one operator against its row. Reports a failure
// (category 1 at the given stream position) and gives false; on success
// *firstArg is the index of the first operand the handler gets (surplus
// leading operands of a fixed-count row are dropped).
bool CheckContentOpArgs(const ContentOpEntry &op, const char *keyword, const PDFValue *args, int numArgs,
                        int64_t position, int *firstArg);

// Whether one operand passes a type code.
bool ContentOpArgMatches(const PDFValue &arg, int32_t type);

}  // namespace tavro
