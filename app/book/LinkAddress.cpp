#include "book/LinkAddress.h"

#include <algorithm>
#include <cctype>

namespace tavro {

namespace {

constexpr int kHexBase = 16;
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;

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

}  // namespace

std::string AsciiLower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

LinkAddressKind ClassifyLinkAddress(const std::string &uri, std::string *path) {
    if (std::any_of(uri.begin(), uri.end(), [](char c) {
            return (unsigned char)c < kFirstPrintable || (unsigned char)c == kDelete || c == ' ';
        }))
        return LinkAddressKind::Invalid;
    const size_t colon = uri.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha((unsigned char)uri[0]))
        return LinkAddressKind::Invalid;
    for (size_t i = 1; i < colon; ++i) {
        const char c = uri[i];
        if (!std::isalnum((unsigned char)c) && c != '+' && c != '-' && c != '.') return LinkAddressKind::Invalid;
    }
    const std::string scheme = AsciiLower(uri.substr(0, colon));
    const std::string rest = uri.substr(colon + 1);
    const bool authority = rest.compare(0, 2, "//") == 0;
    const std::string host = authority ? rest.substr(2, rest.find_first_of("/?#", 2) - 2) : std::string();
    if (scheme == "http" || scheme == "https")
        return authority && !host.empty() ? LinkAddressKind::Web : LinkAddressKind::Invalid;
    if (scheme == "mailto") return rest.empty() ? LinkAddressKind::Invalid : LinkAddressKind::Mail;
    if (scheme != "file") return LinkAddressKind::Invalid;
    std::string encoded = rest;
    if (authority) {
        // Only this machine's files.
        if (!host.empty() && AsciiLower(host) != "localhost") return LinkAddressKind::Invalid;
        encoded = rest.substr(2 + host.size());
    }
    if (encoded.empty() || !PercentDecode(encoded, path) || path->empty()) return LinkAddressKind::Invalid;
    return LinkAddressKind::File;
}

}  // namespace tavro
