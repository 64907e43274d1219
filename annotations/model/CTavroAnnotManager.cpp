#include "annotations/model/CTavroAnnotManager.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "annotations/model/AnnotDrawing.h"
#include "annotations/model/AnnotMarks.h"
#include "annotations/model/AnnotMarkups.h"
#include "annotations/model/AnnotShapes.h"
#include "annotations/model/AnnotXml.h"
#include "base/ReplacedFile.h"
#include "base/Utf16.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "gdiplus/GpGraphics.h"
#include "talk/Talk.h"
#include "talk/TalkClient.h"
#include "xml/XMLDoc.h"

namespace {

constexpr int kVariantFactor = 1000;
// A saver holds the lock through its fsync and takes it again at once, so
// the gaps are short: a waiter that looked only every 200 ms missed them for
// the whole wait under load.
constexpr int kLockPollMs = 5;
constexpr int kBaseDpi = 96;
// Flags that keep a self-drawn model off the view.
constexpr int32_t kNotDrawnMask = kAnnotFlagHidden | kAnnotFlagNoView | kAnnotFlagHiddenInView;
// Talk chains are followed at most this far up.
constexpr int kMaxTalkDepth = 1 << 16;
// A defaults file larger than this is not read.
constexpr std::streamoff kMaxDefaultsBytes = std::streamoff(64) << 20;
// The defaults lock waits at most this long, then the load or save is
// skipped.
constexpr int kDefaultsLockWaitMs = 3000;

// The lock file beside the defaults file, held with flock for as long as
// the holder lives; it gives up after kDefaultsLockWaitMs.
class DefaultsFileLock {
public:
    explicit DefaultsFileLock(const std::string &path) {
        fd = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDefaultsLockWaitMs);
        while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (std::chrono::steady_clock::now() >= deadline) {
                close(fd);
                fd = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(kLockPollMs));
        }
        locked = true;
    }
    ~DefaultsFileLock() {
        if (fd < 0) return;
        if (locked) flock(fd, LOCK_UN);
        close(fd);
    }
    DefaultsFileLock(const DefaultsFileLock &) = delete;
    DefaultsFileLock &operator=(const DefaultsFileLock &) = delete;
    bool held() const { return locked; }

private:
    int fd = -1;
    bool locked = false;
};

void ReportLockTimeout(const char *what) {
    std::fprintf(stderr, "The annotation defaults file is locked by another program; %s skipped.\n", what);
}

