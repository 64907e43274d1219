// The annotation layer's exchange with files: Export All, Export Selected
// and Import as FDF, XFDF or the annotation list (a talks XML file whose
// talks carry each annotation's model). Exports replace the chosen file
// only with a complete one and say so when they cannot; an import of a
// file is one undo step that removes what it created and brings back the
// annotations of the same name it replaced.
#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/flatten/AnnotTransfer.h"
#include "annotations/layer/CLayerAnnotation.h"
#include "annotations/load/AnnotWriter.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "annotations/model/CTavroAnnotation.h"
#include "base/ReplacedFile.h"
#include "base/Utf16.h"
#include "book/AppUtils.h"
#include "book/BookServices.h"
#include "book/CPDFBook.h"
#include "book/EngineStartup.h"
#include "book/UndoStack.h"
#include "bookscripts/BookAnnotExchange.h"
#include "bookscripts/BookFormData.h"
#include "commands/CommandIds.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "document/FdfFile.h"
#include "forms/XKvFDFWriter.h"
#include "forms/xfdf/XfdfAnnot.h"
#include "forms/xfdf/XfdfData.h"
#include "shell/ShellHelpers.h"
#include "talk/TalkClient.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"
#include "view/ViewConstants.h"
#include "view/creators/CUndoAnnotRemove.h"
#include "view/creators/CreatorServices.h"

namespace {

using namespace tavro;

constexpr int kExportTitle = 283;
constexpr int kListFilter = 284;
constexpr int kImportTitle = 285;
constexpr int kExportFailed = 36106;
constexpr char kExportTitleFallback[] = "주석 내보내기";
constexpr char kImportTitleFallback[] = "주석 가져오기";
constexpr char kListFilterFallback[] = "Tavro Reader Annotation File(*.xml)|*.xml||";
constexpr char kExchangeFilter[] = "Form Data File(*.fdf)|*.fdf|XML Form Data File(*.xfdf)|*.xfdf|";

std::string Text(int id, const char *fallback) {
    const std::u16string text = LoadResourceString(id);
    return text.empty() ? std::string(fallback) : plat::Utf16ToUtf8(text);
}

// The format of a path by its extension, any letter case.
enum class Format { None, Fdf, Xfdf, List };
Format FormatOf(const std::string &path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return Format::None;
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == "fdf" ? Format::Fdf : ext == "xfdf" ? Format::Xfdf : ext == "xml" ? Format::List : Format::None;
}

plat::FileDialogRequest ExchangeDialog(bool save) {
    plat::FileDialogRequest request;
    request.mode = save ? plat::FileDialogRequest::Mode::Save : plat::FileDialogRequest::Mode::OpenMany;
    request.title = save ? Text(kExportTitle, kExportTitleFallback) : Text(kImportTitle, kImportTitleFallback);
    request.filters = FileFiltersFromText(kExchangeFilter + Text(kListFilter, kListFilterFallback));
    request.defaultExtension = "fdf";
    return request;
}

void ReportExportFailure(const std::string &path) {
    if (plat::Prompt *prompt = plat::services().prompt)
        prompt->messageBox(FormatResourceString(kExportFailed, path), "", unsigned(plat::Icon::Error));
}

// The talks file through a file of this instance's own, then into place
// whole: the talk client's save removes a target it could not finish.
bool SaveTalksReplacing(CTalkClient &talks, const std::vector<std::u16string> *ids, const std::string &path) {
    const std::string scratch = GetAppTempFolder() + "/annots-" + plat::Utf16ToUtf8(NewTalkId()) + ".xml";
    const bool saved = talks.SaveTalksFile(ids, plat::Utf8ToUtf16(scratch)) == 1;
    std::ifstream in(scratch, std::ios::binary);
    std::stringstream bytes;
    if (in) bytes << in.rdbuf();
    in.close();
    std::remove(scratch.c_str());
    if (!saved) return false;
    const std::string text = bytes.str();
    plat::ReplacedFile file;
    FILE *out = file.Open(path.c_str());
    return out && std::fwrite(text.data(), 1, text.size(), out) == text.size() && file.Commit();
}

bool Recording(CUndoStack *undo) { return undo && undo->GetState() == CUndoStack::kRecording; }

// Kinds an Export Selected writes: not stamps, attachments or sounds.
bool ExportsWhenSelected(const CTavroAnnotation *m) {
    return m && m->type >= kAnnotHighlight && m->type != kAnnotStamp && m->type != kAnnotFileAttach &&
           m->type != kAnnotSound;
}

}  // namespace

