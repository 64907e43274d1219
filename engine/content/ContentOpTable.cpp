#include "content/ContentOpTable.h"

#include <initializer_list>

#include "core/EngineError.h"
#include "core/PDFValue.h"

namespace {

using T = OpArgType;
using H = ContentOpHandler;

constexpr ContentOpEntry Row(const char *kw, int32_t count, std::initializer_list<T> types, H handler) {
    ContentOpEntry e{PackContentOpName(kw), count, {}, handler};
    int i = 0;
    for (T t : types) e.argTypes[i++] = static_cast<int32_t>(t);
    return e;
}

constexpr ContentOpEntry Repeat(const char *kw, int32_t count, T type, int n, H handler) {
    ContentOpEntry e{PackContentOpName(kw), count, {}, handler};
    for (int i = 0; i < n; ++i) e.argTypes[i] = static_cast<int32_t>(type);
    return e;
}

constexpr ContentOpEntry kTable[] = {
    Row("\"", 3, {T::Num, T::Num, T::String}, H::MoveSetShowText),
    Row("'", 1, {T::String}, H::MoveShowText),
    Row("B", 0, {T::None}, H::FillStroke),
    Row("B*", 0, {T::None}, H::EOFillStroke),
    Row("BDC", 2, {T::Name, T::Props}, H::BeginMarkedContent),
    Row("BI", 0, {T::None}, H::BeginImage),
    Row("BMC", 1, {T::Name}, H::BeginMarkedContent),
    Row("BT", 0, {T::None}, H::BeginText),
    Row("BX", 0, {T::None}, H::BeginIgnoreUndef),
    Row("CS", 1, {T::Name}, H::SetStrokeColorSpace),
    Row("DP", 2, {T::Name, T::Props}, H::MarkPoint),
    Row("Do", 1, {T::Name}, H::XObject),
    Row("EI", 0, {T::None}, H::EndImage),
    Row("EMC", 0, {T::None}, H::EndMarkedContent),
    Row("ET", 0, {T::None}, H::EndText),
    Row("EX", 0, {T::None}, H::EndIgnoreUndef),
    Row("F", 0, {T::None}, H::Fill),
    Row("G", 1, {T::Num}, H::SetStrokeGray),
    Row("ID", 0, {T::None}, H::ImageData),
    Row("J", 1, {T::Int}, H::SetLineCap),
    Repeat("K", 4, T::Num, 4, H::SetStrokeCMYKColor),
    Row("M", 1, {T::Num}, H::SetMiterLimit),
    Row("MP", 1, {T::Name}, H::MarkPoint),
    Row("Q", 0, {T::None}, H::Restore),
    Repeat("RG", 3, T::Num, 3, H::SetStrokeRGBColor),
    Row("S", 0, {T::None}, H::Stroke),
    Repeat("SC", -4, T::Num, 4, H::SetStrokeColor),
    Repeat("SCN", -33, T::SCN, 33, H::SetStrokeColorN),
    Row("T*", 0, {T::None}, H::TextNextLine),
    Row("TD", 2, {T::Num, T::Num}, H::TextMoveSet),
    Row("TJ", 1, {T::Array}, H::ShowSpaceText),
    Row("TL", 1, {T::Num}, H::SetTextLeading),
    Row("Tc", 1, {T::Num}, H::SetCharSpacing),
    Row("Td", 2, {T::Num, T::Num}, H::TextMove),
    Row("Tf", 2, {T::Name, T::Num}, H::SetFont),
    Row("Tj", 1, {T::String}, H::ShowText),
    Repeat("Tm", 6, T::Num, 6, H::SetTextMatrix),
    Row("Tr", 1, {T::Int}, H::SetTextRender),
    Row("Ts", 1, {T::Num}, H::SetTextRise),
    Row("Tw", 1, {T::Num}, H::SetWordSpacing),
    Row("Tz", 1, {T::Num}, H::SetHorizScaling),
    Row("W", 0, {T::None}, H::Clip),
    Row("W*", 0, {T::None}, H::EOClip),
    Row("b", 0, {T::None}, H::CloseFillStroke),
    Row("b*", 0, {T::None}, H::CloseEOFillStroke),
    Repeat("c", 6, T::Num, 6, H::CurveTo),
    Repeat("cm", 6, T::Num, 6, H::Concat),
    Row("cs", 1, {T::Name}, H::SetFillColorSpace),
    Row("d", 2, {T::Array, T::Num}, H::SetDash),
    Row("d0", 2, {T::Num, T::Num}, H::SetCharWidth),
    Repeat("d1", 6, T::Num, 6, H::SetCacheDevice),
    Row("f", 0, {T::None}, H::Fill),
    Row("f*", 0, {T::None}, H::EOFill),
    Row("g", 1, {T::Num}, H::SetFillGray),
    Row("gs", 1, {T::Name}, H::SetExtGState),
    Row("h", 0, {T::None}, H::ClosePath),
    Row("i", 1, {T::Num}, H::SetFlat),
    Row("j", 1, {T::Int}, H::SetLineJoin),
    Repeat("k", 4, T::Num, 4, H::SetFillCMYKColor),
    Row("l", 2, {T::Num, T::Num}, H::LineTo),
    Row("m", 2, {T::Num, T::Num}, H::MoveTo),
    Row("n", 0, {T::None}, H::EndPath),
    Row("q", 0, {T::None}, H::Save),
    Repeat("re", 4, T::Num, 4, H::Rectangle),
    Repeat("rg", 3, T::Num, 3, H::SetFillRGBColor),
    Row("ri", 1, {T::Name}, H::SetRenderingIntent),
    Row("s", 0, {T::None}, H::CloseStroke),
    Repeat("sc", -4, T::Num, 4, H::SetFillColor),
    Repeat("scn", -33, T::SCN, 33, H::SetFillColorN),
    Row("sh", 1, {T::Name}, H::ShFill),
    Repeat("v", 4, T::Num, 4, H::CurveTo1),
    Row("w", 1, {T::Num}, H::SetLineWidth),
    Repeat("y", 4, T::Num, 4, H::CurveTo2),
};

static_assert(sizeof kTable / sizeof kTable[0] == kContentOpCount);

constexpr bool Ascending() {
    for (int i = 1; i < kContentOpCount; ++i)
        if (kTable[i - 1].name >= kTable[i].name) return false;
    return true;
}
static_assert(Ascending(), "operator rows must be in ascending packed order");

}  // namespace

