// Launch and URI actions: a program or file the document names is never
// opened without the user's Yes, asked at most once per gesture of the user; a PDF opens in a new instance of this
// program with the path as one argument it reads as a file; other files and
// web and mail addresses go to the desktop's opener as one argument, never
// through a shell; every other address is refused.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>

#include "base/Utf16.h"
#include "book/AppUtils.h"
#include "book/CPDFBook.h"
#include "book/LinkAddress.h"
#include "book/OutsideRequest.h"
#include "document/LinkAction.h"
#include "ui/core/Launcher.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"
#include "ui/core/UserGesture.h"
#include "view/linklayer/CLayerLink.h"

namespace {

constexpr char kPdfSuffix[] = ".pdf";
constexpr char kWebPrefix[] = "www.";

bool StartsWithNoCase(const std::string &text, const std::string &prefix) {
    return text.size() >= prefix.size() && tavro::AsciiLower(text.substr(0, prefix.size())) == prefix;
}

std::string Utf8Of(const tavro::DocumentText &text) {
    return text.isSet() ? plat::Utf16ToUtf8(PdfTextToWide(text.get())) : std::string();
}

// A box after the user agreed (why a start failed): its Ok is no gesture
// for the document's next request.
void Tell(const std::string &text) {
    plat::Prompt *prompt = plat::services().prompt;
    if (!prompt) return;
    plat::MessageBoxRequest request;
    request.text = text;
    prompt->messageBox(request);
    plat::SpendUserGesture();
}

}  // namespace

int CLayerLink::RunLinkAction(LinkAction *action) {
    if (!action) return 0;
    if (action->GetKind() == actionLaunch) {
        RunLaunch(Utf8Of(static_cast<LinkLaunch *>(action)->fileName));
        return 1;
    }
    if (action->GetKind() == actionURI) {
        RunUri(Utf8Of(static_cast<LinkURI *>(action)->uri));
        return 1;
    }
    return 0;
}

void CLayerLink::RunLaunch(const std::string &fileName) {
    if (fileName.empty() || !m_book) return;
    const std::string path = ResolveDocumentPath(plat::Utf16ToUtf8(m_book->GetFilePath()), fileName);
    if (tavro::AskOutsideRequest(FormatResourceString(tavro::kLaunchQuestion, path), plat::Buttons::YesNo,
                                 plat::Icon::Warning) != plat::Answer::Yes)
        return;
    StartTarget(path);
}

void CLayerLink::StartTarget(const std::string &path) {
    plat::Launcher *launcher = plat::services().launcher;
    if (!launcher) return;
    const bool pdf = path.size() >= 4 && tavro::AsciiLower(path.substr(path.size() - 4)) == kPdfSuffix;
    bool started = false;
    if (pdf) {
        // One argument that the command line reads as the file, never as a
        // switch; an absolute path that looks like one is written another way.
        started = launcher->startSelf({ReadsAsProgramSwitch(path) ? "/." + path : path});
    } else {
        started = launcher->open(path, std::string());
    }
    if (started) return;
    std::error_code error;
    const bool present = std::filesystem::exists(path, error);
    const std::u16string reason = FormatSystemErrorText(present ? EACCES : ENOENT);
    Tell(plat::Utf16ToUtf8(reason));
}

void CLayerLink::RunUri(std::string uri) {
    if (uri.empty()) return;
    if (StartsWithNoCase(uri, kWebPrefix)) uri = "http://" + uri;
    std::string path;
    switch (tavro::ClassifyLinkAddress(uri, &path)) {
        case tavro::LinkAddressKind::Web:
        case tavro::LinkAddressKind::Mail:
            if (tavro::AskOutsideRequest(FormatResourceString(tavro::kAddressQuestion, uri), plat::Buttons::YesNo,
                                         plat::Icon::Question) == plat::Answer::Yes)
                if (plat::Launcher *launcher = plat::services().launcher) launcher->open(uri, std::string());
            return;
        case tavro::LinkAddressKind::File: RunLaunch(path); return;
        case tavro::LinkAddressKind::Invalid:
            tavro::AskOutsideRequest(FormatResourceString(tavro::kAddressRefused, uri), plat::Buttons::Ok,
                                     plat::Icon::Error);
            return;
    }
}
