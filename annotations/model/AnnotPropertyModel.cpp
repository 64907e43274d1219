#include "annotations/model/AnnotPropertyModel.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <optional>

#include "annotations/model/AnnotMarks.h"
#include "annotations/model/AnnotRecords.h"
#include "annotations/model/CTavroAnnotation.h"
#include "base/Utf16.h"

namespace tavro {

namespace {

// The strings of the categories and captions.
enum : int {
    kCatTransparency = 801,
    kCatLine = 802,
    kCatFill = 803,
    kCatFont = 804,
    kCatBlackmark = 806,
    kCatLineEndings = 883,
    kCatGeneral = 3404,
    kOpacity = 807,
    kThickness = 811,
    kUseFill = 813,
    kFillColor = 815,
    kFontColor = 817,
    kFontSize = 819,
    kMarkText = 823,
    kRepeat = 825,
    kMarkTextColor = 827,
    kBackgroundColor = 829,
    kUseBackground = 831,
    kMarkTextSize = 833,
    kStyle = 880,
    kStartEnding = 884,
    kEndEnding = 886,
    kAuthor = 3406,
    kTitle = 3408,
    kCreationDate = 3410,
    kModifiedDate = 3412,
    kLineColor = 3416,
    kCategory = 3420,
};
constexpr int kMinOpacity = 1, kMaxOpacity = 100;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int kLineEndingCount = 10;  // None .. Slash, as the names' string lists them

bool Typewriter(const CTavroAnnotation &m) {
    const auto *text = dynamic_cast<const CTavroFreeTextAnnot *>(&m);
    return text && text->typewriter;
}

std::u16string Ascii(const char *text) { return plat::Utf8ToUtf16(text); }

std::u16string Fixed(double value, int decimals) {
    char buffer[64];
    const std::to_chars_result r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return Ascii(std::string(buffer, r.ptr).c_str());
}

// "%Y-%m-%d %H:%M" in local time.
std::u16string LocalDate(int64_t seconds) {
    const time_t t = time_t(seconds);
    struct tm local = {};
    localtime_r(&t, &local);
    char out[64];
    strftime(out, sizeof out, "%Y-%m-%d %H:%M", &local);
    return Ascii(out);
}

// The number a text starts with, as the C library's atof and atoi read it
// in the "C" locale; nothing for a text that starts with no number.
template <class Number>
std::optional<Number> Leading(const std::u16string &text) {
    const std::string s = plat::Utf16ToUtf8(text);
    size_t at = s.find_first_not_of(" \t\r\n\v\f");
    if (at == std::string::npos) return std::nullopt;
    if (s[at] == '+') ++at;
    Number value = 0;
    const std::from_chars_result r = std::from_chars(s.data() + at, s.data() + s.size(), value);
    if (r.ec != std::errc()) return std::nullopt;
    return value;
}

AnnotPropertyItem TextItem(AnnotProperty id, int caption, std::u16string text) {
    AnnotPropertyItem item{id, AnnotPropertyKind::Text, caption};
    item.text = std::move(text);
    return item;
}

AnnotPropertyItem ColorItem(AnnotProperty id, int caption, uint32_t color) {
    AnnotPropertyItem item{id, AnnotPropertyKind::Color, caption};
    item.color = color;
    return item;
}

AnnotPropertyItem CheckItem(AnnotProperty id, int caption, bool checked) {
    AnnotPropertyItem item{id, AnnotPropertyKind::Check, caption};
    item.checked = checked;
    return item;
}

AnnotPropertyItem ChoiceItem(AnnotProperty id, int caption, int choice, int count) {
    AnnotPropertyItem item{id, AnnotPropertyKind::Choice, caption};
    item.choice = choice >= 0 && choice < count ? choice : 0;
    return item;
}

AnnotPropertyItem FixedItem(AnnotProperty id, int caption, std::u16string text) {
    AnnotPropertyItem item{id, AnnotPropertyKind::Fixed, caption};
    item.text = std::move(text);
    item.locked = true;
    return item;
}

}  // namespace

AnnotPropertyModel::AnnotPropertyModel(const CTavroAnnotation &m, const AnnotPropertyOptions &options) {
    display_.push_back(
        {kCatTransparency, {TextItem(AnnotProperty::Opacity, kOpacity, Ascii(std::to_string(m.opacity).c_str()))}});
    const bool attachmentHidden = m.type == kAnnotFileAttach && !options.fileAttachmentsEditable;
    if (!attachmentHidden) {
        AnnotPropertyGroup &line = display_.emplace_back(AnnotPropertyGroup{kCatLine, {}});
        const bool noLineColor = (m.type == kAnnotFreeText && Typewriter(m)) || (m.type == kAnnotStamp && !m.brem);
        if (!noLineColor) line.items.push_back(ColorItem(AnnotProperty::LineColor, kLineColor, m.color));
        if (m.HasBorderWidth()) {
            line.items.push_back(TextItem(AnnotProperty::Thickness, kThickness, Fixed(m.GetLineWidth(), 1)));
            if (m.type != kAnnotInk && m.type != kAnnotStamp)
                line.items.push_back(ChoiceItem(AnnotProperty::Style, kStyle, m.GetDashPreset(), kDashStyleCount));
        }
    }
    if (m.HasFillColor())
        display_.push_back(
            {kCatFill,
             {CheckItem(AnnotProperty::UseFill, kUseFill, m.fillColor != -1),
              ColorItem(AnnotProperty::FillColor, kFillColor, m.fillColor == -1 ? kWhite : uint32_t(m.fillColor))}});
    if (const auto *text = dynamic_cast<const CTavroFreeTextAnnot *>(&m); text && m.HasFont())
        display_.push_back(
            {kCatFont,
             {ColorItem(AnnotProperty::FontColor, kFontColor, text->textColor),
              TextItem(AnnotProperty::FontSize, kFontSize, Ascii(std::to_string(int(text->fontSize)).c_str()))}});
    if (const auto *mark = dynamic_cast<const CTavroRedactAnnot *>(&m); mark && m.HasOverlayText())
        display_.push_back({kCatBlackmark,
                            {TextItem(AnnotProperty::MarkText, kMarkText, mark->GetOverlayText()),
                             ColorItem(AnnotProperty::MarkTextColor, kMarkTextColor, mark->overlayTextColor),
                             TextItem(AnnotProperty::MarkTextSize, kMarkTextSize, Fixed(mark->overlayFontSize, 6)),
                             CheckItem(AnnotProperty::UseBackground, kUseBackground, mark->markColor != -1),
                             ColorItem(AnnotProperty::BackgroundColor, kBackgroundColor,
                                       mark->markColor == -1 ? kWhite : uint32_t(mark->markColor)),
                             CheckItem(AnnotProperty::Repeat, kRepeat, mark->repeat != 0)}});
    if (m.HasLineEndings())
        display_.push_back(
            {kCatLineEndings,
             {ChoiceItem(AnnotProperty::StartEnding, kStartEnding, m.GetLineEndingCode(0), kLineEndingCount),
              ChoiceItem(AnnotProperty::EndEnding, kEndEnding, m.GetLineEndingCode(1), kLineEndingCount)}});
    if (display_.back().items.empty()) display_.pop_back();
    for (AnnotPropertyGroup &group : display_)
        for (AnnotPropertyItem &item : group.items) item.locked = options.readOnly;

    AnnotPropertyItem author = TextItem(AnnotProperty::Author, kAuthor, m.author);
    author.locked = options.readOnly || options.authorFromTalk;
    AnnotPropertyItem title = TextItem(AnnotProperty::Title, kTitle, m.subject);
    // Toggle-layer information keeps its own title.
    title.locked = options.readOnly || m.brem != nullptr;
    general_.push_back({kCatGeneral,
                        {FixedItem(AnnotProperty::Category, kCategory, {}), std::move(author), std::move(title),
                         FixedItem(AnnotProperty::Created, kCreationDate, LocalDate(m.creationTime)),
                         FixedItem(AnnotProperty::Modified, kModifiedDate, LocalDate(m.modificationTime))}});
}

AnnotPropertyItem *AnnotPropertyModel::find(AnnotProperty id) {
    return const_cast<AnnotPropertyItem *>(static_cast<const AnnotPropertyModel &>(*this).find(id));
}

const AnnotPropertyItem *AnnotPropertyModel::find(AnnotProperty id) const {
    for (const std::vector<AnnotPropertyGroup> *tab : {&display_, &general_})
        for (const AnnotPropertyGroup &group : *tab)
            for (const AnnotPropertyItem &item : group.items)
                if (item.id == id) return &item;
    return nullptr;
}

bool AnnotPropertyModel::Apply(CTavroAnnotation &m) const {
    bool changed = false;
    auto *freeText = dynamic_cast<CTavroFreeTextAnnot *>(&m);
    auto *mark = m.type == kAnnotRedact ? dynamic_cast<CTavroRedactAnnot *>(&m) : nullptr;
    auto set = [&changed](auto &field, auto value) {
        if (field == value) return;
        field = value;
        changed = true;
    };
    for (const std::vector<AnnotPropertyGroup> *tab : {&display_, &general_})
        for (const AnnotPropertyGroup &group : *tab)
            for (const AnnotPropertyItem &item : group.items) {
                if (item.locked) continue;
                switch (item.id) {
                    case AnnotProperty::Author:
                        if (item.text != m.author) m.SetAuthor(item.text), changed = true;
                        break;
                    case AnnotProperty::Title:
                        if (item.text != m.subject) m.SetSubject(item.text), changed = true;
                        break;
                    case AnnotProperty::Opacity:
                        // Outside 1..100 (or no number) the opacity stays.
                        if (const std::optional<int> o = Leading<int>(item.text);
                            o && *o >= kMinOpacity && *o <= kMaxOpacity)
                            set(m.opacity, int32_t(*o));
                        break;
                    case AnnotProperty::Thickness:
                        if (const std::optional<double> w = Leading<double>(item.text);
                            m.HasBorderWidth() && w.value_or(0) >= 0 && w.value_or(0) != m.GetLineWidth())
                            m.SetLineWidth(w.value_or(0)), changed = true;
                        break;
                    case AnnotProperty::Style:
                        if (m.HasBorderWidth() && item.choice != m.GetDashPreset())
                            m.SetDashPreset(item.choice), changed = true;
                        break;
                    case AnnotProperty::LineColor: set(m.color, item.color); break;
                    case AnnotProperty::FillColor:
                        if (const AnnotPropertyItem *use = find(AnnotProperty::UseFill); use && m.HasFillColor())
                            set(m.fillColor, use->checked ? int32_t(item.color) : int32_t(-1));
                        break;
                    case AnnotProperty::FontColor:
                        if (freeText) set(freeText->textColor, item.color);
                        break;
                    case AnnotProperty::FontSize:
                        if (const std::optional<int> size = Leading<int>(item.text);
                            freeText && m.HasFont() && size.value_or(0) >= 0 &&
                            size.value_or(0) != int(freeText->fontSize))
                            freeText->fontSize = size.value_or(0), changed = true;
                        break;
                    case AnnotProperty::MarkText:
                        if (mark && item.text != mark->GetOverlayText())
                            mark->SetOverlayText(item.text), changed = true;
                        break;
                    case AnnotProperty::MarkTextColor:
                        if (mark) set(mark->overlayTextColor, item.color);
                        break;
                    case AnnotProperty::MarkTextSize:
                        if (const std::optional<int> size = Leading<int>(item.text);
                            mark && size.value_or(0) >= 0 && size.value_or(0) != int(mark->overlayFontSize))
                            mark->overlayFontSize = size.value_or(0), changed = true;
                        break;
                    case AnnotProperty::BackgroundColor:
                        if (const AnnotPropertyItem *use = find(AnnotProperty::UseBackground); use && mark)
                            set(mark->markColor, use->checked ? int32_t(item.color) : int32_t(-1));
                        break;
                    case AnnotProperty::Repeat:
                        if (mark) set(mark->repeat, int32_t(item.checked ? 1 : 0));
                        break;
                    case AnnotProperty::StartEnding:
                    case AnnotProperty::EndEnding: {
                        const int end = item.id == AnnotProperty::EndEnding ? 1 : 0;
                        if (item.choice != m.GetLineEndingCode(end))
                            m.SetLineEndingCode(end, item.choice), changed = true;
                        break;
                    }
                    default: break;
                }
            }
    return changed;
}

}  // namespace tavro
