#include "editormodule/ModuleStringIds.h"

#include <string>

#include "editormodule/CTavroEditorModuleApp.h"

namespace tavro {

std::string CaptionField(int id) { return "s" + std::to_string(id); }

plat::DialogFields ModuleDialogCaptions(const CTavroEditorModuleApp &app, std::initializer_list<int> ids) {
    plat::DialogFields fields;
    for (int id : ids) fields[CaptionField(id)] = app.strings().text(id);
    return fields;
}

}  // namespace tavro
