#include "panes/AnnotLabels.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

#include "annotations/model/AnnotMarks.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "annotations/model/CTavroAnnotation.h"
#include "base/Utf16.h"
#include "talk/Talk.h"
#include "talk/TalkClient.h"
#include "tavro/ResourceStrings.h"
#include "view/creators/CreatorServices.h"

namespace {

constexpr int kPageGroupText = 3418;
constexpr int kAttachmentText = 427;
constexpr int kTypeNameBase = 3500;
// A talk time stamp: YYYYMMDDhhmmss.
constexpr size_t kStampDigits = 14;

std::u16string ResourceText(int id) {
    const char *text = tavro::FindResourceString(id);
    return text ? plat::Utf8ToUtf16(text) : std::u16string();
}

// A resource format with one %s or %d filled in.
std::u16string FormatWith(int id, const std::u16string &value) {
    std::u16string format = ResourceText(id);
    for (const char16_t *spec : {u"%s", u"%d"}) {
        const size_t at = format.find(spec);
        if (at != std::u16string::npos) return format.replace(at, 2, value);
    }
    return format + value;
}

std::u16string Digits(int value) { return plat::Utf8ToUtf16(std::to_string(value)); }

std::u16string LocalDay(int64_t seconds) {
    const time_t t = time_t(seconds);
    struct tm local = {};
    char day[32] = "";
    if (localtime_r(&t, &local)) strftime(day, sizeof day, "%Y-%m-%d", &local);
    return plat::Utf8ToUtf16(day);
}

// The talker of the model's entry while the talk service is in use.
const CTalker *ServiceTalker(CPDFBook *book, const CTavroAnnotation *model) {
    CTalkClient *talks = tavro::BookTalkClient(book);
    if (!tavro::TalkServiceInUse(talks)) return nullptr;
    const CTalk *talk = tavro::ModelTalk(book, model);
    return talk ? talk->talker.get() : nullptr;
}

bool Earlier(const AnnotSortEntry &a, const AnnotSortEntry &b) { return a.model->creationTime < b.model->creationTime; }

}  // namespace

int GetAnnotTypeSortRank(int type) {
    switch (type) {
        case kAnnotHighlight: return 1;
        case kAnnotUnderline: return 2;
        case kAnnotStrikeOut: return 3;
        case kAnnotStickyNote: return 4;
        case kAnnotFreeText: return 5;
        case kAnnotRectangle: return 6;
        case kAnnotEllipse: return 7;
        case kAnnotLine: return 8;
        case kAnnotPolyline: return 9;
        case kAnnotInk: return 10;
        case kAnnotStamp: return 11;
        case kAnnotFileAttach: return 12;
        case kAnnotSound: return 13;
        case kAnnotRedact: return 14;
        default: return type;
    }
}

void SortAnnotEntries(std::vector<AnnotSortEntry> &entries, int mode) {
    std::function<bool(const AnnotSortEntry &, const AnnotSortEntry &)> less;
    switch (mode) {
        case kAnnotGroupPage:
            less = [](const AnnotSortEntry &a, const AnnotSortEntry &b) {
                return a.model->page != b.model->page ? a.model->page < b.model->page : Earlier(a, b);
            };
            break;
        case kAnnotGroupDate: less = Earlier; break;
        case kAnnotGroupAuthor:
            // Code units, case-sensitive.
            less = [](const AnnotSortEntry &a, const AnnotSortEntry &b) {
                return a.label != b.label ? a.label < b.label : Earlier(a, b);
            };
            break;
        case kAnnotGroupType:
            less = [](const AnnotSortEntry &a, const AnnotSortEntry &b) {
                const int ra = GetAnnotTypeSortRank(a.model->type), rb = GetAnnotTypeSortRank(b.model->type);
                return ra != rb ? ra < rb : Earlier(a, b);
            };
            break;
        default: return;
    }
    std::sort(entries.begin(), entries.end(), less);
}

