#include "editormodule/CInputBM.h"

#include "base/Utf16.h"
#include "editormodule/CTavroEditorModuleApp.h"
#include "editormodule/ModuleStringIds.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"

namespace tavro {

bool CInputBM::DoModal() {
    plat::Prompt *prompt = plat::services().prompt;
    if (!prompt) return false;
    plat::DialogFields fields = ModuleDialogCaptions(app_, kInputBMCaptions);
    fields[kInputBMText] = plat::Utf16ToUtf8(text_);
    if (prompt->runDialog(kInputBMDialog, fields) != plat::Answer::Ok) return false;
    text_ = plat::Utf8ToUtf16(fields[kInputBMText]);
    return true;
}

}  // namespace tavro
