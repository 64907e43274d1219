#include "shell/ScreenshotSteps.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace tavro {
namespace {

using Kind = ScreenshotStep::Kind;

struct StepName {
    const char *option;
    Kind kind;
};
constexpr StepName kSteps[] = {
    {"--command", Kind::Command},
    {"--click", Kind::Click},
    {"--dblclick", Kind::DoubleClick},
    {"--drag", Kind::Drag},
    {"--key", Kind::Key},
    {"--type", Kind::Type},
    {"--ime", Kind::Ime},
    {"--answer", Kind::Answer},
    {"--save-as", Kind::SaveAs},
    {"--dump-panes", Kind::DumpPanes},
    {"--backstage", Kind::Backstage},
    {"--dialog-press", Kind::DialogPress},
    {"--dialog-file", Kind::DialogFile},
};

bool ParseNumber(const std::string &text, bool whole, double *out) {
    if (text.empty() || text.find_first_not_of("+-0123456789.") != std::string::npos) return false;
    if (whole && text.find('.') != std::string::npos) return false;
    errno = 0;
    char *end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (errno || end != text.c_str() + text.size() || !std::isfinite(v) || std::fabs(v) > kMaxStepCoordinate)
        return false;
    *out = v;
    return true;
}

std::vector<std::string> Split(const std::string &text, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = text.find(sep, start)) != std::string::npos; start = at + 1)
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

// "X,Y[,X,Y]" after an optional "P@": count numbers into out.
bool ParsePoints(const std::string &value, size_t count, int *page, double *out) {
    std::string numbers = value;
    *page = 0;
    if (const size_t at = value.find('@'); at != std::string::npos) {
        double p = 0;
        if (!ParseNumber(value.substr(0, at), true, &p) || p < 1 || p > kMaxStepPage) return false;
        *page = int(p);
        numbers = value.substr(at + 1);
    }
    const std::vector<std::string> parts = Split(numbers, ',');
    if (parts.size() != count) return false;
    for (size_t i = 0; i < count; ++i)
        if (!ParseNumber(parts[i], *page == 0, &out[i])) return false;
    return true;
}

// Modifiers, then one key: "Tab", "Ctrl+Z", "Ctrl+Shift+Right"; the key's
// name is the window side's to know.
bool ValidKeySequence(const std::string &text) {
    static const char *const kModifiers[] = {"Ctrl", "Shift", "Alt", "Meta"};
    const std::vector<std::string> parts = Split(text, '+');
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].empty()) return false;
        if (i + 1 == parts.size()) break;
        bool known = false;
        for (const char *m : kModifiers) known |= parts[i] == m;
        if (!known) return false;
    }
    return true;
}

}  // namespace

bool IsScreenshotStep(const std::string &option) {
    for (const StepName &s : kSteps)
        if (option == s.option) return true;
    return false;
}

bool ParseScreenshotStep(const std::string &option, const std::string &value, ScreenshotStep *step,
                         std::string *error) {
    const StepName *name = nullptr;
    for (const StepName &s : kSteps)
        if (option == s.option) name = &s;
    if (!name) {
        *error = option + " is not a step";
        return false;
    }
    ScreenshotStep s;
    s.kind = name->kind;
    double v[4] = {};
    switch (s.kind) {
        case Kind::Command:
        case Kind::Backstage:
            if (!ParseNumber(value, true, &v[0]) || v[0] < 1 || v[0] > 0xFFFF) {
                *error = option + " takes an id from 1 to 65535";
                return false;
            }
            s.command = int(v[0]);
            break;
        case Kind::Click:
        case Kind::DoubleClick:
            if (!ParsePoints(value, 2, &s.point.page, v)) {
                *error = option + " takes X,Y in client pixels or PAGE@X,Y in PDF user space";
                return false;
            }
            s.point.x = v[0], s.point.y = v[1];
            break;
        case Kind::Drag:
            if (!ParsePoints(value, 4, &s.point.page, v)) {
                *error = "--drag takes X,Y,X,Y in client pixels or PAGE@X,Y,X,Y in PDF user space";
                return false;
            }
            s.point.x = v[0], s.point.y = v[1];
            s.to = {s.point.page, v[2], v[3]};
            break;
        case Kind::Key:
            if (value.size() > kMaxStepText || !ValidKeySequence(value)) {
                *error = "--key takes a key sequence such as Tab or Ctrl+Z";
                return false;
            }
            s.text = value;
            break;
        case Kind::Type:
        case Kind::Ime:
        case Kind::SaveAs:
        case Kind::DumpPanes:
        case Kind::DialogPress:
        case Kind::DialogFile:
            if (value.empty() || value.size() > kMaxStepText) {
                const bool path = s.kind == Kind::SaveAs || s.kind == Kind::DumpPanes || s.kind == Kind::DialogFile;
                *error = option + (path                          ? " takes a file name"
                                   : s.kind == Kind::DialogPress ? " takes a control's name"
                                                                 : " takes a text");
                return false;
            }
            s.text = value;
            break;
        case Kind::Answer:
            if (value != "yes" && value != "no") {
                *error = "--answer takes yes or no";
                return false;
            }
            s.yes = value == "yes";
            break;
    }
    *step = s;
    return true;
}

}  // namespace tavro