std::u16string GetAnnotGroupLabel(CPDFBook *book, const CTavroAnnotation *model, int mode) {
    if (!model) return {};
    switch (mode) {
        case kAnnotGroupPage: return FormatWith(kPageGroupText, Digits(model->page));
        case kAnnotGroupDate: return LocalDay(model->creationTime);
        case kAnnotGroupAuthor:
            if (const CTalker *talker = ServiceTalker(book, model)) return talker->volumeId;
            return model->author;
        case kAnnotGroupType: return ResourceText(kTypeNameBase + model->type);
        default: return {};
    }
}

std::u16string GetAnnotItemLabel(const CTavroAnnotation *model, const CTalk *talk) {
    if (!model) return {};
    std::u16string label = model->GetCaption();
    if (const auto *attach = dynamic_cast<const CTavroFileAttachAnnot *>(model);
        attach && model->type == kAnnotFileAttach) {
        std::u16string line = FormatWith(kAttachmentText, attach->GetFilePath());
        if (!attach->GetDescription().empty()) line += u" (" + tavro::CutLabelContent(attach->GetDescription()) + u")";
        label += u"\n[" + line + u"]";
    }
    if (talk && talk->talkClass && !talk->talkClass->details.empty()) {
        const std::u16string content = talk->GetContent(talk->talkClass->details.front()->elementNm);
        if (!content.empty()) label += u"\r\n" + tavro::CutLabelContent(content);
    }
    return label;
}

std::u16string FormatTalkLabel(const CTalk *talk) {
    if (!talk) return {};
    std::u16string label;
    if (talk->talker) {
        const std::u16string name = talk->talker->GetValue(u"nm");
        if (!name.empty()) label += u"[" + name + u"] ";
    }
    std::u16string stamp = talk->tstamp.substr(0, kStampDigits);
    stamp.resize(kStampDigits, u'0');
    label += u"[" + stamp.substr(0, 4) + u"-" + stamp.substr(4, 2) + u"-" + stamp.substr(6, 2) + u" " +
             stamp.substr(8, 2) + u":" + stamp.substr(10, 2) + u":" + stamp.substr(12, 2) + u"]";
    const std::u16string content = talk->GetContent();
    if (content.empty()) return label;
    const size_t lineBreak = content.find_first_of(u"\r\n", 1);
    if (lineBreak != std::u16string::npos)
        label += u" " + content.substr(0, std::min(lineBreak, tavro::kMaxLabelLineUnits)) + u"...";
    else
        label += u" " + tavro::CutLabelContent(content);
    return label;
}

namespace tavro {

bool TalkServiceInUse(const CTalkClient *talks) { return talks && talks->HasIdentity() && talks->loginType != 0; }

CTalk *ModelTalk(CPDFBook *book, const CTavroAnnotation *model) {
    CTalkClient *talks = BookTalkClient(book);
    return talks && model && !model->name.empty() ? talks->FindTalk(model->name) : nullptr;
}

int LabelLineCount(const std::u16string &label) { return 1 + int(std::count(label.begin(), label.end(), u'\n')); }

bool IsUnlistedAnnot(const CTavroAnnotation *model) { return !model || model->brem || model->dragDrop; }

std::u16string CutLabelContent(const std::u16string &content) {
    std::u16string out;
    size_t start = 0;
    for (int line = 0; line < kMaxLabelContentLines && start <= content.size(); ++line) {
        size_t end = content.find(u'\n', start);
        const bool last = end == std::u16string::npos;
        if (last) end = content.size();
        std::u16string text = content.substr(start, end - start);
        if (!text.empty() && text.back() == u'\r') text.pop_back();
        if (text.size() > kMaxLabelLineUnits) text = text.substr(0, kMaxLabelLineUnits) + u"...";
        if (line > 0) out += u"\n";
        out += text;
        if (last) return out;
        start = end + 1;
    }
    return out + u"...";
}

}  // namespace tavro
