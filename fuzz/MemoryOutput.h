#pragma once
// A writer's output kept in memory: the targets run the whole write path
// without a file.
#include <memory>

#include "writer/XBuffer.h"
#include "writer/XTavroWriter.h"

namespace tavro::fuzz {

inline void WriteToMemory(XTavroWriter &writer) {
    auto out = std::make_unique<XBuffer>();
    out->InitMemory(0, 0);
    writer.SetOutput(std::move(out));
    writer.Write();
}

}  // namespace tavro::fuzz