// --- exports

int CLayerAnnotation::ExportToFile(const std::string &path, bool xfdf) {
    if (!HasDocument() || !Manager()) return 0;
    SyncTalks(nullptr);
    return (xfdf ? ExportXfdfAnnots(*m_book, path) : ExportFdfAnnots(*m_book, path)) ? 1 : 0;
}

int CLayerAnnotation::ExportTalksToFile(const std::string &path) {
    CTalkClient *talks = tavro::BookTalkClient(m_book);
    if (!HasDocument() || !Manager() || !talks) return 0;
    SyncTalks(nullptr);
    return SaveTalksReplacing(*talks, nullptr, path) ? 1 : 0;
}

int CLayerAnnotation::ExportSelectedToFile(const std::string &path) {
    CTavroAnnotManager *manager = Manager();
    PageAnnotEditor *editor = tavro::BookAnnotEditor(m_book);
    if (!HasDocument() || !manager || !editor) return 0;
    // (page, index, object number) of the selected annotations, in page order.
    struct Located {
        int page, index;
        int32_t number;
        bool operator<(const Located &o) const { return page != o.page ? page < o.page : index < o.index; }
    };
    std::vector<Located> located;
    for (const auto &e : m_selection.entries()) {
        if (!ExportsWhenSelected(e.model) || e.model->annotNumber <= 0) continue;
        AnnotPageSelection selection(*editor, e.model->page);
        const int index = selection.locked() ? editor->FindAnnotByObjNum(e.model->annotNumber) : -1;
        if (index >= 0) located.push_back({e.model->page, index, e.model->annotNumber});
    }
    if (located.empty()) return 0;
    std::sort(located.begin(), located.end());
    SyncTalks(nullptr);
    switch (FormatOf(path)) {
        case Format::List: {
            CTalkClient *talks = tavro::BookTalkClient(m_book);
            if (!talks) return 0;
            std::vector<std::u16string> names;
            for (const Located &l : located)
                if (const CTavroAnnotation *m = manager->GetAnnotation(manager->FindByObjNum(l.number));
                    m && !m->name.empty())
                    names.push_back(m->name);
            return SaveTalksReplacing(*talks, &names, path) ? 1 : 0;
        }
        case Format::Xfdf: {
            std::unique_ptr<CXfdfData> data = PrepareXfdfData(*m_book);
            if (!data) return 0;
            std::vector<std::pair<int, int32_t>> entries;
            for (const Located &l : located) entries.emplace_back(l.page, l.number);
            data->CollectSelectedAnnotations(*editor, entries);
            return data->Save(plat::Utf8ToUtf16(path), true, false);
        }
        case Format::Fdf: {
            std::unique_ptr<XKvFDFWriter> fdf = CreateFdfWriter(*m_book);
            if (!fdf) return 0;
            std::vector<PageAnnotation *> annots;
            for (const Located &l : located) {
                AnnotPageSelection selection(*editor, l.page);
                if (PageAnnotation *a = selection.locked() ? editor->GetAnnot(l.index) : nullptr) annots.push_back(a);
            }
            return ExportAnnots(*editor, annots, fdf.get(), 1) >= 0 && fdf->WriteToFile(path.c_str()) == 0 ? 1 : 0;
        }
        case Format::None: return 0;
    }
    return 0;
}

void CLayerAnnotation::ExportDialog(bool selectedOnly) {
    plat::Prompt *prompt = plat::services().prompt;
    if (!HasDocument() || !Manager() || !prompt || (selectedOnly && m_selection.empty())) return;
    plat::FileDialogRequest request = ExchangeDialog(true);
    std::string title = plat::Utf16ToUtf8(m_book->m_title);
    if (const size_t dot = title.rfind('.'); dot != std::string::npos && dot > 0) title.resize(dot);
    request.fileName = title;
    const std::optional<plat::FileDialogResult> chosen = prompt->fileDialog(request);
    if (!chosen || chosen->paths.empty()) return;
    const std::string &path = chosen->paths.front();
    const Format format = FormatOf(path);
    if (format == Format::None) return;
    int done = 0;
    if (selectedOnly)
        done = ExportSelectedToFile(path);
    else if (format == Format::List)
        done = ExportTalksToFile(path);
    else
        done = ExportToFile(path, format == Format::Xfdf);
    if (!done) ReportExportFailure(path);
}

