#include "view/attach/AttachmentFiles.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "base/Utf16.h"
#include "book/AppUtils.h"

namespace tavro {

namespace {

constexpr int kStrAttachmentTitle = 428;
constexpr const char *kUnsafeNameChars = "\\/:*?\"<>|";

std::string Lower(std::string s) {
    for (char &c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Upper(std::string s) {
    for (char &c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

std::string WithName(const std::string &format, const std::string &text) {
    const size_t at = format.find("%s");
    return at == std::string::npos ? format : format.substr(0, at) + text + format.substr(at + 2);
}

bool IsPdfAttachmentName(const std::string &fileName) {
    return fileName.size() >= 4 && Lower(fileName.substr(fileName.size() - 4)) == ".pdf";
}

std::string CleanAttachmentName(const std::string &fileName) {
    std::string name = fileName;
    for (char &c : name)
        if (c != '\0' && std::strchr(kUnsafeNameChars, c)) c = '_';
    return name;
}

plat::FileDialogRequest AttachmentSaveRequest(const std::string &fileName) {
    const std::string name = CleanAttachmentName(fileName);
    const size_t dot = name.rfind('.');
    const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    plat::FileDialogRequest request;
    request.mode = plat::FileDialogRequest::Mode::Save;
    request.fileName = name;
    request.defaultExtension = Lower(ext);
    if (!ext.empty()) request.filters = {{Upper(ext) + " File", {"*." + Lower(ext)}}};
    return request;
}

std::vector<std::string> PdfAttachmentArguments(const std::string &workFile, const std::string &fileName,
                                                const std::string &fakeName) {
    std::string format = plat::Utf16ToUtf8(LoadResourceString(kStrAttachmentTitle));
    if (format.find("%s") == std::string::npos) format = "Attachment: %s (READONLY)";
    const std::string title = WithName(format, fileName);
    // The switches come first, so the work file is never where the start-up
    // parser looks for batch words.
    return {"/title:" + title, "/fake_pdf:" + fakeName, "/openmem", workFile};
}

}  // namespace tavro
