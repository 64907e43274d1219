#include "annotations/model/AnnotPropertyFields.h"

#include <charconv>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "annotations/model/AnnotMarks.h"
#include "annotations/model/AnnotRecords.h"
#include "annotations/model/CTavroAnnotation.h"
#include "base/Utf16.h"

namespace tavro {

namespace {

// The strings of the names.
enum : int {
    kTypeNames = 3500,
    kTypewriterName = 3520,
    kShowHide = 3521,
    kShowHideText = 3522,
    kZoomBox = 3523,
};
constexpr int kLastTypeCode = 17;

// A tab's layout: "category:id,id;category:id" (a category may be empty).
constexpr char kDisplayField[] = "display";
constexpr char kGeneralField[] = "general";
// An item's "kind,caption,locked" and its value.
constexpr char kItemPrefix[] = "item.";
constexpr char kValuePrefix[] = "value.";
constexpr int kFirstProperty = int(AnnotProperty::Opacity), kLastProperty = int(AnnotProperty::Modified);
constexpr int kLastKind = int(AnnotPropertyKind::Fixed);

std::string Key(const char *prefix, AnnotProperty id) { return prefix + std::to_string(int(id)); }

template <class Number>
std::optional<Number> NumberOf(std::string_view text) {
    Number value{};
    const std::from_chars_result r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

std::vector<std::string_view> Split(std::string_view text, char at) {
    std::vector<std::string_view> parts;
    if (text.empty()) return parts;
    for (size_t start = 0;;) {
        const size_t end = text.find(at, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

std::string LayoutOf(const std::vector<AnnotPropertyGroup> &tab) {
    std::string out;
    for (const AnnotPropertyGroup &group : tab) {
        if (!out.empty()) out += ';';
        out += std::to_string(group.category) + ':';
        for (size_t i = 0; i < group.items.size(); ++i) out += (i ? "," : "") + std::to_string(int(group.items[i].id));
    }
    return out;
}

std::string ValueOf(const AnnotPropertyItem &item) {
    switch (item.kind) {
        case AnnotPropertyKind::Color: return std::to_string(item.color);
        case AnnotPropertyKind::Check: return item.checked ? "1" : "0";
        case AnnotPropertyKind::Choice: return std::to_string(item.choice);
        case AnnotPropertyKind::Text:
        case AnnotPropertyKind::Fixed: break;
    }
    return plat::Utf16ToUtf8(item.text);
}

// A value that does not read as its kind leaves the item as it is.
void TakeValue(const std::string &value, AnnotPropertyItem &item) {
    switch (item.kind) {
        case AnnotPropertyKind::Text:
        case AnnotPropertyKind::Fixed: item.text = plat::Utf8ToUtf16(value); break;
        case AnnotPropertyKind::Color:
            if (const std::optional<uint32_t> c = NumberOf<uint32_t>(value); c && *c <= 0xFFFFFF) item.color = *c;
            break;
        case AnnotPropertyKind::Check:
            if (value == "0" || value == "1") item.checked = value == "1";
            break;
        case AnnotPropertyKind::Choice:
            if (const std::optional<int> c = NumberOf<int>(value); c && *c >= 0) item.choice = *c;
            break;
    }
}

const std::string *Find(const AnnotPropertyFieldMap &fields, const std::string &key) {
    const auto at = fields.find(key);
    return at == fields.end() ? nullptr : &at->second;
}

// One item from its description field; nothing for an unknown id or a
// description that does not read.
std::optional<AnnotPropertyItem> ItemOf(const AnnotPropertyFieldMap &fields, int id) {
    if (id < kFirstProperty || id > kLastProperty) return std::nullopt;
    const std::string *described = Find(fields, Key(kItemPrefix, AnnotProperty(id)));
    if (!described) return std::nullopt;
    const std::vector<std::string_view> parts = Split(*described, ',');
    if (parts.size() != 3) return std::nullopt;
    const std::optional<int> kind = NumberOf<int>(parts[0]), caption = NumberOf<int>(parts[1]);
    if (!kind || *kind < 0 || *kind > kLastKind || !caption || (parts[2] != "0" && parts[2] != "1"))
        return std::nullopt;
    AnnotPropertyItem item{AnnotProperty(id), AnnotPropertyKind(*kind), *caption};
    item.locked = parts[2] == "1";
    if (const std::string *value = Find(fields, Key(kValuePrefix, item.id))) TakeValue(*value, item);
    return item;
}

std::optional<std::vector<AnnotPropertyGroup>> TabOf(const AnnotPropertyFieldMap &fields, const char *name) {
    const std::string *layout = Find(fields, name);
    if (!layout) return std::nullopt;
    std::vector<AnnotPropertyGroup> tab;
    for (std::string_view group : Split(*layout, ';')) {
        const size_t colon = group.find(':');
        const std::optional<int> category = NumberOf<int>(group.substr(0, colon));
        if (colon == std::string_view::npos || !category) return std::nullopt;
        AnnotPropertyGroup &out = tab.emplace_back(AnnotPropertyGroup{*category, {}});
        for (std::string_view id : Split(group.substr(colon + 1), ',')) {
            const std::optional<int> number = NumberOf<int>(id);
            std::optional<AnnotPropertyItem> item = number ? ItemOf(fields, *number) : std::nullopt;
            if (!item) return std::nullopt;
            out.items.push_back(std::move(*item));
        }
    }
    return tab;
}

}  // namespace

std::string PropertyValueField(AnnotProperty id) { return Key(kValuePrefix, id); }

void WritePropertyFields(const AnnotPropertyModel &model, AnnotPropertyFieldMap &fields) {
    fields[kDisplayField] = LayoutOf(model.display());
    fields[kGeneralField] = LayoutOf(model.general());
    for (const std::vector<AnnotPropertyGroup> *tab : {&model.display(), &model.general()})
        for (const AnnotPropertyGroup &group : *tab)
            for (const AnnotPropertyItem &item : group.items) {
                fields[Key(kItemPrefix, item.id)] = std::to_string(int(item.kind)) + ',' +
                                                    std::to_string(item.caption) + ',' + (item.locked ? "1" : "0");
                fields[Key(kValuePrefix, item.id)] = ValueOf(item);
            }
}

std::unique_ptr<AnnotPropertyModel> PropertyModelFromFields(const AnnotPropertyFieldMap &fields) {
    std::optional<std::vector<AnnotPropertyGroup>> display = TabOf(fields, kDisplayField);
    std::optional<std::vector<AnnotPropertyGroup>> general = TabOf(fields, kGeneralField);
    if (!display || !general) return nullptr;
    return std::make_unique<AnnotPropertyModel>(std::move(*display), std::move(*general));
}

void ReadPropertyValues(const AnnotPropertyFieldMap &fields, AnnotPropertyModel &model) {
    for (int id = kFirstProperty; id <= kLastProperty; ++id) {
        AnnotPropertyItem *item = model.find(AnnotProperty(id));
        const std::string *value = item && !item->locked ? Find(fields, Key(kValuePrefix, item->id)) : nullptr;
        if (value) TakeValue(*value, *item);
    }
}

std::u16string AnnotPropertyName(const CTavroAnnotation &m, bool withToggleLayer) {
    if (withToggleLayer && m.brem) {
        if (m.brem->action == u"Zoom") return AnnotString(kZoomBox);
        return AnnotString(m.type == kAnnotHighlight ? kShowHideText : kShowHide);
    }
    const auto *text = dynamic_cast<const CTavroFreeTextAnnot *>(&m);
    if (m.type == kAnnotFreeText && text && text->typewriter) return AnnotString(kTypewriterName);
    if (withToggleLayer) return AnnotString(kTypeNames + m.type);
    if (m.type >= 1 && m.type <= kLastTypeCode) return AnnotString(kTypeNames + m.type);
    return m.subtypeName;
}

}  // namespace tavro
