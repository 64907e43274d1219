#include "content/PostScriptFunction.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "content/FunctionCache.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/EngineError.h"
#include "core/Stream.h"

namespace {

// Sorted: the compiler finds names by binary search, and the index is the
// operator code.
const char *const kOpNames[] = {
    "abs",   "add", "and",  "atan",  "bitshift", "ceiling", "copy",  "cos",  "cvi",      "cvr",
    "div",   "dup", "eq",   "exch",  "exp",      "false",   "floor", "ge",   "gt",       "idiv",
    "index", "le",  "ln",   "log",   "lt",       "mod",     "mul",   "ne",   "neg",      "not",
    "or",    "pop", "roll", "round", "sin",      "sqrt",    "sub",   "true", "truncate", "xor",
};
constexpr int kOpCount = int(sizeof kOpNames / sizeof kOpNames[0]);
static_assert(kOpCount == psOpIf, "operator table and codes disagree");

constexpr double kDegrees = 180.0 / 3.14159265358979323846;

void ReportStack(const char *text) { EmitEngineError(errSyntaxError, -1, text); }

bool IsSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\0'; }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsAlnum(int c) { return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// An integer result of integer operands; one that does not fit in 32 bits
// becomes a real, as in PostScript.
void PushIntResult(PsCalcStack *stack, int64_t v) {
    if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
        stack->pushInt(int32_t(v));
    else
        stack->pushReal(double(v));
}

// Real to integer, truncating towards zero; out-of-range values saturate
// and NaN gives 0.
int32_t TruncToInt(double x) {
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (x <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return int32_t(x);
}

double Clip(double x, double lo, double hi) {
    if (x < lo) return lo;
    if (x > hi) return hi;
    return x;
}

}  // namespace

// ---------------------------------------------------------------------------
// Operand stack

bool PsCalcStack::checkOverflow(int count) {
    if (top < count) {
        ReportStack("Stack overflow in PostScript function");
        return false;
    }
    return true;
}

void PsCalcStack::pushBool(bool b) {
    if (!checkOverflow()) return;
    --top;
    entries[top].kind = Bool;
    entries[top].intVal = b ? 1 : 0;
}

void PsCalcStack::pushInt(int32_t i) {
    if (!checkOverflow()) return;
    --top;
    entries[top].kind = Int;
    entries[top].intVal = i;
}

void PsCalcStack::pushReal(double d) {
    if (!checkOverflow()) return;
    --top;
    entries[top].kind = Real;
    entries[top].realVal = d;
}

bool PsCalcStack::requireType(Kind kind) {
    if (top >= kSize) {
        ReportStack("Stack underflow in PostScript function");
        return false;
    }
    if (entries[top].kind != kind) {
        ReportStack("Type mismatch in PostScript function");
        return false;
    }
    return true;
}

bool PsCalcStack::popBool() {
    if (!requireType(Bool)) return false;
    return entries[top++].intVal != 0;
}

int32_t PsCalcStack::popInt() {
    if (!requireType(Int)) return 0;
    return entries[top++].intVal;
}

double PsCalcStack::popNum() {
    if (top >= kSize) {
        ReportStack("Stack underflow in PostScript function");
        return 0.0;
    }
    const Entry &e = entries[top];
    if (e.kind == Int) {
        ++top;
        return double(e.intVal);
    }
    if (e.kind == Real) {
        ++top;
        return e.realVal;
    }
    ReportStack("Type mismatch in PostScript function");
    return 0.0;
}

void PsCalcStack::pop() {
    if (top >= kSize) {
        ReportStack("Stack underflow in PostScript function");
        return;
    }
    ++top;
}

void PsCalcStack::copy(int32_t n) {
    if (n > getCount()) {
        ReportStack("Stack underflow in PostScript function");
        return;
    }
    if (top < n) {
        ReportStack("Stack overflow in PostScript function");
        return;
    }
    if (n <= 0) {
        ReportStack("Invalid copy param value");
        return;
    }
    std::memmove(&entries[top - n], &entries[top], size_t(n) * sizeof(Entry));
    top -= n;
}

void PsCalcStack::roll(int32_t n, int32_t j) {
    if (n <= 0) return;
    int64_t shift = int64_t(j) % n;
    if (shift < 0) shift += n;
    if (shift == 0 || n > kSize || n > getCount()) return;
    // Each step moves the top entry down to the n-th place: a rotation of
    // the top n entries towards the top of the stack.
    Entry *window = &entries[top];
    std::rotate(window, window + shift, window + n);
}

void PsCalcStack::index(int32_t i) {
    if (top <= 0) {
        ReportStack("Stack overflow in PostScript function");
        return;
    }
    if (i < 0 || getCount() <= i) {
        ReportStack("Invalid index param value");
        return;
    }
    entries[top - 1] = entries[top + i];
    --top;
}

// ---------------------------------------------------------------------------
// Compilation

PostScriptFunction::PostScriptFunction(const PDFValue *value, PDFDict *dict) {
    if (!readDomainAndRange(dict)) return;
    if (!hasRange) {
        EmitEngineError(errSyntaxError, -1, "Type 4 function is missing range");
        return;
    }
    if (!value->isStream()) {
        EmitEngineError(errSyntaxError, -1, "Type 4 function isn't a stream");
        return;
    }
    Stream *str = value->getStream();
    str->rewind();
    std::string token;
    if (!readToken(str, &token) || token != "{") {
        EmitEngineError(errSyntaxError, -1, "Expected '{{' at start of PostScript function");
        str->close();
        return;
    }
    int32_t codeIndex = 0;
    const bool compiled = compileBlock(str, &codeIndex);
    str->close();
    if (!compiled) return;
    codeLength = codeIndex;

    tavro::PrimeEvaluationCache(m, domain, cacheIn, [this](const double *in, double *out) { evaluate(in, out); });
    ok = true;
}

PostScriptFunction::PostScriptFunction(const PostScriptFunction &other)
    : Function(other), code(other.code), codeLength(other.codeLength), ok(other.ok) {
    std::lock_guard<std::mutex> g(const_cast<PostScriptFunction &>(other).cacheLock);
    std::memcpy(cacheIn, other.cacheIn, sizeof cacheIn);
    std::memcpy(cacheOut, other.cacheOut, sizeof cacheOut);
}

bool PostScriptFunction::readToken(Stream *str, std::string *token) {
    token->clear();
    int c;
    for (;;) {
        c = str->readByte();
        if (c < 0) return false;
        if (c == '%') {
            while ((c = str->readByte()) >= 0 && c != '\r' && c != '\n') {}
            if (c < 0) return false;
        } else if (!IsSpace(c)) {
            break;
        }
    }
    token->push_back(char(c));
    if (c == '{' || c == '}') return true;
    const bool number = IsDigit(c) || c == '.' || c == '-';
    for (;;) {
        const int next = str->peekByte();
        if (next < 0) break;
        if (number ? !(IsDigit(next) || next == '.' || next == '-') : !IsAlnum(next)) break;
        str->readByte();
        if (token->size() < kMaxTokenLength) token->push_back(char(next));
    }
    return true;
}

bool PostScriptFunction::reserve(int32_t codeIndex, int32_t count) {
    while (int64_t(codeIndex) + count > int64_t(code.size())) {
        if (code.size() + 64 > size_t(kMaxCode)) {
            EmitEngineError(errSyntaxError, -1, "PostScript function is too long");
            return false;
        }
        code.resize(code.size() + 64, PsCalcEntry{PsCalcEntry::Jump, {0}});
    }
    return true;
}

bool PostScriptFunction::compileBlock(Stream *str, int32_t *codeIndex, int nesting) {
    if (nesting >= kMaxNesting) {
        EmitEngineError(errSyntaxError, -1, "PostScript function nesting is too deep");
        return false;
    }
    std::string token;
    for (;;) {
        if (!readToken(str, &token)) {
            EmitEngineError(errSyntaxError, -1, "Unexpected end of PostScript function stream");
            return false;
        }
        const char c0 = token[0];
        if (IsDigit(c0) || c0 == '.' || c0 == '-') {
            if (!reserve(*codeIndex, 1)) return false;
            PsCalcEntry &e = code[size_t(*codeIndex)];
            const char *first = token.data();
            const char *last = first + token.size();
            if (token.find('.') != std::string::npos) {
                double d = 0;
                std::from_chars(first, last, d);
                e.kind = PsCalcEntry::Real;
                e.realVal = d;
            } else {
                int64_t i = 0;
                const auto res = std::from_chars(first, last, i);
                if (res.ec == std::errc() && i >= std::numeric_limits<int32_t>::min() &&
                    i <= std::numeric_limits<int32_t>::max()) {
                    e.kind = PsCalcEntry::Int;
                    e.intVal = int32_t(i);
                } else if (res.ec == std::errc::invalid_argument) {
                    e.kind = PsCalcEntry::Int;  // "-" and the like read as 0
                    e.intVal = 0;
                } else {
                    // Too large for 32 bits: a real, as in PostScript.
                    double d = 0;
                    std::from_chars(first, last, d);
                    e.kind = PsCalcEntry::Real;
                    e.realVal = d;
                }
            }
            ++*codeIndex;
        } else if (token == "}") {
            if (!reserve(*codeIndex, 1)) return false;
            code[size_t(*codeIndex)] = PsCalcEntry{PsCalcEntry::Op, {psOpReturn}};
            ++*codeIndex;
            return true;
        } else if (token == "{") {
            const int32_t b = *codeIndex;
            if (!reserve(b, 3)) return false;
            *codeIndex = b + 3;
            if (!compileBlock(str, codeIndex, nesting + 1)) return false;
            int32_t elseStart = -1;
            if (!readToken(str, &token)) {
                EmitEngineError(errSyntaxError, -1, "Unexpected end of PostScript function stream");
                return false;
            }
            if (token == "{") {
                elseStart = *codeIndex;
                if (!compileBlock(str, codeIndex, nesting + 1)) return false;
                if (!readToken(str, &token)) {
                    EmitEngineError(errSyntaxError, -1, "Unexpected end of PostScript function stream");
                    return false;
                }
            }
            if (token != "if" && token != "ifelse") {
                EmitEngineError(errSyntaxError, -1, "Expected if/ifelse operator in PostScript function");
                return false;
            }
            if (token == "if" && elseStart >= 0) {
                EmitEngineError(errSyntaxError, -1, "Got 'if' operator with two blocks in PostScript function");
                return false;
            }
            if (token == "ifelse" && elseStart < 0) {
                EmitEngineError(errSyntaxError, -1, "Got 'ifelse' operator with one block in PostScript function");
                return false;
            }
            code[size_t(b)] = PsCalcEntry{PsCalcEntry::Op, {elseStart >= 0 ? psOpIfelse : psOpIf}};
            if (elseStart >= 0) code[size_t(b) + 1] = PsCalcEntry{PsCalcEntry::Jump, {elseStart}};
            code[size_t(b) + 2] = PsCalcEntry{PsCalcEntry::Jump, {*codeIndex}};
        } else {
            int lo = -1, hi = kOpCount;
            while (hi - lo > 1) {
                const int mid = (lo + hi) / 2;
                const int cmp = std::strcmp(token.c_str(), kOpNames[mid]);
                if (cmp > 0)
                    lo = mid;
                else if (cmp < 0)
                    hi = mid;
                else
                    lo = hi = mid;
            }
            if (lo != hi) {
                EmitEngineError(errSyntaxError, -1, "Unknown operator '{0:t}' in PostScript function",
                                tavro::MakeDynString(token.c_str()).get());
                return false;
            }
            if (!reserve(*codeIndex, 1)) return false;
            code[size_t(*codeIndex)] = PsCalcEntry{PsCalcEntry::Op, {lo}};
            ++*codeIndex;
        }
    }
}

// ---------------------------------------------------------------------------
// Execution

void PostScriptFunction::runCode(PsCalcStack *stack, int32_t start) {
    int32_t ip = start;
    for (;;) {
        if (ip < 0 || ip >= codeLength) {
            EmitEngineError(errSyntaxError, -1, "Internal: bad object in PostScript function code");
            return;
        }
        const PsCalcEntry &e = code[size_t(ip)];
        if (e.kind == PsCalcEntry::Int) {
            stack->pushInt(e.intVal);
            ++ip;
            continue;
        }
        if (e.kind == PsCalcEntry::Real) {
            stack->pushReal(e.realVal);
            ++ip;
            continue;
        }
        if (e.kind != PsCalcEntry::Op) {
            EmitEngineError(errSyntaxError, -1, "Internal: bad object in PostScript function code");
            return;
        }
        switch (e.intVal) {
            case psOpIf:
                if (stack->popBool()) runCode(stack, ip + 3);
                ip = code[size_t(ip) + 2].intVal;
                continue;
            case psOpIfelse:
                if (stack->popBool())
                    runCode(stack, ip + 3);
                else
                    runCode(stack, code[size_t(ip) + 1].intVal);
                ip = code[size_t(ip) + 2].intVal;
                continue;
            case psOpReturn: return;
            case psOpAbs:
            case psOpNeg:
                if (stack->isIntOnTop()) {
                    const int64_t i = stack->popInt();
                    PushIntResult(stack, e.intVal == psOpAbs ? (i < 0 ? -i : i) : -i);
                } else {
                    const double x = stack->popNum();
                    stack->pushReal(e.intVal == psOpAbs ? std::fabs(x) : -x);
                }
                break;
            case psOpAdd:
            case psOpSub:
            case psOpMul:
                if (stack->areTopTwoInts()) {
                    const int64_t b = stack->popInt();
                    const int64_t a = stack->popInt();
                    PushIntResult(stack, e.intVal == psOpAdd ? a + b : e.intVal == psOpSub ? a - b : a * b);
                } else {
                    const double b = stack->popNum();
                    const double a = stack->popNum();
                    stack->pushReal(e.intVal == psOpAdd ? a + b : e.intVal == psOpSub ? a - b : a * b);
                }
                break;
            case psOpDiv: {
                const double b = stack->popNum();
                const double a = stack->popNum();
                stack->pushReal(a / b);
                break;
            }
            case psOpIdiv:
            case psOpMod: {
                const int64_t b = stack->popInt();
                const int64_t a = stack->popInt();
                // A zero divisor gives 0; the one quotient beyond 32 bits wraps.
                int64_t r = 0;
                if (b != 0) r = e.intVal == psOpIdiv ? a / b : a % b;
                stack->pushInt(int32_t(uint32_t(uint64_t(r))));
                break;
            }
            case psOpAnd:
            case psOpOr:
            case psOpXor:
                if (stack->areTopTwoInts()) {
                    const int32_t b = stack->popInt();
                    const int32_t a = stack->popInt();
                    stack->pushInt(e.intVal == psOpAnd ? (a & b) : e.intVal == psOpOr ? (a | b) : (a ^ b));
                } else {
                    const bool b = stack->popBool();
                    const bool a = stack->popBool();
                    stack->pushBool(e.intVal == psOpAnd ? (a && b) : e.intVal == psOpOr ? (a || b) : (a != b));
                }
                break;
            case psOpNot:
                if (stack->isIntOnTop())
                    stack->pushInt(~stack->popInt());
                else
                    stack->pushBool(!stack->popBool());
                break;
            case psOpBitshift: {
                const int32_t shift = stack->popInt();
                const uint32_t v = uint32_t(stack->popInt());
                // Shifts of 32 places or more clear every bit.
                uint32_t r = v;
                if (shift > 0)
                    r = shift < 32 ? v << shift : 0;
                else if (shift < 0)
                    r = shift > -32 ? v >> -shift : 0;
                stack->pushInt(int32_t(r));
                break;
            }
            case psOpEq:
            case psOpNe: {
                bool equal;
                if (stack->areTopTwoInts()) {
                    const int32_t b = stack->popInt();
                    equal = stack->popInt() == b;
                } else if (stack->areTopTwoNumbers()) {
                    const double b = stack->popNum();
                    equal = stack->popNum() == b;
                } else {
                    const bool b = stack->popBool();
                    equal = stack->popBool() == b;
                }
                stack->pushBool(e.intVal == psOpEq ? equal : !equal);
                break;
            }
            case psOpGe:
            case psOpGt:
            case psOpLe:
            case psOpLt: {
                bool r;
                if (stack->areTopTwoInts()) {
                    const int32_t b = stack->popInt();
                    const int32_t a = stack->popInt();
                    r = e.intVal == psOpGe ? a >= b : e.intVal == psOpGt ? a > b : e.intVal == psOpLe ? a <= b : a < b;
                } else {
                    const double b = stack->popNum();
                    const double a = stack->popNum();
                    r = e.intVal == psOpGe ? a >= b : e.intVal == psOpGt ? a > b : e.intVal == psOpLe ? a <= b : a < b;
                }
                stack->pushBool(r);
                break;
            }
            case psOpCeiling:
            case psOpFloor:
            case psOpRound:
            case psOpTruncate:
                if (!stack->isIntOnTop()) {
                    const double x = stack->popNum();
                    double r;
                    switch (e.intVal) {
                        case psOpCeiling: r = std::ceil(x); break;
                        case psOpFloor: r = std::floor(x); break;
                        case psOpRound: r = x >= 0 ? std::floor(x + 0.5) : std::ceil(x - 0.5); break;
                        default: r = x >= 0 ? std::floor(x) : std::ceil(x); break;
                    }
                    stack->pushReal(r);
                }
                break;
            case psOpCvi:
                if (!stack->isIntOnTop()) stack->pushInt(TruncToInt(stack->popNum()));
                break;
            case psOpCvr:
                if (!stack->isRealOnTop()) stack->pushReal(stack->popNum());
                break;
            case psOpSqrt: stack->pushReal(std::sqrt(stack->popNum())); break;
            case psOpLn: stack->pushReal(std::log(stack->popNum())); break;
            case psOpLog: stack->pushReal(std::log10(stack->popNum())); break;
            case psOpExp: {
                const double exponent = stack->popNum();
                const double base = stack->popNum();
                stack->pushReal(std::pow(base, exponent));
                break;
            }
            case psOpSin: stack->pushReal(std::sin(stack->popNum() / kDegrees)); break;
            case psOpCos: stack->pushReal(std::cos(stack->popNum() / kDegrees)); break;
            case psOpAtan: {
                const double den = stack->popNum();
                const double num = stack->popNum();
                double a = std::atan2(num, den) * kDegrees;
                if (a < 0) a += 360;
                stack->pushReal(a);
                break;
            }
            case psOpTrue: stack->pushBool(true); break;
            case psOpFalse: stack->pushBool(false); break;
            case psOpPop: stack->pop(); break;
            case psOpDup: stack->copy(1); break;
            case psOpExch: stack->roll(2, 1); break;
            case psOpCopy: stack->copy(stack->popInt()); break;
            case psOpIndex: stack->index(stack->popInt()); break;
            case psOpRoll: {
                const int32_t j = stack->popInt();
                const int32_t count = stack->popInt();
                stack->roll(count, j);
                break;
            }
            default: EmitEngineError(errSyntaxError, -1, "Internal: bad object in PostScript function code"); return;
        }
        ++ip;
    }
}

// ---------------------------------------------------------------------------
// Evaluation

void PostScriptFunction::transform(const double *in, double *out) {
    {
        std::lock_guard<std::mutex> g(cacheLock);
        int i = 0;
        while (i < m && in[i] == cacheIn[i]) ++i;
        if (i == m) {
            std::memcpy(out, cacheOut, size_t(n) * sizeof(double));
            return;
        }
    }
    evaluate(in, out);
}

void PostScriptFunction::evaluate(const double *in, double *out) {
    PsCalcStack stack;
    for (int i = 0; i < m; ++i) stack.pushReal(in[i]);
    runCode(&stack, 0);
    for (int i = n - 1; i >= 0; --i) out[i] = Clip(stack.popNum(), range[i][0], range[i][1]);
    std::lock_guard<std::mutex> g(cacheLock);
    std::memcpy(cacheIn, in, size_t(m) * sizeof(double));
    std::memcpy(cacheOut, out, size_t(n) * sizeof(double));
}
