#include "bookscripts/BookScriptService.h"

#include "base/Utf16.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/DocEvents.h"
#include "bookscripts/BookFormModel.h"
#include "forms/js/PDFJSApi.h"
#include "forms/js/PDFJSEngine.h"
#include "forms/js/ScriptDocument.h"

namespace tavro {

// A book as the script host sees it.
class BookScriptDocument : public ScriptDocument {
public:
    explicit BookScriptDocument(CPDFBook &book) : book_(book) {}
    CFormModel *GetFormModel() override {
        auto *forms = dynamic_cast<BookFormModel *>(book_.m_formModel.get());
        return forms ? forms->model() : nullptr;
    }
    plat::Window *GetViewWindow() override { return book_.m_bookView ? book_.m_bookView->GetWindow() : nullptr; }
    int GetPageCount() override { return book_.m_pageCount; }
    int GetCurrentPage() override { return book_.m_currentPage; }
    void GoToPage(int page) override { book_.GoToPage(page); }
    // Posted: the engine is inside the evaluation that ran out.
    void ScriptsStopped() override {
        if (book_.m_bookView && book_.m_bookView->IsBound()) book_.m_bookView->PostEvent(DOC_EVENT_SCRIPTS_STOPPED, 0);
    }
    std::u16string TakeStartScript() override { return std::move(startScript_); }
    void setStartScript(const std::string &script) { startScript_ = plat::Utf8ToUtf16(script); }

private:
    CPDFBook &book_;
    std::u16string startScript_;
};

namespace {

bool EngineStarted() { return PDFJS_IsAvailable(); }

}  // namespace

BookScriptService::BookScriptService() = default;

// Books unregister as they close; at exit the engine may already be gone,
// so the service does not call it from here.
BookScriptService::~BookScriptService() = default;

void BookScriptService::RegisterDocument(const std::string &name, CPDFBook *book) {
    if (!book || !EngineStarted()) return;
    // A name registered again points at the new book only.
    if (documents_.count(name)) UnregisterDocument(name);
    auto &doc = documents_[name];
    doc = std::make_unique<BookScriptDocument>(*book);
    PDFJS_RegisterDocument(plat::Utf8ToUtf16(name), doc.get());
}

void BookScriptService::SetStartScript(const std::string &name, const std::string &script) {
    auto it = documents_.find(name);
    if (it == documents_.end()) return;
    // A running engine took the document in already: the script runs now.
    if (PDFJSEngine::Get()->IsStarted()) {
        ScriptEngineService::SetStartScript(name, script);
        return;
    }
    it->second->setStartScript(script);
}

void BookScriptService::UnregisterDocument(const std::string &name) {
    auto it = documents_.find(name);
    if (it == documents_.end()) return;
    // The engine drops the document and its timers before its book goes.
    if (EngineStarted()) PDFJS_UnregisterDocument(plat::Utf8ToUtf16(name));
    documents_.erase(it);
}

bool BookScriptService::SelectDocument(const std::string &name) {
    if (!documents_.count(name) || !EngineStarted()) return false;
    const std::u16string uid = plat::Utf8ToUtf16(name);
    // The engine is locked whatever the selection answers; callers unlock
    // only after a success.
    if (!PDFJS_SelectDocument(uid)) {
        PDFJS_Unlock(uid);
        return false;
    }
    selected_ = name;
    return true;
}

void BookScriptService::RunScript(const std::string &script) { PDFJS_RunScript(plat::Utf8ToUtf16(script)); }

void BookScriptService::RunFieldEvent(const std::string &target, const std::string &source,
                                      const std::string &eventName, const std::string &script) {
    const std::u16string t = plat::Utf8ToUtf16(target), s = plat::Utf8ToUtf16(source), e = plat::Utf8ToUtf16(eventName);
    PDFJS_RunFieldEvent(source.empty() ? nullptr : s.c_str(), target.empty() ? nullptr : t.c_str(),
                        eventName.empty() ? nullptr : e.c_str(), plat::Utf8ToUtf16(script));
}

void BookScriptService::Unlock() { PDFJS_Unlock(plat::Utf8ToUtf16(selected_)); }

BookScriptService &GetBookScriptService() {
    static BookScriptService service;
    return service;
}

void InstallBookScripts() {
    BookServiceFactory factory = GetBookServiceFactory();
    factory.scripts = &GetBookScriptService();
    factory.formModel = MakeBookFormModel;
    SetBookServiceFactory(std::move(factory));
}

}  // namespace tavro
