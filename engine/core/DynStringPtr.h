#pragma once
// The owner of a heap string the caller keeps: it gives the string back
// with DeleteDynString when it goes. The factories below are those of
// DynString, each handing its new string over in one.
#include <memory>
#include <string_view>
#include <vector>

#include "core/DynString.h"

namespace tavro {

struct DynStringDelete {
    void operator()(DynString *s) const { DeleteDynString(s); }
};
using DynStringPtr = std::unique_ptr<DynString, DynStringDelete>;
// A list of owned strings (option texts, colorant names).
using DynStringList = std::vector<DynStringPtr>;

// Up to the first NUL; empty for null.
inline DynStringPtr MakeDynString(const char *chars) { return DynStringPtr(DynString::fromCStr(chars)); }
// Every byte, NUL included.
inline DynStringPtr MakeDynString(std::string_view bytes) {
    return DynStringPtr(DynString::fromBytes(bytes.data(), static_cast<int>(bytes.size())));
}
inline DynStringPtr CopyDynString(const DynString *other) { return DynStringPtr(DynString::copy(other)); }
template <class... A>
DynStringPtr FormatDynString(const char *format, const A &...args) {
    return DynStringPtr(DynString::format(format, args...));
}

}  // namespace tavro
