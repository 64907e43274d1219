#pragma once
// Questions to the user: message boxes, file, colour and font dialogs,
// the application's modal dialogs by name, and progress boxes.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {

// The button sets of a message box, numbered as Windows numbers them.
enum class Buttons { Ok = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5 };
enum class Icon { None = 0, Error = 0x10, Question = 0x20, Warning = 0x30, Information = 0x40 };
// The answers, numbered as Windows numbers them.
enum class Answer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct MessageBoxRequest {
    std::string text;
    std::string caption;  // empty: the program's name
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    int defaultButton = 0;  // index in the set, 0 first
};

// Splits a Windows message box flag word (buttons | icon | default button).
MessageBoxRequest MessageBoxFromFlags(std::string text, std::string caption, unsigned flags);

struct FileFilter {
    std::string description;            // "PDF Files"
    std::vector<std::string> patterns;  // {"*.pdf"}
};

struct FileDialogRequest {
    enum class Mode { Open, OpenMany, Save, Folder };
    Mode mode = Mode::Open;
    std::string title;
    std::string folder;    // where it starts, empty: the last one
    std::string fileName;  // proposed name
    std::vector<FileFilter> filters;
    int filterIndex = 0;           // the filter shown first
    std::string defaultExtension;  // added to a typed name without one ("pdf")
    bool confirmOverwrite = true;  // Save asks before replacing a file
};

struct FileDialogResult {
    std::vector<std::string> paths;  // one unless OpenMany
    int filterIndex = 0;             // the filter chosen
};

// A colour as Windows keeps it: 0x00BBGGRR.
using ColorRef = uint32_t;
constexpr ColorRef MakeColorRef(uint8_t r, uint8_t g, uint8_t b) { return r | (g << 8) | (uint32_t(b) << 16); }

struct FontChoice {
    std::string face;
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    ColorRef color = 0;
    friend bool operator==(const FontChoice &, const FontChoice &) = default;
};

// The fields a named dialog reads and writes, by name.
using DialogFields = std::map<std::string, std::string>;

// A progress box; it closes when destroyed.
class Progress {
public:
    virtual ~Progress() = default;
    virtual void setText(const std::string &text) = 0;
    virtual void setRange(int minimum, int maximum) = 0;
    virtual void setPosition(int position) = 0;
    // True once the user pressed Cancel.
    virtual bool cancelled() const = 0;
};

class Prompt {
public:
    virtual ~Prompt() = default;
    virtual Answer messageBox(const MessageBoxRequest &request) = 0;
    // Nothing when the user cancelled.
    virtual std::optional<FileDialogResult> fileDialog(const FileDialogRequest &request) = 0;
    virtual std::optional<ColorRef> chooseColor(ColorRef initial) = 0;
    virtual std::optional<FontChoice> chooseFont(const FontChoice &initial) = 0;
    // Runs the application's dialog of that name on the fields; Ok or Cancel
    // (Cancel also for a name nobody registered).
    virtual Answer runDialog(const std::string &name, DialogFields &fields) = 0;
    virtual std::unique_ptr<Progress> beginProgress(const std::string &title, bool cancellable) = 0;

    Answer messageBox(std::string text, std::string caption, unsigned flags) {
        return messageBox(MessageBoxFromFlags(std::move(text), std::move(caption), flags));
    }
};

}  // namespace plat