bool SameIgnoringCase(const std::u16string &a, const std::u16string &b) {
    if (a.size() != b.size()) return false;
    const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
    for (size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

}  // namespace

CTavroAnnotManager::CTavroAnnotManager() { LoadDefaultStyles(); }

CTavroAnnotManager::~CTavroAnnotManager() {
    RemoveAnnotation(-1, 0);
    ClearDefaults();
}

void CTavroAnnotManager::Reset() {
    RemoveAnnotation(-1, 0);
    m_changed = 0;
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_loadedPages.clear();
}

// --- authors and filters

int CTavroAnnotManager::RegisterAuthor(const std::u16string &name) {
    auto it = m_authorIndex.find(name);
    if (it != m_authorIndex.end()) return it->second;
    m_authors.push_back(name);
    return m_authorIndex[name] = int(m_authors.size()) - 1;
}

std::u16string CTavroAnnotManager::GetAuthorName(int index) const {
    return index >= 0 && size_t(index) < m_authors.size() ? m_authors[size_t(index)] : std::u16string();
}

int CTavroAnnotManager::ShowAuthor(const std::u16string &name) {
    m_shownAuthors.insert(name);
    return int(m_shownAuthors.size());
}

int CTavroAnnotManager::IsShown(const CTavroAnnotation *model, int page) {
    if (!model) return 0;
    if (page >= 0 && page != model->page) return 0;
    std::u16string name = model->author;
    if (m_talkClient && m_talkClient->HasIdentity() && m_talkClient->loginType > 0)
        if (CTalk *talk = m_talkClient->FindTalk(model->name); talk && talk->talker)
            name = talk->talker->GetValue(u"nm");
    const bool authorOk = m_showAllAuthors != 0 || m_shownAuthors.count(name) != 0;
    const bool typeOk = m_showAllTypes != 0 || m_shownTypes.count(model->type) != 0;
    return authorOk && typeOk ? 1 : 0;
}

int CTavroAnnotManager::HasShownAnnots() {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    int n = 0;
    for (const auto &m : m_models) n += IsShown(m.get(), -1);
    return n;
}

int CTavroAnnotManager::ApplyFiltersToPage(tavro::PageAnnotLookup *editor, int page) {
    if (!editor) return 0;
    // The models' lock before the editor's page, in the order loading takes
    // them.
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (editor->SelectPage(page) < 0) return 0;
    int sum = 0;
    for (const auto &m : m_models) {
        if (!m || m->page != page) continue;
        const int index = editor->FindAnnotByObjNum(m->annotNumber);
        if (index >= 0) sum += editor->SetHiddenInView(index, IsShown(m.get(), page) == 0);
    }
    editor->ReleasePage();
    return sum;
}

// --- the model list

std::unique_ptr<CTavroAnnotation> CTavroAnnotManager::CreateModel(int key) {
    const bool variant = key / kVariantFactor != 0;
    switch (key % kVariantFactor) {
        case kAnnotHighlight: return std::make_unique<CTavroHighlightAnnot>(1);
        case kAnnotStickyNote: return std::make_unique<CTavroStickyNoteAnnot>(0, 0);
        case kAnnotLine: return std::make_unique<CTavroLineAnnot>(0, 0, 0, 0, 0);
        case kAnnotPolyline: return std::make_unique<CTavroPolylineAnnot>(nullptr, 0);
        case kAnnotUnderline: return std::make_unique<CTavroUnderlineAnnot>(1);
        case kAnnotRectangle: return std::make_unique<CTavroRectangleAnnot>(0, 0, 0, 0, 0);
        case kAnnotEllipse: return std::make_unique<CTavroEllipseAnnot>(0, 0, 0, 0, 0);
        case kAnnotInk: return std::make_unique<CTavroInkAnnot>(nullptr, 0);
        case kAnnotStrikeOut: return std::make_unique<CTavroStrikeOutAnnot>(1);
        case kAnnotFreeText: return std::make_unique<CTavroFreeTextAnnot>(1.0, variant ? 1 : 0, 0, 0, 0, 0);
        case kAnnotStamp: return std::make_unique<CTavroStampAnnot>(0, 0, 0, 0, 0);
        case kAnnotFileAttach: return std::make_unique<CTavroFileAttachAnnot>(0, 0, 0, 0);
        case kAnnotRedact: return std::make_unique<CTavroRedactAnnot>(0, 0, 0, 0);
        case kAnnotSound: return std::make_unique<CTavroSoundAnnot>(0, 0, 0, 0);
        default: return nullptr;
    }
}

int CTavroAnnotManager::AddAnnotation(std::unique_ptr<CTavroAnnotation> model) {
    if (!model) return -1;
    RegisterAuthor(model->author);
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    const auto at =
        std::upper_bound(m_models.begin(), m_models.end(), model->page,
                         [](int page, const std::unique_ptr<CTavroAnnotation> &m) { return m && page < m->page; });
    const int index = int(at - m_models.begin());
    m_models.insert(at, std::move(model));
    return index;
}

int CTavroAnnotManager::RemoveAnnotation(int index, int keepSpecial) {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    const auto remove = [&](size_t i) {
        std::unique_ptr<CTavroAnnotation> m = std::move(m_models[i]);
        m_models.erase(m_models.begin() + std::ptrdiff_t(i));
        if (m && m->type == kAnnotFileAttach && removeAttachment) removeAttachment(m->annotNumber);
    };
    if (index < 0) {
        for (size_t i = m_models.size(); i-- > 0;) {
            const CTavroAnnotation *m = m_models[i].get();
            if (keepSpecial && m && (m->brem || m->dragDrop || m->type == kAnnotRedact)) continue;
            remove(i);
        }
    } else if (size_t(index) < m_models.size()) {
        remove(size_t(index));
    }
    return 0;
}

CTavroAnnotation *CTavroAnnotManager::GetAnnotation(int index) {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return index >= 0 && size_t(index) < m_models.size() ? m_models[size_t(index)].get() : nullptr;
}

int CTavroAnnotManager::GetCount() {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return int(m_models.size());
}

int CTavroAnnotManager::IndexOf(const CTavroAnnotation *model) {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    for (size_t i = m_models.size(); i-- > 0;)
        if (m_models[i].get() == model) return int(i);
    return -1;
}

int CTavroAnnotManager::FindByObjNum(int objNum) {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    for (size_t i = m_models.size(); i-- > 0;)
        if (m_models[i] && m_models[i]->annotNumber == objNum) return int(i);
    return -1;
}

CTavroAnnotation *CTavroAnnotManager::FindByTalk(const CTalk *talk) {
    if (!talk) return nullptr;
    for (int depth = 0; talk->parent && depth < kMaxTalkDepth; ++depth) talk = talk->parent;
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    for (const auto &m : m_models)
        if (m && SameIgnoringCase(m->name, talk->talkId)) return m.get();
    return nullptr;
}

int CTavroAnnotManager::SortPageModels(tavro::PageAnnotLookup *editor, int page) {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (m_models.empty()) return 0;
    if (!editor || editor->SelectPage(page) < 0) return 0;
    size_t first = 0;
    while (first < m_models.size() && (!m_models[first] || m_models[first]->page < page)) ++first;
    size_t last = first;
    while (last < m_models.size() && m_models[last] && m_models[last]->page == page) ++last;
    std::vector<std::pair<int, std::unique_ptr<CTavroAnnotation>>> run;
    for (size_t i = first; i < last; ++i)
        run.emplace_back(editor->FindAnnotByObjNum(m_models[i]->annotNumber), std::move(m_models[i]));
    editor->ReleasePage();
    std::stable_sort(run.begin(), run.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (size_t i = 0; i < run.size(); ++i) m_models[first + i] = std::move(run[i].second);
    return int(run.size());
}

// --- hit tests and drawing

int CTavroAnnotManager::HitTest(CPDFBook *book, int page, int x, int y) {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    for (size_t i = m_models.size(); i-- > 0;) {
        CTavroAnnotation *m = m_models[i].get();
        if (!m || m->brem || m->dragDrop || !IsShown(m, page)) continue;
        if (m->HitTest(book, x, y) >= 0) return int(i);
    }
    return -1;
}

int CTavroAnnotManager::HitTestPopup(CPDFBook *book, int page, int x, int y) {
    if (!book || !book->m_bookView) return -1;
    const int dpi = book->m_bookView->GetDpi();
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    for (size_t i = m_models.size(); i-- > 0;) {
        CTavroAnnotation *m = m_models[i].get();
        if (!m || !m->popupOpen || !IsShown(m, page)) continue;
        const tavro::BookPoint p = book->PagePointToDevice(m->page, float(m->popupX), float(m->popupY));
        int w = m->popupWidth, h = m->popupHeight;
        if (dpi > kBaseDpi) {
            w = w * dpi / kBaseDpi;
            h = h * dpi / kBaseDpi;
        }
        if (tavro::RectContains({p.x, p.y, p.x + w, p.y + h}, x, y)) return int(i);
    }
    return -1;
}

void CTavroAnnotManager::DrawPage(CPDFBook *book, int page, tavro::AnnotDC *dc) {
    if (!m_display || !book || !dc || !dc->graphics) return;
    plat::ui::Rect clip;
    tavro::ClipBox(dc, &clip);
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    plat::Graphics *g = dc->graphics;
    const plat::GraphicsState state = g->Save();
    g->SetPixelOffsetMode(plat::PixelOffsetModeHalf);
    tavro::TransformPageImageToView(g, book, page);
    for (const auto &m : m_models) {
        if (!m || m->page != page || !IsShown(m.get(), page) || !m->selfDrawn || m->opacity <= 0 ||
            (m->flags & kNotDrawnMask))
            continue;
        if (m->DeviceRect(book).intersects(clip)) m->DrawOnPage(book, g, 0);
    }
    g->Restore(state);
    for (const auto &m : m_models)
        if (m && m->page == page && m->popupOpen && IsShown(m.get(), page)) m->DrawPopupSnapshot(book, dc, nullptr, 0);
}

// --- default styles

CTavroAnnotation *CTavroAnnotManager::GetDefaultStyle(int key) {
    auto it = m_defaults.find(key);
    if (it == m_defaults.end()) it = m_defaults.emplace(key, CreateModel(key)).first;
    return it->second.get();
}

int CTavroAnnotManager::ApplyDefaultStyle(CTavroAnnotation *model) {
    if (!model) return 0;
    auto it = m_defaults.find(StyleKey(*model));
    if (it == m_defaults.end() || !it->second) return 0;
    model->CopyFrom(it->second.get());
    if (!m_defaultAuthor.empty()) model->SetAuthor(m_defaultAuthor);
    return 1;
}

int CTavroAnnotManager::SaveAsDefaultStyle(const CTavroAnnotation *model) {
    if (!model) return 1;
    const int key = StyleKey(*model);
    auto it = m_defaults.find(key);
    if (it != m_defaults.end() && it->second) {
        it->second->CopyFrom(model);
    } else {
        std::unique_ptr<CTavroAnnotation> style(CreateModel(model->type));
        if (style) {
            style->CopyFrom(model);
            m_defaults[key] = std::move(style);
        }
    }
    SaveDefaultStyles();
    return 1;
}

int CTavroAnnotManager::ClearDefaults() {
    m_defaults.clear();
    return 1;
}

std::string CTavroAnnotManager::DefaultsPath() {
    const std::string folder = tavro::AnnotationFolder();
    return folder.empty() ? std::string() : folder + "/Defaults.xml";
}

int CTavroAnnotManager::LoadDefaultStyles() {
    m_defaults.clear();
    const std::string path = DefaultsPath();
    if (path.empty()) return 0;
    std::string bytes;
    {
        DefaultsFileLock lock(path);
        if (!lock.held()) {
            ReportLockTimeout("loading the default styles");
            return 0;
        }
        std::ifstream in(path, std::ios::binary);
        if (!in) return 0;
        in.seekg(0, std::ios::end);
        const std::streamoff size = in.tellg();
        if (size <= 0 || size > kMaxDefaultsBytes) return 0;
        in.seekg(0);
        bytes.resize(size_t(size));
        in.read(bytes.data(), size);
        if (!in) return 0;
    }
    CXMLDoc doc;
    plat::XmlDocumentRef d = doc.LoadEncodedString(bytes);
    if (!d) return 0;
    xmlNodePtr root = tavro::SelectElement(*d, "Annotations");
    for (xmlNodePtr e : tavro::XmlChildren(root, "Annotation")) {
        std::unique_ptr<CTavroAnnotation> m(CreateModel(tavro::XmlGetInt(e, "type")));
        if (!m) continue;
        m->ReadXml(e);
        m_defaults.emplace(StyleKey(*m), std::move(m));  // the first of a key wins
    }
    return 0;
}

int CTavroAnnotManager::SaveDefaultStyles() {
    const std::string path = DefaultsPath();
    if (path.empty()) return 0;
    CXMLDoc doc;
    plat::XmlDocumentRef d = doc.CreateNew(u"UTF-8");
    if (!d) return 0;
    xmlNodePtr root = plat::NewElement(d->raw(), "Annotations", nullptr);
    if (!root) return 0;
    xmlDocSetRootElement(d->raw(), root);
    int count = 0;
    for (const auto &entry : m_defaults) {
        if (!entry.second) continue;
        entry.second->WriteXml(d->raw(), tavro::XmlAppendChild(d->raw(), root, "Annotation"));
        ++count;
    }
    const std::string text = doc.GetXMLUtf8();
    DefaultsFileLock lock(path);
    if (!lock.held()) {
        ReportLockTimeout("saving the default styles");
        return 0;
    }
    // The old file stays until the new one is complete.
    return plat::ReplaceFileAtomically(path, text) ? count : 0;
}

std::unique_ptr<CTavroAnnotation> CTavroAnnotManager::ModelFromXml(const std::string &xml) {
    CXMLDoc doc;
    plat::XmlDocumentRef d = doc.LoadEncodedString(xml);
    if (!d) return nullptr;
    xmlNodePtr e = tavro::SelectElement(*d, "Annotation");
    if (!e) return nullptr;
    int type = tavro::XmlGetInt(e, "type");
    // Version 2 polylines were ink (a number, not the text order "not above
    // 2", which would make every version-1 polyline ink).
    if (type == kAnnotPolyline && tavro::XmlHas(e, "version") && tavro::XmlGetInt(e, "version") == 2) type = kAnnotInk;
    std::unique_ptr<CTavroAnnotation> m = CreateModel(type);
    if (m) m->ReadXml(e);
    return m;
}

// --- the book's interface

bool CTavroAnnotManager::HasModel(const std::u16string &name) {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return std::any_of(m_models.begin(), m_models.end(),
                       [&](const auto &m) { return m && SameIgnoringCase(m->name, name); });
}

void CTavroAnnotManager::AddTalkModel(const tavro::TalkRecord &talk) {
    std::unique_ptr<CTavroAnnotation> m(ModelFromXml(talk.appearanceXml));
    if (!m) return;
    m->SetName(talk.name);
    AddAnnotation(std::move(m));
    m_changed = 1;
}

void CTavroAnnotManager::LoadPageAnnots(bool) {
    // Models are built from page annotations by the loader; until it is
    // installed every page shows its annotations as the renderer draws them.
}

std::unique_ptr<tavro::AnnotManagerService> MakeAnnotManagerService(CPDFBook &book) {
    auto manager = std::make_unique<CTavroAnnotManager>();
    manager->m_book = &book;
    return manager;
}
