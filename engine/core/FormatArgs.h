#pragma once
// Arguments of the engine's positional formatter ("{0:d}", "{1:s}", ...),
// carried as tagged values. A placeholder reads its argument as the kind
// its type names; numbers convert between kinds.
#include <cstdint>
#include <string>

class DynString;

namespace tavro {

struct FmtArg {
    enum Kind { None, Int, UInt, Int64, UInt64, Double, CStr, DStr };
    Kind kind = None;
    union {
        int64_t i;
        uint64_t u;
        double d;
        const char *s;
        const DynString *t;
    };

    FmtArg() : i(0) {}
    FmtArg(bool v) : kind(Int), i(v ? 1 : 0) {}
    FmtArg(char v) : kind(Int), i(v) {}
    FmtArg(signed char v) : kind(Int), i(v) {}
    FmtArg(unsigned char v) : kind(UInt), u(v) {}
    FmtArg(short v) : kind(Int), i(v) {}
    FmtArg(unsigned short v) : kind(UInt), u(v) {}
    FmtArg(int v) : kind(Int), i(v) {}
    FmtArg(unsigned v) : kind(UInt), u(v) {}
    FmtArg(long v) : kind(Int64), i(v) {}
    FmtArg(unsigned long v) : kind(UInt64), u(v) {}
    FmtArg(long long v) : kind(Int64), i(v) {}
    FmtArg(unsigned long long v) : kind(UInt64), u(v) {}
    FmtArg(float v) : kind(Double), d(v) {}
    FmtArg(double v) : kind(Double), d(v) {}
    FmtArg(const char *v) : kind(CStr), s(v) {}
    FmtArg(char *v) : kind(CStr), s(v) {}
    FmtArg(const std::string &v) : kind(CStr), s(v.c_str()) {}
    FmtArg(const DynString *v) : kind(DStr), t(v) {}
    FmtArg(DynString *v) : kind(DStr), t(v) {}

    int64_t asInt64() const;
    uint64_t asUInt64() const;
    double asDouble() const;
};

}  // namespace tavro
