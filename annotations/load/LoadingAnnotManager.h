#pragma once
// The book's annotation manager with its loader: every shown annotation of
// the book's pages gets a model (on the user-interface thread or the book's
// load worker), each with a talk record in the book's talk client; and the
// book's talk service over the talk client.
#include <memory>

#include "annotations/model/CTavroAnnotManager.h"

class CTalkClient;
class PageAnnotEditor;

namespace tavro {

class LoadingAnnotManager : public CTavroAnnotManager {
public:
    explicit LoadingAnnotManager(CPDFBook &book);
    ~LoadingAnnotManager() override;

    void LoadPageAnnots(bool asPlayer) override;
    int LoadPageModels(int page) override;
    void Reset() override;
    // The book's lookups reach the models.
    using CTavroAnnotManager::HitTest;
    using CTavroAnnotManager::HitTestPopup;
    int Count() override { return GetCount(); }
    int HitTest(int page, int x, int y) override { return CTavroAnnotManager::HitTest(m_book, page, x, y); }
    int HitTestPopup(int page, int x, int y) override { return CTavroAnnotManager::HitTestPopup(m_book, page, x, y); }
    CTavroAnnotation *GetModel(int index) override { return GetAnnotation(index); }
    int ToggleState(int index) override;
    void MarkChanged() override;

    // The book's page annotation editor, null without one.
    PageAnnotEditor *Editor();

    // Whether a view layer draws the self-drawn models (notes, attachments,
    // sounds): only then does the page rendering leave them out.
    bool layerDrawsModels = true;

private:
    // The talk client of the book's talk service, else one of our own.
    CTalkClient *BookTalks();

    std::unique_ptr<CTalkClient> m_ownTalks;
};

// The book's talk service over a talk client activated locally.
class BookTalkService : public TalkService {
public:
    BookTalkService();
    ~BookTalkService() override;
    std::u16string AuthorName() override;
    std::vector<TalkRecord> LoadTalksText(const std::string &bytes) override;
    void Activate(const std::u16string &name, const std::u16string &activationText) override;
    void ClearDirty() override;
    void Reset() override;
    CTalkClient &client() { return *m_client; }

private:
    std::unique_ptr<CTalkClient> m_client;
};

}  // namespace tavro

// For the book's service factory. The program's view draws the notes,
// attachments and sounds in its annotation layer; books shown without one
// leave every annotation to the page rendering.
std::unique_ptr<tavro::AnnotManagerService> MakeLoadingAnnotManager(CPDFBook &book);
std::unique_ptr<tavro::AnnotManagerService> MakeProgramAnnotManager(CPDFBook &book);
std::unique_ptr<tavro::AnnotManagerService> MakeLayerlessAnnotManager(CPDFBook &book);
std::unique_ptr<tavro::TalkService> MakeBookTalkService(CPDFBook &book);
