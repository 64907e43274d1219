#include "core/FormatArgs.h"

#include <cmath>

namespace tavro {

namespace {

// Double to integer without undefined behaviour: NaN gives 0, out-of-range
// values saturate.
int64_t doubleToInt64(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 9223372036854775807.0) return INT64_MAX;
    if (d <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(d);
}

uint64_t doubleToUInt64(double d) {
    if (std::isnan(d)) return 0;
    if (d < 0) return static_cast<uint64_t>(doubleToInt64(d));
    if (d >= 18446744073709551615.0) return UINT64_MAX;
    return static_cast<uint64_t>(d);
}

}  // namespace

int64_t FmtArg::asInt64() const {
    switch (kind) {
        case Int:
        case Int64: return i;
        case UInt:
        case UInt64: return static_cast<int64_t>(u);
        case Double: return doubleToInt64(d);
        default: return 0;
    }
}

uint64_t FmtArg::asUInt64() const {
    switch (kind) {
        case Int:
        case Int64: return static_cast<uint64_t>(i);
        case UInt:
        case UInt64: return u;
        case Double: return doubleToUInt64(d);
        default: return 0;
    }
}

double FmtArg::asDouble() const {
    switch (kind) {
        case Int:
        case Int64: return static_cast<double>(i);
        case UInt:
        case UInt64: return static_cast<double>(u);
        case Double: return d;
        default: return 0.0;
    }
}

}  // namespace tavro
