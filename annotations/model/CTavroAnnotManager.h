#pragma once
// The per-document owner of the annotation models: one list sorted by page,
// the author and type filters that decide what is shown, and the default
// styles of new annotations, kept per user in "Defaults.xml" (shared by all
// running instances under a lock file beside it).
//
// Locks: the manager's lock guards every change and read of the model list
// and the loaded-pages table (the book's load worker adds models); it is
// taken before the editing service's and the document's locks. The defaults
// lock file is taken with no other lock held.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "annotations/edit/PageAnnotLookup.h"
#include "annotations/model/CTavroAnnotation.h"
#include "book/BookServices.h"

class CTalk;
class CTalkClient;

class CTavroAnnotManager : public tavro::AnnotManagerService {
public:
    CTavroAnnotManager();
    ~CTavroAnnotManager() override;
    CTavroAnnotManager(const CTavroAnnotManager &) = delete;
    CTavroAnnotManager &operator=(const CTavroAnnotManager &) = delete;

    // --- authors and filters
    void SetDefaultAuthor(const std::u16string &name) { m_defaultAuthor = name; }
    int RegisterAuthor(const std::u16string &name);
    std::u16string GetAuthorName(int index) const;
    int ShowAuthor(const std::u16string &name);
    int IsShown(const CTavroAnnotation *model, int page);
    int HasShownAnnots();
    int ApplyFiltersToPage(tavro::PageAnnotLookup *editor, int page);

    // --- the model list
    std::unique_ptr<CTavroAnnotation> CreateModel(int key);
    int AddAnnotation(std::unique_ptr<CTavroAnnotation> model);
    int RemoveAnnotation(int index, int keepSpecial);
    CTavroAnnotation *GetAnnotation(int index);
    int GetCount();
    int IndexOf(const CTavroAnnotation *model);
    int FindByObjNum(int objNum);
    CTavroAnnotation *FindByTalk(const CTalk *talk);
    int SortPageModels(tavro::PageAnnotLookup *editor, int page);

    // --- hit tests and drawing (view client pixels); the service's forms
    // without the book stay visible.
    using tavro::AnnotManagerService::HitTest;
    using tavro::AnnotManagerService::HitTestPopup;
    int HitTest(CPDFBook *book, int page, int x, int y);
    int HitTestPopup(CPDFBook *book, int page, int x, int y);
    void DrawPage(CPDFBook *book, int page, tavro::AnnotDC *dc);

    // --- default styles, keyed by type + 1000 x variant
    static int StyleKey(const CTavroAnnotation &model) { return model.type + 1000 * model.GetVariant(); }
    CTavroAnnotation *GetDefaultStyle(int key);
    int ApplyDefaultStyle(CTavroAnnotation *model);
    int SaveAsDefaultStyle(const CTavroAnnotation *model);
    int ClearDefaults();
    int LoadDefaultStyles();
    int SaveDefaultStyles();
    std::unique_ptr<CTavroAnnotation> ModelFromXml(const std::string &xml);
    // "Defaults.xml" in the user's annotation folder; empty without one.
    static std::string DefaultsPath();

    // --- the book's interface
    void SetAuthor(const std::u16string &name) override { SetDefaultAuthor(name); }
    bool HasModel(const std::u16string &name) override;
    void AddTalkModel(const tavro::TalkRecord &talk) override;
    void LoadPageAnnots(bool asPlayer) override;
    void ClearModified() override { m_changed = 0; }
    // Removes every model and forgets which pages were loaded.
    void Reset() override;

    // Removing an attachment model also removes its embedded file (the
    // book's embedded-file store installs this).
    std::function<void(int annotNumber)> removeAttachment;

    int32_t m_display = 1;
    // Set by loads on the book's worker too.
    std::atomic<int32_t> m_changed{0};
    int32_t m_showAllAuthors = 1;
    int32_t m_showAllTypes = 1;
    std::vector<std::u16string> m_authors;
    std::map<std::u16string, int> m_authorIndex;
    std::set<std::u16string> m_shownAuthors;
    std::set<int> m_shownTypes;
    std::map<int, std::unique_ptr<CTavroAnnotation>> m_defaults;
    std::u16string m_defaultAuthor;
    CPDFBook *m_book = nullptr;
    CTalkClient *m_talkClient = nullptr;
    std::recursive_mutex m_lock;
    std::set<int> m_loadedPages;

private:
    std::vector<std::unique_ptr<CTavroAnnotation>> m_models;
};

// The book's annotation manager service (installed in the book's service
// factory by the program).
std::unique_ptr<tavro::AnnotManagerService> MakeAnnotManagerService(CPDFBook &book);