// --- imports

// Removes the annotation of that name on the page, with its model and
// talk, as a removal record of the open group.
void CLayerAnnotation::RemoveReplacedAnnot(int page, const std::string &name) {
    CTavroAnnotManager *manager = Manager();
    PageAnnotEditor *editor = tavro::BookAnnotEditor(m_book);
    CTalkClient *talks = tavro::BookTalkClient(m_book);
    if (!manager || !editor || name.empty()) return;
    AnnotPageSelection selection(*editor, page);
    const int index = selection.locked() ? editor->FindAnnotByName(name, true) : -1;
    if (index < 0) return;
    const int32_t number = editor->GetAnnotObjNum(index);
    if (CTavroAnnotation *model = manager->GetAnnotation(manager->FindByObjNum(number))) {
        if (talks && !model->name.empty())
            if (CTalk *talk = talks->FindTalk(model->name)) talks->DeleteTalk(talk);
        model->SetName(std::u16string());
        manager->RemoveAnnotation(manager->IndexOf(model), 0);
    }
    CUndoStack *undo = m_book->m_undoStack.get();
    if (Recording(undo)) undo->Push(std::make_unique<CUndoAnnotRemove>(m_book, page, number, index, false));
    editor->RemoveAnnot(index);
}

int CLayerAnnotation::ImportWithUndo(const std::vector<std::pair<int, std::string>> &records,
                                     const std::function<int()> &create) {
    PageAnnotEditor *editor = tavro::BookAnnotEditor(m_book);
    CTavroAnnotManager *manager = Manager();
    if (!editor || !manager) return 0;
    // Only pages the document has.
    std::set<int> pages;
    for (const auto &[page, name] : records)
        if (page >= 1 && page <= m_book->m_pageCount) pages.insert(page);
    if (pages.empty()) return 0;
    CUndoStack *undo = m_book->m_undoStack.get();
    const bool grouped = undo && undo->BeginGroup(*pages.begin()) > 0;
    for (const auto &[page, name] : records)
        if (pages.count(page)) RemoveReplacedAnnot(page, name);
    std::map<int, int> counts;
    for (const int page : pages) {
        AnnotPageSelection selection(*editor, page);
        counts[page] = selection.locked() ? editor->GetAnnotCount() : 0;
    }
    const int created = create();
    if (created > 0 && Recording(undo)) {
        for (const int page : pages) {
            std::vector<int32_t> numbers;
            {
                AnnotPageSelection selection(*editor, page);
                for (int i = counts[page]; selection.locked() && i < editor->GetAnnotCount(); ++i)
                    numbers.push_back(editor->GetAnnotObjNum(i));
            }
            for (const int32_t number : numbers)
                if (manager->FindByObjNum(number) >= 0) RecordAnnotCreateUndoOf(m_book, page, number);
        }
    }
    if (grouped) undo->EndGroup();
    return created > 0 ? created : 0;
}

int CLayerAnnotation::ImportFdfFile(const std::string &path) {
    PageAnnotEditor *editor = tavro::BookAnnotEditor(m_book);
    if (!IsEditable() || !editor || !Manager()) return 0;
    const std::string temp = GetAppTempFolder();
    FdfFile fdf(MakeDynString(path.c_str()).get(), MakeDynString(temp.c_str()).get());
    const FdfAnnotList *list = fdf.isOk() ? fdf.getAnnots() : nullptr;
    if (!list || list->getCount() == 0) return 0;
    std::vector<std::pair<int, std::string>> records;
    for (int i = 0; i < list->getCount(); ++i) {
        const FdfAnnot *a = list->getAnnot(i);
        if (!a || !a->valid) continue;
        const bool popup = a->subtype && std::string_view(a->subtype->getCString()) == "Popup";
        const bool reply = a->subtype && std::string_view(a->subtype->getCString()) == "Text" && a->inReplyTo;
        const std::string name =
            a->name && !popup && !reply ? std::string(a->name->getCString(), size_t(a->name->getLength())) : "";
        records.emplace_back(a->page, name);
    }
    return ImportWithUndo(records, [&] {
        const int created = ImportAnnots(*editor, &fdf);
        if (created > 0) AnnotationsImported(*m_book);
        return created;
    });
}

