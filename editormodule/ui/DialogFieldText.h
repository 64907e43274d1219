#pragma once
// What a module dialog shows from the fields its host filled in: a caption
// by string id and a field's text by name, empty when absent.
#include <QString>

#include "editormodule/ModuleStringIds.h"
#include "ui/core/Prompt.h"

namespace tavro {

inline QString Field(const plat::DialogFields &fields, const std::string &name) {
    auto it = fields.find(name);
    return it == fields.end() ? QString() : QString::fromStdString(it->second);
}

inline QString Caption(const plat::DialogFields &fields, int id) { return Field(fields, CaptionField(id)); }

}  // namespace tavro
