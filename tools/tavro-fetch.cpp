// tavro-fetch URL OUT [--post NAME=VALUE]... [--timeout S] [--deadline S] [--max-bytes N] [--cafile PEM]
// Downloads URL (or posts the fields) through the program's request layer
// and writes the body to OUT as the layer writes downloads: whole, or not
// at all.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/Utf16.h"
#include "http/HttpForm.h"
#include "inet/InetExchange.h"

namespace {

constexpr char kUsage[] =
    "usage: tavro-fetch URL OUT [--post NAME=VALUE]... [--timeout S] [--deadline S] [--max-bytes N] [--cafile PEM]\n"
    "  Writes the response body of URL to OUT. With --post the fields go in a POST\n"
    "  (a NAME beginning with '&' uploads the file VALUE; a NAME ending with ':'\n"
    "  is a request header). --timeout ends a connection attempt or a transfer that\n"
    "  stalls (slower than 512 bytes a second) for S seconds (default 30 and 60);\n"
    "  --deadline ends a transfer that lasts longer than S seconds (default 3600);\n"
    "  --max-bytes refuses a body longer than N bytes (default 2 GiB); --cafile\n"
    "  trusts the authorities in PEM instead of the system's. Exit 0 on success; 1\n"
    "  with the error text, and OUT not written, otherwise.\n";

// A positive number of an option, or 0.
long long PositiveNumber(const char *text) {
    char *end = nullptr;
    const long long n = std::strtoll(text, &end, 10);
    return end != text && *end == '\0' && n > 0 ? n : 0;
}

}  // namespace

int main(int argc, char **argv) {
    std::vector<std::string> positional;
    std::vector<std::pair<std::string, std::string>> fields;
    plat::InetSettings settings = plat::GetInetSettings();
    int64_t maxBytes = kDefaultMaxFileBytes;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if ((arg == "--post" || arg == "--timeout" || arg == "--deadline" || arg == "--max-bytes" ||
             arg == "--cafile") &&
            i + 1 >= argc) {
            std::fputs(kUsage, stderr);
            return 1;
        }
        if (arg == "--post") {
            std::string field = argv[++i];
            size_t equals = field.find('=', 1);
            if (equals == std::string::npos) {
                std::fprintf(stderr, "tavro-fetch: --post takes NAME=VALUE, not %s\n", field.c_str());
                return 1;
            }
            fields.emplace_back(field.substr(0, equals), field.substr(equals + 1));
        } else if (arg == "--timeout") {
            long seconds = std::strtol(argv[++i], nullptr, 10);
            if (seconds <= 0) {
                std::fputs("tavro-fetch: --timeout takes a number of seconds\n", stderr);
                return 1;
            }
            settings.connectTimeoutSeconds = settings.stallSeconds = seconds;
        } else if (arg == "--deadline" || arg == "--max-bytes") {
            const long long n = PositiveNumber(argv[++i]);
            if (n == 0) {
                std::fprintf(stderr, "tavro-fetch: %s takes a positive number\n", arg.c_str());
                return 1;
            }
            if (arg == "--deadline")
                settings.deadlineSeconds = long(n);
            else
                maxBytes = n;
        } else if (arg == "--cafile") {
            settings.caFile = argv[++i];
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 2) {
        std::fputs(kUsage, stderr);
        return 1;
    }
    plat::SetInetSettings(settings);
    std::u16string url = plat::Utf8ToUtf16(positional[0]), out = plat::Utf8ToUtf16(positional[1]);
    CHttpForm form;
    form.maxFileBytes = maxBytes;
    bool ok;
    if (fields.empty()) {
        ok = form.GetToFile(url, out) >= 1;
    } else {
        for (const auto &field : fields) form.SetFieldText(field.first, field.second);
        form.SetFieldText("?CONTENT_FILE?", positional[1]);
        ok = form.Send(url, true);
    }
    if (!ok) {
        std::fprintf(stderr, "tavro-fetch: %s (%d)\n", plat::Utf16ToUtf8(form.errorText).c_str(), form.errorCode);
        return 1;
    }
    return 0;
}
