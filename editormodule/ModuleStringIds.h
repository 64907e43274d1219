#pragma once
// The ids of the module's own strings (editormodule/strings/*.tsv), and the
// captions a dialog takes from them as fields named after their ids.
#include <initializer_list>

#include "ui/core/Prompt.h"

namespace tavro {

class CTavroEditorModuleApp;

enum ModuleString : int {
    kStrEndBeforeStart = 38,
    kStrPageNumberError = 39,
    kStrImportTitle = 41,  // the open dialog of an import
    kStrExportTitle = 42,  // the save dialog of an extraction
    kStrSelectFolder = 5026,
    // The page change dialog (template 4005).
    kStrPageChangeTitle = 4005,
    kStrStartPage = 4006,
    kStrEndPage = 4007,
    kStrSeparateFiles = 3020,
    kStrPageChangeOk = 4001,
    kStrCancel = 2,
    kStrPdfFilter = 4010,
    kStrCannotOpen = 4011,
    kStrReplaceFiles = 4012,
    // The table-of-contents editor (template 3035).
    kStrInputBMTitle = 3035,
    kStrApply = 3040,
    kStrRedo = 3042,
    kStrInputBMHint = 3043,
};

constexpr std::initializer_list<int> kPageChangeCaptions = {kStrPageChangeTitle, kStrStartPage,      kStrEndPage,
                                                            kStrSeparateFiles,   kStrPageChangeOk,   kStrCancel,
                                                            kStrEndBeforeStart,  kStrPageNumberError};
constexpr std::initializer_list<int> kInputBMCaptions = {kStrInputBMTitle, kStrApply, kStrRedo, kStrCancel,
                                                         kStrInputBMHint};

// The captions as fields "s<id>" with the text of the module's language.
plat::DialogFields ModuleDialogCaptions(const CTavroEditorModuleApp &app, std::initializer_list<int> ids);
// A caption field's name.
std::string CaptionField(int id);

}  // namespace tavro
