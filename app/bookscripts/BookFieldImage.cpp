#include "bookscripts/BookFieldImage.h"

#include <strings.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "base/Utf16.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/UndoStack.h"
#include "book/UpdateEditingService.h"
#include "bookscripts/BookFormModel.h"
#include "bookscripts/BookImageObjects.h"
#include "forms/CFormModel.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"
#include "writer/XTavroIncrementalWriter.h"

namespace tavro {
namespace {

// Shows image (0: none) on the widget, keeping the image it replaces.
int ShowImage(CPDFBook &book, int field, int widget, int32_t image) {
    CFormModel *model = FormModelOf(book);
    if (!model) return 0;
    model->ForgetFieldImage(field, widget);
    if (model->SetImageFieldImage(field, widget, image, nullptr) <= 0) return 0;
    book.m_modified = 1;
    book.FlushAnnotChanges();
    FlushFormChanges(book);
    if (book.m_bookView) book.m_bookView->Invalidate();
    return 1;
}

// The change of a button's picture: the image before (0 none) and after.
class CUndoFieldImage : public CUndoInfo {
public:
    CUndoFieldImage(int field, int widget, int page, int32_t before, int32_t after)
        : m_field(field), m_widget(widget), m_page(page), m_before(before), m_after(after) {}
    int Undo() override { return m_book ? ShowImage(*m_book, m_field, m_widget, m_before) : 0; }
    int Redo() override { return m_book ? ShowImage(*m_book, m_field, m_widget, m_after) : 0; }
    int GetUndoPage() override { return m_page; }
    int GetRedoPage() override { return m_page; }

private:
    int m_field, m_widget, m_page;
    int32_t m_before, m_after;
};

}  // namespace

int SelectFieldImage(CPDFBook &book, int field, int widget) {
    CFormModel *model = FormModelOf(book);
    plat::Prompt *prompt = plat::services().prompt;
    if (!model || !prompt || widget < 0 || widget >= model->GetWidgetCount(field)) return 0;
    plat::FileDialogRequest request;
    request.mode = plat::FileDialogRequest::Mode::Open;
    request.title = "Image File";
    request.defaultExtension = "jpg";
    request.filters = {
        {"Image Files(*.jpg,*.png,*.tif,*.bmp)", {"*.jpg", "*.jpeg", "*.png", "*.tif", "*.tiff", "*.bmp"}},
        {"All Files(*.*)", {"*.*"}}};
    const std::optional<plat::FileDialogResult> chosen = prompt->fileDialog(request);
    if (!chosen || chosen->paths.empty()) return 0;
    const std::string &path = chosen->paths.front();
    const int32_t image = AddImageFromFile(book, path);
    if (image <= 0) return 0;

    const int page = model->GetWidgetPage(field, widget);
    CUndoStack *undo = book.m_undoStack.get();
    const bool grouped = undo && undo->BeginGroup(page) > 0;
    // The image replaced stays in the document while the step can come back.
    const int32_t before = grouped ? model->ForgetFieldImage(field, widget) : 0;
    const int done = model->SetImageFieldImage(field, widget, image, path.c_str()) > 0;
    if (done) {
        if (grouped) undo->Push(std::make_unique<CUndoFieldImage>(field, widget, page, before, image));
        book.m_modified = 1;
        book.FlushAnnotChanges();
        FlushFormChanges(book);
        if (book.m_bookView) book.m_bookView->Invalidate();
    }
    if (grouped) undo->EndGroup();
    // An image no widget took does not stay in the document.
    if (!done) UpdateEditingOf(book)->writer()->DeleteObjectByNumber(image, -1);
    return done;
}

int RunFormAppMessage(CPDFBook &book, const std::u16string &message, int focusedWidget) {
    std::vector<std::u16string> tokens;
    for (size_t at = 0; at <= message.size();) {
        const size_t end = std::min(message.find(u';', at), message.size());
        if (end > at) tokens.push_back(message.substr(at, end - at));
        at = end + 1;
    }
    if (tokens.empty()) return 0;
    const std::string command = plat::Utf16ToUtf8(tokens.front());
    if (strcasecmp(command.c_str(), "SelectImage") == 0) {
        static constexpr std::u16string_view kFocus = u"focus=";
        std::u16string name;
        for (size_t i = 1; i < tokens.size(); ++i)
            if (tokens[i].compare(0, kFocus.size(), kFocus) == 0) {
                name = tokens[i].substr(kFocus.size());
                break;
            }
        CFormModel *model = FormModelOf(book);
        if (!model) return 0;
        const int field = model->FindFieldByName(name.c_str());
        const int widget = focusedWidget > 0 ? model->FindWidgetIndex(field, focusedWidget) : 0;
        if (field >= 0 && widget >= 0) SelectFieldImage(book, field, widget);
        return 1;
    }
    if (strcasecmp(command.c_str(), "popupwebview") == 0) {
        if (plat::Prompt *prompt = plat::services().prompt)
            prompt->messageBox({plat::Utf16ToUtf8(message), {}, plat::Buttons::Ok, plat::Icon::None, 0});
    }
    return 0;
}

}  // namespace tavro
