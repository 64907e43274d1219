#include "annotations/load/LoadingAnnotManager.h"

#include "annotations/edit/book/EditorAnnotService.h"
#include "annotations/load/AnnotLoader.h"
#include "book/CPDFBook.h"
#include "gdiplus/GpGraphics.h"
#include "talk/TalkClient.h"

namespace tavro {

LoadingAnnotManager::LoadingAnnotManager(CPDFBook &book) { m_book = &book; }

LoadingAnnotManager::~LoadingAnnotManager() { RemoveAnnotation(-1, 0); }

PageAnnotEditor *LoadingAnnotManager::Editor() {
    auto *service = m_book ? dynamic_cast<EditorAnnotService *>(m_book->m_annotEditing.get()) : nullptr;
    return service ? &service->editor() : nullptr;
}

CTalkClient *LoadingAnnotManager::BookTalks() {
    if (auto *talks = m_book ? dynamic_cast<BookTalkService *>(m_book->m_talkClient.get()) : nullptr)
        return &talks->client();
    if (!m_ownTalks) {
        m_ownTalks = CreateTalkClient();
        m_ownTalks->Activate(u"", LocalTalkActivation());
    }
    return m_ownTalks.get();
}

void LoadingAnnotManager::LoadPageAnnots(bool) { LoadPageModels(0); }

int LoadingAnnotManager::LoadPageModels(int page) {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_talkClient = BookTalks();
    return ::LoadPageAnnots(*this, Editor(), page);
}

void LoadingAnnotManager::Reset() {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    CTavroAnnotManager::Reset();
    if (m_ownTalks) m_ownTalks->Activate(u"", LocalTalkActivation());
}

int LoadingAnnotManager::ToggleState(int index) {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    const CTavroAnnotation *m = GetAnnotation(index);
    if (!m || !m->brem) return kNoToggle;
    // Hidden now: hidden at first and not toggled, or shown and toggled.
    return (m->brem->initialHidden != 0) != (m->brem->toggled != 0) ? 1 : 0;
}

void LoadingAnnotManager::MarkChanged() {
    m_changed = 1;
    if (m_book) m_book->m_modified = 1;
}

BookTalkService::BookTalkService() : m_client(CreateTalkClient()) {}

BookTalkService::~BookTalkService() = default;

std::u16string BookTalkService::AuthorName() {
    return m_client->ownTalker ? m_client->ownTalker->GetValue(u"nm") : std::u16string();
}

std::vector<TalkRecord> BookTalkService::LoadTalksText(const std::string &bytes) {
    std::vector<TalkRecord> records;
    if (m_client->LoadTalksText(bytes) <= 0) return records;
    for (size_t i = 0; i < m_client->TopTalkCount(); ++i)
        if (const CTalk *talk = m_client->GetTopTalk(i); talk && talk->appearance)
            records.push_back({talk->talkId, talk->GetAppearanceXml()});
    return records;
}

void BookTalkService::Activate(const std::u16string &name, const std::u16string &activationText) {
    // An activation that declares no talk class (none, or not in the talk
    // client's form) leaves the local one: every document keeps its notes.
    if (!activationText.empty()) m_client->Activate(name.c_str(), activationText.c_str());
    if (m_client->classes.empty()) m_client->Activate(name.c_str(), LocalTalkActivation());
}

void BookTalkService::ClearDirty() { m_client->changed = 0; }

void BookTalkService::Reset() { m_client->Reset(); }

}  // namespace tavro

std::unique_ptr<tavro::AnnotManagerService> MakeLoadingAnnotManager(CPDFBook &book) {
    return std::make_unique<tavro::LoadingAnnotManager>(book);
}

std::unique_ptr<tavro::AnnotManagerService> MakeProgramAnnotManager(CPDFBook &book) {
    auto manager = std::make_unique<tavro::LoadingAnnotManager>(book);
    manager->layerDrawsModels = true;
    return manager;
}

std::unique_ptr<tavro::AnnotManagerService> MakeLayerlessAnnotManager(CPDFBook &book) {
    auto manager = std::make_unique<tavro::LoadingAnnotManager>(book);
    manager->layerDrawsModels = false;
    return manager;
}

std::unique_ptr<tavro::TalkService> MakeBookTalkService(CPDFBook &) {
    return std::make_unique<tavro::BookTalkService>();
}
