#include "shell/DocumentFramework.h"

#include <algorithm>

#include "shell/ShellHelpers.h"
#include "shell/ShellStrings.h"

namespace tavro {
namespace {

// The framework's own question before closing a modified document.
constexpr int kAskToSaveString = 39002;

std::string FileNameOf(const std::string &path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void Document::SetTitle(const std::string &title) {
    title_ = title;
    host_.titleChanged();
}

void Document::SetPathName(const std::string &path, bool addToRecent) {
    path_ = path;
    SetTitle(FileNameOf(path));
    if (addToRecent && !path.empty()) host_.addRecentFile(path);
}

bool Document::OnNewDocument() {
    path_.clear();
    modified_ = false;
    SetTitle({});
    return true;
}

bool Document::SaveModified() {
    if (!IsModified()) return true;
    std::string name = path_.empty() ? title_ : FileNameOf(path_);
    if (name.empty()) name = ShellString(106, "Untitled");
    const std::string text = FormatShellString(ShellString(kAskToSaveString, "Save changes to %s?"), name);
    switch (host_.messageBox(text, kMbYesNoCancel, 0)) {
        case kIdCancel: return false;
        case kIdYes: return DoFileSave();
        default: return true;
    }
}

bool Document::DoSave(const std::string &path, bool replace) {
    std::string target = path;
    if (target.empty()) {
        std::string proposed = path_;
        if (replace && proposed.empty()) proposed = ReplaceFileNameChars(title_);
        target = host_.chooseSavePath(proposed);
        if (target.empty()) return false;
    }
    // A failed save leaves whatever was at the target: saves replace files
    // only once the new bytes are complete.
    if (!OnSaveDocument(target)) return false;
    if (replace) SetPathName(target);
    return true;
}

bool Document::DoFileSave() { return DoSave(path_, true); }

void RecentFileList::add(const std::string &path) {
    remove(path);
    entries_.insert(entries_.begin(), path);
    if (entries_.size() > capacity_) entries_.resize(capacity_);
}

void RecentFileList::remove(const std::string &path) {
    entries_.erase(std::remove(entries_.begin(), entries_.end(), path), entries_.end());
}

void RecentFileList::assign(std::vector<std::string> entries) {
    entries_.clear();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (!it->empty()) add(*it);
}

}  // namespace tavro
