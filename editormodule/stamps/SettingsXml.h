#pragma once
// What the readers of the settings records share: the first child element
// of a name, and decimal attributes clamped to 32 bits.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "xml/XmlDom.h"

namespace tavro::stamps {

inline xmlNodePtr FirstChild(xmlNodePtr parent, const char *name) {
    if (!parent) return nullptr;
    const std::string wanted = name;
    const std::vector<xmlNodePtr> found = plat::ElementChildren(parent, &wanted);
    return found.empty() ? nullptr : found.front();
}

// 0 for no number.
inline int32_t ClampedDecimal(const std::string &text) {
    const long long v = strtoll(text.c_str(), nullptr, 10);
    return int32_t(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
}

}  // namespace tavro::stamps
