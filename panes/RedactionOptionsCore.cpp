#include "panes/RedactionOptionsCore.h"

#include <chrono>
#include <map>
#include <unordered_set>

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "annotations/model/CTavroAnnotation.h"
#include "base/Utf16.h"
#include "book/CPDFBook.h"
#include "book/DocEvents.h"
#include "book/UndoStack.h"
#include "bookscripts/BookAnnotExchange.h"
#include "bookscripts/BookCleaning.h"
#include "bookscripts/BookPageEdits.h"
#include "core/DynString.h"
#include "core/StrHash.h"
#include "panes/AnnotLabels.h"
#include "panes/PaneBook.h"
#include "panes/SearchRows.h"
#include "shell/ShellStrings.h"
#include "talk/TalkClient.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"
#include "view/creators/CreatorServices.h"

namespace tavro {
namespace {

constexpr int kFirstTickMs = 10;
constexpr int kPagesPerTick = 10;
// Kind 0x20 (removed) on all pages.
constexpr intptr_t kAnnotsRemovedAll = 0x20FFFF;

constexpr int kTextApplyCaption = 288;   // "Apply Redaction"
constexpr int kTextApplyQuestion = 298;  // "Redaction process cannot be restored ..."
constexpr int kTextCategories[kOptCatCount] = {4710, 4719, 4723};
constexpr int kTextPage = 4728;         // "Page %d"
constexpr int kTextFailedPages = 4736;  // "... could not be applied: %s"

struct RowText {
    OptionCategory category;
    int text;    // with %d, or the "Yes" text
    int textNo;  // the "No" text of a yes/no row, else 0
};
constexpr RowText kRowTexts[kOptRowCount] = {
    {kOptCatDocument, 4711, 4712},  {kOptCatDocument, 4713, 0},     {kOptCatDocument, 4714, 4715},
    {kOptCatDocument, 4716, 0},     {kOptCatDocument, 4717, 0},     {kOptCatDocument, 4718, 0},
    {kOptCatPageContents, 4720, 0}, {kOptCatPageContents, 4721, 0}, {kOptCatPageContents, 4722, 0},
    {kOptCatAnnotations, 4724, 0},  {kOptCatAnnotations, 4725, 0},  {kOptCatAnnotations, 4726, 0},
    {kOptCatAnnotations, 4727, 0},
};
// The state a row takes once its scan found something.
constexpr int kFoundState[kOptRowCount] = {kOptKeep,   kOptKeep,   kOptKeep,   kOptRemove, kOptRemove,
                                           kOptRemove, kOptRemove, kOptRemove, kOptGreyed, kOptRemove,
                                           kOptRemove, kOptKeep,   kOptKeep};

std::u16string RowTextOf(int row, int count) {
    const RowText &t = kRowTexts[row];
    if (t.textNo) return plat::Utf8ToUtf16(ShellString(count > 0 ? t.text : t.textNo));
    return CountedText(t.text, count);
}

}  // namespace

RedactionOptionsCore::RedactionOptionsCore(RedactionOptionsHost *host, CPDFBook *book) : host_(host), book_(book) {
    for (int r = 0; r < kOptRowCount; ++r) rows_[size_t(r)].category = kRowTexts[r].category;
    status_ = CountedText(4729, 0);  // "Total 0 Pages"
}

RedactionOptionsCore::~RedactionOptionsCore() { KillTimer(); }

std::u16string RedactionOptionsCore::CategoryText(OptionCategory category) {
    return plat::Utf8ToUtf16(ShellString(kTextCategories[category]));
}

void RedactionOptionsCore::KillTimer() {
    if (plat::Timers *timers = plat::services().timers; timer_ && timers) timers->stop(timer_);
    timer_ = 0;
}

void RedactionOptionsCore::StartTimer(int delayMs) {
    KillTimer();
    if (plat::Timers *timers = plat::services().timers)
        timer_ = timers->startOnce(std::chrono::milliseconds(delayMs), [this] { OnTimer(); });
}

void RedactionOptionsCore::SetStatus(const std::u16string &text) {
    status_ = text;
    host_->setStatus(status_);
}

void RedactionOptionsCore::ResetScan() {
    KillTimer();
    running_ = false;
    scan_.Reset();
    page_ = 0;
    pageMetadata_ = 0;
    for (int r = 0; r < kOptRowCount; ++r) {
        OptionRowView &row = rows_[size_t(r)];
        row.pages.clear();
        row.count = 0;
        row.state = kOptGreyed;
        row.text = RowTextOf(r, 0);
    }
    built_ = false;
}

void RedactionOptionsCore::SetRow(int r, int count, int state) {
    OptionRowView &row = rows_[size_t(r)];
    row.count = count;
    row.state = state;
    row.text = RowTextOf(r, count);
}

void RedactionOptionsCore::FindHiddenData() {
    ResetScan();
    host_->treeReset();
    if (!book_ || !book_->IsOpen()) return;
    host_->showScanning(true);
    const DocumentFindings doc = ScanDocument(*book_);
    SetRow(kOptMetadata, doc.metadata, doc.metadata ? kOptKeep : kOptGreyed);
    SetRow(kOptDocInfo, doc.info, doc.info ? kOptKeep : kOptGreyed);
    SetRow(kOptEmbeddedFiles, doc.attachments, doc.attachments > 0 ? kOptRemove : kOptGreyed);
    SetRow(kOptFormFields, doc.fields, doc.fields > 0 ? kOptRemove : kOptGreyed);
    built_ = true;
    host_->treeReset();
    running_ = true;
    StartTimer(kFirstTickMs);
}

void RedactionOptionsCore::AddPage(int r, int page) {
    OptionRowView &row = rows_[size_t(r)];
    const size_t first = row.pages.size();
    row.pages.push_back(page);
    SetRow(r, int(row.pages.size()), kFoundState[r]);
    host_->rowChanged(r, first);
}

void RedactionOptionsCore::OnTimer() {
    KillTimer();
    if (!book_ || !running_) return;
    const int pages = book_->m_pageCount;
    for (int i = 0; i < kPagesPerTick && page_ < pages; ++i) {
        ++page_;
        const int streamsBefore = scan_.resourceMetadataCount();
        const PageFindings f = scan_.ScanPage(*book_, page_);
        if (f.metadata) ++pageMetadata_;
        // Resource Metadata counts pages with their own Metadata plus the
        // streams below resources; it lists no pages.
        if (f.metadata || scan_.resourceMetadataCount() > streamsBefore) {
            const int count = pageMetadata_ + scan_.resourceMetadataCount();
            SetRow(kOptResourceMetadata, count, kFoundState[kOptResourceMetadata]);
            host_->rowChanged(kOptResourceMetadata, rows_[kOptResourceMetadata].pages.size());
        }
        if (f.thumb) AddPage(kOptThumbnails, page_);
        if (f.invisible) AddPage(kOptInvisible, page_);
        if (f.hiddenLayers) AddPage(kOptHiddenLayers, page_);
        if (f.images) AddPage(kOptImages, page_);
        if (f.fileAttachments) AddPage(kOptFileAttachments, page_);
        if (f.widgets) AddPage(kOptWidgets, page_);
        if (f.markup) AddPage(kOptMarkup, page_);
        if (f.linksOrMedia) AddPage(kOptLinksOrMedia, page_);
    }
    if (page_ < pages) {
        StartTimer(0);
        SetStatus(plat::Utf8ToUtf16(std::to_string(page_) + "/" + std::to_string(pages) + " "));
        return;
    }
    SetStatus(CountedText(kTextCompleted, pages));
    running_ = false;
    host_->showScanning(false);
    host_->focusApply();
}

void RedactionOptionsCore::StopFind() {
    KillTimer();
    // The stopped status counts the pages scanned so far.
    SetStatus(built_ ? CountedText(kTextStopped, page_) : CountedText(kTextStoppedNone, 0));
    running_ = false;
    host_->showScanning(false);
}

void RedactionOptionsCore::Toggle(int r) {
    if (r < 0 || r >= kOptRowCount) return;
    OptionRowView &row = rows_[size_t(r)];
    if (row.state >= kOptGreyed) return;
    row.state = row.state == kOptRemove ? kOptKeep : kOptRemove;
    host_->rowChanged(r, row.pages.size());
}

void RedactionOptionsCore::ShowPage(int page) {
    if (book_ && page >= 1 && page <= book_->m_pageCount) book_->SetCurrentPage(page, true);
}

int RedactionOptionsCore::RedactMarkedPages() {
    PageAnnotEditor *editor = BookAnnotEditor(book_);
    if (!editor) return 0;
    // The marks' talk entries, by page: they hold the matched text, so
    // they go with the marks that were applied.
    std::map<int, std::vector<std::u16string>> talkNames;
    if (CTavroAnnotManager *manager = BookAnnotManager(book_)) {
        std::lock_guard<std::recursive_mutex> hold(manager->m_lock);
        for (int i = 0; i < manager->GetCount(); ++i)
            if (CTavroAnnotation *m = manager->GetAnnotation(i); m && m->type == kAnnotRedact && !m->name.empty())
                talkNames[m->page].push_back(m->name);
    }
    StrHash redact(true, 3);
    redact.add(DynString::fromCStr("Redact"), reinterpret_cast<void *>(intptr_t(1)));
    std::vector<int> pages;
    for (int page = editor->FindPageWithSubtypes(1, &redact); page > 0 && page <= book_->m_pageCount;
         page = editor->FindPageWithSubtypes(page + 1, &redact))
        pages.push_back(page);
    std::vector<int> applied;
    ApplyRedactionsOfPages(*book_, pages, &applied, &failed_);
    if (CTalkClient *talks = BookTalkClient(book_))
        for (int page : applied)
            for (const std::u16string &name : talkNames[page])
                if (CTalk *entry = talks->FindTalk(name)) talks->DeleteTalk(entry);
    return int(applied.size());
}

bool RedactionOptionsCore::Apply() {
    if (!book_ || !book_->IsOpen()) return false;
    plat::Prompt *prompt = plat::services().prompt;
    plat::MessageBoxRequest ask;
    ask.caption = ShellString(kTextApplyCaption, "Apply Redaction");
    ask.text = ShellString(kTextApplyQuestion);
    ask.buttons = plat::Buttons::YesNo;
    ask.icon = plat::Icon::Question;
    if (!prompt || prompt->messageBox(ask) != plat::Answer::Yes) return false;
    KillTimer();
    running_ = false;
    failed_.clear();
    if (book_->m_undoStack) book_->m_undoStack->Clear();
    host_->deselectInView();
    const int redacted = RedactMarkedPages();
    int removed = 0;
    if (rowChecked(kOptMetadata)) removed += RemoveMetadata(*book_) ? 1 : 0;
    if (rowChecked(kOptDocInfo)) removed += RemoveDocInfo(*book_) ? 1 : 0;
    if (rowChecked(kOptEmbeddedFiles)) removed += RemoveAttachments(*book_);
    if (rowChecked(kOptFormFields)) removed += RemoveFormFields(*book_);
    const bool resourceMetadata = rowChecked(kOptResourceMetadata) && rows_[kOptResourceMetadata].count > 0;
    if (rowChecked(kOptThumbnails) || resourceMetadata)
        removed += RemoveThumbsAndMetadata(*book_, rowChecked(kOptThumbnails), resourceMetadata);
    int groups = 0;
    if (rowChecked(kOptWidgets)) groups |= kAnnotGroupFields;
    if (rowChecked(kOptFileAttachments)) groups |= kAnnotGroupAttachments;
    if (rowChecked(kOptMarkup)) groups |= kAnnotGroupComments;
    if (rowChecked(kOptLinksOrMedia)) groups |= kAnnotGroupLinksAndMedia;
    if (groups) removed += RemoveAnnotsOfKinds(*book_, groups);
    int failedPage = 0;
    const int rewritten =
        RewriteHiddenContent(*book_, rowChecked(kOptInvisible), rowChecked(kOptHiddenLayers), &failedPage);
    if (failedPage > 0) failed_.push_back(failedPage);
    if (redacted + removed > 0) {
        // Every removal counts: an incremental save would keep what went in
        // the earlier revision of the file.
        if (removed > 0) book_->m_compactNextSave = true;
        AnnotationsImported(*book_);
        PostToBookView(book_, DOC_EVENT_ANNOTS_CHANGED, kAnnotsRemovedAll);
    }
    if (rewritten > 0) {
        book_->m_modified = 1;
        PostToBookView(book_, DOC_EVENT_DOC_CHANGED, 1);
    }
    if (!failed_.empty() && prompt) {
        std::string list;
        for (int page : failed_) list += (list.empty() ? "" : ", ") + std::to_string(page);
        plat::MessageBoxRequest told;
        told.caption = ask.caption;
        told.text = FormatShellString(ShellString(kTextFailedPages), list);
        told.icon = plat::Icon::Warning;
        prompt->messageBox(told);
    }
    host_->showPane();
    return true;
}

std::string RedactionOptionsCore::Dump() const {
    std::string out;
    if (!built_) return out;
    for (int c = 0; c < kOptCatCount; ++c) {
        out += plat::Utf16ToUtf8(CategoryText(OptionCategory(c))) + " [3]\n";
        for (int r = 0; r < kOptRowCount; ++r) {
            const OptionRowView &row = rows_[size_t(r)];
            if (row.category != c) continue;
            out += "\t" + plat::Utf16ToUtf8(row.text) + " [" + std::to_string(row.state) + "]\n";
            for (int page : row.pages) out += "\t\t" + plat::Utf16ToUtf8(CountedText(kTextPage, page)) + "\n";
        }
    }
    return out;
}

}  // namespace tavro
