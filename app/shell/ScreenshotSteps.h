#pragma once
// The steps of a screenshot run, in the order given: a command, a click, a
// double click, a drag, a key sequence, typed text, input-method text, the
// answer to the next message boxes, a save and a dump of the side panes. A
// point is "X,Y" in client pixels or "P@X,Y" in the user space of page P; a
// drag "PT,X,Y" ends at X,Y in the space of its start point.
#include <string>

namespace tavro {

struct ScreenshotPoint {
    int page = 0;  // 0: client pixels
    double x = 0, y = 0;
    bool operator==(const ScreenshotPoint &) const = default;
};

struct ScreenshotStep {
    enum class Kind {
        Command,
        Click,
        DoubleClick,
        Drag,
        Key,
        Type,
        Ime,
        Answer,
        SaveAs,
        DumpPanes,
        Backstage,
        // On the box or dialog on top, once it is up: press its control of
        // that object name; choose the path in its file dialog.
        DialogPress,
        DialogFile,
    };
    Kind kind = Kind::Command;
    int command = 0;  // also the backstage page (its caption id)
    ScreenshotPoint point;
    ScreenshotPoint to;  // a drag's end, in the same space
    std::string text;    // the key sequence, the typed or input-method text, or the path
    bool yes = false;    // the answer
    bool operator==(const ScreenshotStep &) const = default;
};

// Whether the step works the box on top (and waits for one).
inline bool IsDialogStep(ScreenshotStep::Kind kind) {
    return kind == ScreenshotStep::Kind::DialogPress || kind == ScreenshotStep::Kind::DialogFile;
}

// Bounds of the values a step accepts.
constexpr int kMaxStepPage = 1000000;
constexpr double kMaxStepCoordinate = 1e6;
constexpr size_t kMaxStepText = 4096;

// Whether the option names a step that takes a value.
bool IsScreenshotStep(const std::string &option);

// Parses one step; false with a message naming the option when the value is
// malformed.
bool ParseScreenshotStep(const std::string &option, const std::string &value, ScreenshotStep *step, std::string *error);

}  // namespace tavro
