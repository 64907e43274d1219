#pragma once
// Type 4 functions: a program in the PostScript calculator subset, compiled
// once into a flat code array and run on a fresh operand stack for every
// evaluation.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "content/Function.h"

class Stream;

// One compiled entry.
struct PsCalcEntry {
    enum Kind : int32_t { Int = 1, Real = 2, Op = 3, Jump = 4 };
    int32_t kind;
    union {
        int32_t intVal;
        double realVal;
    };
};

// Operator codes: 0 to 39 are the operator names in alphabetical order; the
// compiler makes the last three.
enum PsCalcOp : int32_t {
    psOpAbs,
    psOpAdd,
    psOpAnd,
    psOpAtan,
    psOpBitshift,
    psOpCeiling,
    psOpCopy,
    psOpCos,
    psOpCvi,
    psOpCvr,
    psOpDiv,
    psOpDup,
    psOpEq,
    psOpExch,
    psOpExp,
    psOpFalse,
    psOpFloor,
    psOpGe,
    psOpGt,
    psOpIdiv,
    psOpIndex,
    psOpLe,
    psOpLn,
    psOpLog,
    psOpLt,
    psOpMod,
    psOpMul,
    psOpNe,
    psOpNeg,
    psOpNot,
    psOpOr,
    psOpPop,
    psOpRoll,
    psOpRound,
    psOpSin,
    psOpSqrt,
    psOpSub,
    psOpTrue,
    psOpTruncate,
    psOpXor,
    psOpIf,
    psOpIfelse,
    psOpReturn,
};

// The operand stack of one evaluation. It grows downwards: top is the index
// of the top entry, kSize when the stack is empty.
class PsCalcStack {
public:
    static constexpr int kSize = 100;
    enum Kind : int32_t { Bool = 0, Int = 1, Real = 2 };

    void pushBool(bool b);
    void pushInt(int32_t i);
    void pushReal(double d);
    // Empty stack or wrong kind: reported; false, 0 or 0.0, and an entry of
    // the wrong kind stays.
    bool popBool();
    int32_t popInt();
    // An integer or a real, as a real.
    double popNum();
    bool isIntOnTop() const { return top < kSize && entries[top].kind == Int; }
    bool isRealOnTop() const { return top < kSize && entries[top].kind == Real; }
    bool areTopTwoInts() const { return top < kSize - 1 && entries[top].kind == Int && entries[top + 1].kind == Int; }
    bool areTopTwoNumbers() const {
        return top < kSize - 1 && entries[top].kind != Bool && entries[top + 1].kind != Bool;
    }
    void copy(int32_t n);
    void roll(int32_t n, int32_t j);
    void index(int32_t i);
    void pop();
    // True when the top entry exists and is of kind; reports otherwise.
    bool requireType(Kind kind);
    int getCount() const { return kSize - top; }

private:
    struct Entry {
        Kind kind;
        union {
            int32_t intVal;
            double realVal;
        };
    };
    bool checkOverflow(int count = 1);

    Entry entries[kSize];
    int top = kSize;
};

class PostScriptFunction : public Function {
public:
    // Deepest nesting of { } blocks; compiling and running recurse per level.
    static constexpr int kMaxNesting = 100;
    // Largest compiled program (entries).
    static constexpr int32_t kMaxCode = 1 << 20;
    // Longest token kept; the rest of a longer one is read and dropped.
    static constexpr size_t kMaxTokenLength = 255;

    // value is the resolved function object (a stream), dict its dictionary.
    PostScriptFunction(const PDFValue *value, PDFDict *dict);
    PostScriptFunction(const PostScriptFunction &other);
    tavro::FunctionPtr clone() const override { return tavro::MakeRef<PostScriptFunction>(*this); }
    int getType() const override { return 4; }
    void transform(const double *in, double *out) override;
    bool isOk() const override { return ok; }

    // Entries compiled, and entry i of them.
    int32_t getCodeLength() const { return codeLength; }
    const PsCalcEntry &getEntry(int32_t i) const { return code[size_t(i)]; }

private:
    bool compileBlock(Stream *str, int32_t *codeIndex, int nesting = 0);
    // False at the end of the stream.
    bool readToken(Stream *str, std::string *token);
    void runCode(PsCalcStack *stack, int32_t start);
    // Makes room for count more entries at codeIndex; false past the limit.
    bool reserve(int32_t codeIndex, int32_t count);
    void evaluate(const double *in, double *out);

    std::vector<PsCalcEntry> code;  // allocated in steps of 64 entries
    int32_t codeLength = 0;
    double cacheIn[kMaxInputs] = {};
    double cacheOut[kMaxOutputs] = {};
    bool ok = false;
    std::mutex cacheLock;
};
