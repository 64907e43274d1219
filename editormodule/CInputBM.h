#pragma once
// The table-of-contents editor: the outline as text, one entry a line with
// its page at the end. The dialog itself (control 3041, Apply, Redo) runs
// as the named dialog kInputBMDialog on the fields "text" (UTF-8) and the
// captions; on Apply it hands the text back unchanged.
#include <string>

class CPDFBook;

namespace tavro {

class CTavroEditorModuleApp;

constexpr const char *kInputBMDialog = "CInputBM";

class CInputBM {
public:
    CInputBM(const CTavroEditorModuleApp &app, std::u16string sourcePath, CPDFBook *book)
        : app_(app), sourcePath_(std::move(sourcePath)), book_(book) {}

    void SetText(std::u16string text) { text_ = std::move(text); }
    const std::u16string &text() const { return text_; }
    // True when the user applied; the text is then the edited one.
    bool DoModal();

private:
    const CTavroEditorModuleApp &app_;
    std::u16string sourcePath_;
    CPDFBook *book_;
    std::u16string text_;
};

// The dialog's field names.
constexpr const char *kInputBMText = "text";

}  // namespace tavro
