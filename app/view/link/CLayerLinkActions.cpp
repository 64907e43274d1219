// Launch and URI actions: a program or file the document names is never
// opened without the user's Yes; a PDF opens in a new instance of this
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
#include "document/LinkAction.h"
#include "ui/core/Launcher.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"
#include "view/link/CLayerLink.h"

namespace {

constexpr char kPdfSuffix[] = ".pdf";
constexpr char kWebPrefix[] = "www.";
constexpr int kHexBase = 16;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

bool StartsWithNoCase(const std::string &text, const std::string &prefix) {
    return text.size() >= prefix.size() && Lower(text.substr(0, prefix.size())) == prefix;
}

std::string Utf8Of(const tavro::DocumentText &text) {
    return text.isSet() ? plat::Utf16ToUtf8(PdfTextToWide(text.get())) : std::string();
}

// A resource text with its "%s" replaced by the argument.
std::string FormatResource(int id, const std::string &argument) {
    std::string text = plat::Utf16ToUtf8(LoadResourceString(id));
    if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, argument);
    return text;
}

plat::Answer Ask(const std::string &text, plat::Buttons buttons, plat::Icon icon) {
    plat::Prompt *prompt = plat::services().prompt;
    if (!prompt) return plat::Answer::No;
    plat::MessageBoxRequest request;
    request.text = text;
    request.buttons = buttons;
    request.icon = icon;
    return prompt->messageBox(request);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = char(std::tolower((unsigned char)c));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// %XX escapes decoded; false for a bad escape or a decoded NUL.
bool PercentDecode(const std::string &in, std::string *out) {
    out->clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out->push_back(in[i]);
            continue;
        }
        if (i + 2 >= in.size()) return false;
        const int hi = HexValue(in[i + 1]), lo = HexValue(in[i + 2]);
        if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return false;
        out->push_back(char(hi * kHexBase + lo));
        i += 2;
    }
    return true;
}

enum class UriKind { Invalid, Web, Mail, File };

// The kind of an address and, for a file address, its path.
UriKind ClassifyUri(const std::string &uri, std::string *path) {
    if (std::any_of(uri.begin(), uri.end(), [](char c) { return (unsigned char)c < 0x20 || c == 0x7F || c == ' '; }))
        return UriKind::Invalid;
    const size_t colon = uri.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha((unsigned char)uri[0])) return UriKind::Invalid;
    for (size_t i = 1; i < colon; ++i) {
        const char c = uri[i];
        if (!std::isalnum((unsigned char)c) && c != '+' && c != '-' && c != '.') return UriKind::Invalid;
    }
    const std::string scheme = Lower(uri.substr(0, colon));
    const std::string rest = uri.substr(colon + 1);
    const bool authority = rest.compare(0, 2, "//") == 0;
    const std::string host = authority ? rest.substr(2, rest.find_first_of("/?#", 2) - 2) : std::string();
    if (scheme == "http" || scheme == "https") return authority && !host.empty() ? UriKind::Web : UriKind::Invalid;
    if (scheme == "mailto") return rest.empty() ? UriKind::Invalid : UriKind::Mail;
    if (scheme != "file") return UriKind::Invalid;
    std::string encoded = rest;
    if (authority) {
        // Only this machine's files.
        if (!host.empty() && Lower(host) != "localhost") return UriKind::Invalid;
        encoded = rest.substr(2 + host.size());
    }
    if (encoded.empty() || !PercentDecode(encoded, path) || path->empty()) return UriKind::Invalid;
    return UriKind::File;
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
    if (Ask(FormatResource(kLaunchQuestion, path), plat::Buttons::YesNo, plat::Icon::Warning) != plat::Answer::Yes)
        return;
    StartTarget(path);
}

void CLayerLink::StartTarget(const std::string &path) {
    plat::Launcher *launcher = plat::services().launcher;
    if (!launcher) return;
    const bool pdf = path.size() >= 4 && Lower(path.substr(path.size() - 4)) == kPdfSuffix;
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
    Ask(plat::Utf16ToUtf8(reason), plat::Buttons::Ok, plat::Icon::None);
}

void CLayerLink::RunUri(std::string uri) {
    if (uri.empty()) return;
    if (StartsWithNoCase(uri, kWebPrefix)) uri = "http://" + uri;
    std::string path;
    switch (ClassifyUri(uri, &path)) {
        case UriKind::Web:
        case UriKind::Mail:
            if (Ask(FormatResource(kAddressQuestion, uri), plat::Buttons::YesNo, plat::Icon::Question) ==
                plat::Answer::Yes)
                if (plat::Launcher *launcher = plat::services().launcher) launcher->open(uri, std::string());
            return;
        case UriKind::File: RunLaunch(path); return;
        case UriKind::Invalid: Ask(FormatResource(kAddressRefused, uri), plat::Buttons::Ok, plat::Icon::Error); return;
    }
}