const ContentOpEntry kContentOpTable[kContentOpCount] = {
#define ROW(i) kTable[i]
    ROW(0),  ROW(1),  ROW(2),  ROW(3),  ROW(4),  ROW(5),  ROW(6),  ROW(7),  ROW(8),  ROW(9),  ROW(10), ROW(11), ROW(12),
    ROW(13), ROW(14), ROW(15), ROW(16), ROW(17), ROW(18), ROW(19), ROW(20), ROW(21), ROW(22), ROW(23), ROW(24), ROW(25),
    ROW(26), ROW(27), ROW(28), ROW(29), ROW(30), ROW(31), ROW(32), ROW(33), ROW(34), ROW(35), ROW(36), ROW(37), ROW(38),
    ROW(39), ROW(40), ROW(41), ROW(42), ROW(43), ROW(44), ROW(45), ROW(46), ROW(47), ROW(48), ROW(49), ROW(50), ROW(51),
    ROW(52), ROW(53), ROW(54), ROW(55), ROW(56), ROW(57), ROW(58), ROW(59), ROW(60), ROW(61), ROW(62), ROW(63), ROW(64),
    ROW(65), ROW(66), ROW(67), ROW(68), ROW(69), ROW(70), ROW(71), ROW(72),
#undef ROW
};

const ContentOpEntry *FindContentOp(uint32_t packedName) {
    int lo = -1, hi = kContentOpCount;
    while (hi - lo > 1) {
        int mid = (lo + hi) / 2;
        if (kContentOpTable[mid].name >= packedName)
            hi = mid;
        else
            lo = mid;
    }
    if (hi < kContentOpCount && kContentOpTable[hi].name == packedName) return &kContentOpTable[hi];
    return nullptr;
}

namespace tavro {

bool ContentOpArgMatches(const PDFValue &arg, int32_t type) {
    switch (static_cast<OpArgType>(type)) {
        case OpArgType::Bool: return arg.isBool();
        case OpArgType::Int: return arg.isInt();
        case OpArgType::Num: return arg.isNumber();
        case OpArgType::String: return arg.isString();
        case OpArgType::Name: return arg.isName();
        case OpArgType::Array: return arg.isArray();
        case OpArgType::Props: return arg.isDict() || arg.isName();
        case OpArgType::SCN: return arg.isNumber() || arg.isName();
        case OpArgType::None: return false;
    }
    return false;
}

bool CheckContentOpArgs(const ContentOpEntry &op, const char *keyword, const PDFValue *args, int numArgs,
                        int64_t position, int *firstArg) {
    *firstArg = 0;
    if (op.argCount == 0) return true;
    int checked = numArgs;
    if (op.argCount > 0) {
        if (numArgs < op.argCount) {
            EmitEngineError(errSyntaxError, position, "Too few ({0:d}) args to '{1:s}' operator", numArgs, keyword);
            return false;
        }
        *firstArg = numArgs - op.argCount;
        checked = op.argCount;
    } else if (numArgs > -op.argCount) {
        EmitEngineError(errSyntaxError, position, "Too many ({0:d}) args to '{1:s}' operator", numArgs, keyword);
        return false;
    }
    for (int i = 0; i < checked; ++i) {
        const PDFValue &arg = args[*firstArg + i];
        if (!ContentOpArgMatches(arg, op.argTypes[i])) {
            EmitEngineError(errSyntaxError, position, "Arg #{0:d} to '{1:s}' operator is wrong type ({2:s})", i,
                            keyword, arg.getTypeName());
            return false;
        }
    }
    return true;
}

}  // namespace tavro