int CLayerAnnotation::ImportXfdfFile(const std::string &path) {
    PageAnnotEditor *editor = tavro::BookAnnotEditor(m_book);
    if (!IsEditable() || !editor || !Manager()) return 0;
    CXfdfData data;
    if (data.Load(plat::Utf8ToUtf16(path)) <= 0 || !data.annotations || data.annotations->size() == 0) return 0;
    std::vector<std::pair<int, std::string>> records;
    for (const auto &r : data.annotations->items)
        if (r && r->valid) records.emplace_back(r->page, plat::Utf16ToUtf8(r->name));
    return ImportWithUndo(records, [&] {
        const int created = data.ImportAnnotations(*editor);
        if (created > 0) AnnotationsImported(*m_book);
        return created;
    });
}

int CLayerAnnotation::ImportTalksFile(const std::string &path) {
    CTavroAnnotManager *manager = Manager();
    PageAnnotEditor *editor = tavro::BookAnnotEditor(m_book);
    if (!IsEditable() || !manager || !editor || !m_book->m_talkClient) return 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    std::stringstream bytes;
    bytes << in.rdbuf();
    // The file's talks read apart first: their models name the pages.
    std::unique_ptr<CTalkClient> file = CreateTalkClient();
    if (!file || file->LoadTalksText(bytes.str()) <= 0) return 0;
    struct Incoming {
        std::unique_ptr<CTavroAnnotation> model;
        std::u16string name;
    };
    std::vector<Incoming> incoming;
    std::vector<std::pair<int, std::string>> records;
    for (size_t i = 0; i < file->TopTalkCount(); ++i) {
        const CTalk *talk = file->GetTopTalk(i);
        std::unique_ptr<CTavroAnnotation> model = talk ? manager->ModelFromXml(talk->GetAppearanceXml()) : nullptr;
        if (!model) continue;
        records.emplace_back(model->page, plat::Utf16ToUtf8(talk->talkId));
        incoming.push_back({std::move(model), talk->talkId});
    }
    return ImportWithUndo(records, [&] {
        // The book's talks take the file's; each model then gets its
        // annotation on its page.
        m_book->m_talkClient->LoadTalksText(bytes.str());
        int created = 0;
        for (Incoming &one : incoming) {
            if (one.model->page < 1 || one.model->page > m_book->m_pageCount) continue;
            one.model->SetName(one.name);
            one.model->annotNumber = 0;
            if (CreatePdfAnnot(*manager, editor, one.model.get()) <= 0) continue;
            manager->AddAnnotation(std::move(one.model));
            ++created;
        }
        if (created > 0) m_book->FlushAnnotChanges();
        return created;
    });
}

int CLayerAnnotation::ImportFile(const std::string &path) {
    switch (FormatOf(path)) {
        case Format::Fdf: return ImportFdfFile(path);
        case Format::Xfdf: return ImportXfdfFile(path);
        case Format::List: return ImportTalksFile(path);
        case Format::None: return 0;
    }
    return 0;
}

int CLayerAnnotation::ImportTalksFromFile(const std::string &path) {
    if (!HasDocument() || !Manager() || !tavro::BookTalkClient(m_book)) return 0;
    const int created = ImportTalksFile(path);
    if (created > 0) MarkChanged();
    Post(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsAdded, -1));
    Invalidate();
    return created;
}

bool CLayerAnnotation::ImportFromFile(const std::string &path, bool xfdf) {
    if (!IsEditable()) return false;
    Deselect();
    int count = 0;
    if (Manager()) count = xfdf ? ImportXfdfAnnots(*m_book, path) : ImportFdfAnnots(*m_book, path);
    if (count > 0) {
        m_book->FlushAnnotChanges();
        MarkChanged();
    }
    Post(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsAdded, -1));
    Invalidate();
    return count > 0;
}

void CLayerAnnotation::ImportDialog() {
    plat::Prompt *prompt = plat::services().prompt;
    if (!IsEditable() || !Manager() || !prompt) return;
    Deselect();
    const std::optional<plat::FileDialogResult> chosen = prompt->fileDialog(ExchangeDialog(false));
    int total = 0;
    // Each file is an undo step of its own; a file that cannot be read
    // imports nothing and the others still come.
    if (chosen)
        for (const std::string &path : chosen->paths) total += ImportFile(path);
    if (total > 0) {
        m_book->FlushAnnotChanges();
        MarkChanged();
    }
    Post(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsAdded, -1));
    Invalidate();
}
