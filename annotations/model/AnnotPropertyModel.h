#pragma once
// What the annotation properties dialog shows of one annotation model and
// how its edits go back: the items of the "Display" and "General" tabs,
// each known by its own id (never by its caption, which the language
// decides), and the checks an edited value passes before the model takes it.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CTavroAnnotation;

namespace tavro {

enum class AnnotProperty : int {
    Opacity = 1,
    LineColor,
    Thickness,
    Style,
    UseFill,
    FillColor,
    FontColor,
    FontSize,
    MarkText,
    MarkTextColor,
    MarkTextSize,
    UseBackground,
    BackgroundColor,
    Repeat,
    StartEnding,
    EndEnding,
    Category,
    Author,
    Title,
    Created,
    Modified,
};

enum class AnnotPropertyKind { Text, Color, Check, Choice, Fixed };

struct AnnotPropertyItem {
    AnnotProperty id;
    AnnotPropertyKind kind;
    int caption;               // the string of its caption; the next string describes it
    std::u16string text = {};  // Text and Fixed
    uint32_t color = 0;        // Color, a COLORREF
    bool checked = false;      // Check
    int choice = 0;            // Choice: the index of the chosen option
    bool locked = false;       // shown, not edited
};

// The items under one category (the string of its caption).
struct AnnotPropertyGroup {
    int category;
    std::vector<AnnotPropertyItem> items;
};

// The strings of the choices: the dash styles' names start here, and the
// line endings are one comma-separated string.
constexpr int kFirstDashNameString = 67;
constexpr int kDashStyleCount = 7;
constexpr int kLineEndingNamesString = 888;

struct AnnotPropertyOptions {
    bool readOnly = false;
    // Whether file attachments are edited as annotations (no embedded-file
    // layer takes them).
    bool fileAttachmentsEditable = true;
    // A talk identity decides the author: it is not edited here.
    bool authorFromTalk = false;
};

class AnnotPropertyModel {
public:
    AnnotPropertyModel(const CTavroAnnotation &model, const AnnotPropertyOptions &options);
    // Tabs given as they stand (a dialog's, from the fields it was handed).
    AnnotPropertyModel(std::vector<AnnotPropertyGroup> display, std::vector<AnnotPropertyGroup> general)
        : display_(std::move(display)), general_(std::move(general)) {}

    // The tabs' groups in their order. A group can be empty (the line
    // colour of a stamp without a border): only an empty last one goes.
    const std::vector<AnnotPropertyGroup> &display() const { return display_; }
    const std::vector<AnnotPropertyGroup> &general() const { return general_; }
    // Null for an item this annotation does not show.
    AnnotPropertyItem *find(AnnotProperty id);
    const AnnotPropertyItem *find(AnnotProperty id) const;

    // Writes the edited values that differ into the model; a value outside
    // its range (or no number) leaves that property as it was. True when
    // the model changed.
    bool Apply(CTavroAnnotation &model) const;

private:
    std::vector<AnnotPropertyGroup> display_, general_;
};

}  // namespace tavro
