#pragma once
// Fuzz targets run with the engine's messages silenced: hostile input
// reports errors by the thousand.
#include <cstdint>

#include "core/EngineError.h"

namespace tavro::fuzz {

inline void QuietEngineErrors() {
    SetEngineErrorCallback([](void *, int, int64_t, const char *) {}, nullptr);
}

}  // namespace tavro::fuzz
