#include "core/PasswordPrompt.h"

#include <mutex>

#include "base/Utf16.h"

namespace {

std::mutex gPromptLock;
tavro::PasswordPromptHook gPromptHook = nullptr;
void *gPromptData = nullptr;

}  // namespace

namespace tavro {

void SetPasswordPromptHook(PasswordPromptHook hook, void *data) {
    std::lock_guard<std::mutex> hold(gPromptLock);
    gPromptHook = hook;
    gPromptData = data;
}

bool PasswordPromptFileLine(const std::u16string &fileName, const std::u16string &tempFolder,
                            const std::u16string &format, std::u16string *line) {
    line->clear();
    if (!tempFolder.empty() && fileName.find(tempFolder) != std::u16string::npos) return false;
    std::u16string name;
    size_t slash = fileName.rfind(u'/');
    if (slash != std::u16string::npos) name = fileName.substr(slash + 1);
    size_t mark = format.find(u"%s");
    if (mark == std::u16string::npos) {
        *line = format;
    } else {
        *line = format.substr(0, mark) + name + format.substr(mark + 2);
    }
    return true;
}

}  // namespace tavro

bool PromptDocumentPassword(const char *fileNameUtf8, std::string *password) {
    tavro::PasswordPromptHook hook;
    void *data;
    {
        std::lock_guard<std::mutex> hold(gPromptLock);
        hook = gPromptHook;
        data = gPromptData;
    }
    if (!hook) return false;
    std::u16string fileName;
    if (fileNameUtf8) fileName = plat::Utf8ToUtf16(fileNameUtf8);
    std::u16string typed;
    if (!hook(data, fileName, &typed)) return false;
    // UTF-8 keeps every character; the handler encodes it for the revision.
    *password = plat::Utf16ToUtf8(typed);
    return true;
}
