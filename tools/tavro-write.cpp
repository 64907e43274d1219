// Developer tool: rewrites a document through the full writer, optionally
// compacted (object streams, cross-reference stream, unreachable objects
// dropped), decrypted or encrypted with new passwords.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "SaveFailure.h"
#include "book/AppUtils.h"
#include "book/EngineStartup.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/EngineError.h"
#include "core/EngineFiles.h"
#include "document/EngineDocument.h"
#include "writer/XPDEncrypt.h"
#include "writer/XTavroWriter.h"

namespace {

std::string lastMessage;

void RememberMessage(void *data, int category, int64_t position, const char *message) {
    lastMessage = message ? message : "";
    EngineErrorCallback(data, category, position, message);
}

int usage() {
    fprintf(stderr, "usage: tavro-write IN OUT [--password PW] [--compact] [--decrypt] [--keep-streams]\n"
                    "                  [--encrypt rc4-40|rc4-128|aes-128|aes-256 --user U --owner O\n"
                    "                   [--permissions LIST]]\n"
                    "--encrypt writes the document with new passwords; the user password opening it\n"
                    "grants only the permissions in LIST, a comma-separated list of print, modify,\n"
                    "copy, annotate, fill, extract, assemble and print-high (none when absent; the\n"
                    "owner password grants all). Streams without a filter are Flate-compressed unless\n"
                    "--keep-streams is given.\n");
    return 2;
}

// The permission bits a user may be granted, by name.
struct Permission {
    const char *name;
    int32_t bit;
};
constexpr Permission kPermissions[] = {{"print", 1 << 2},     {"modify", 1 << 3},     {"copy", 1 << 4},
                                       {"annotate", 1 << 5},  {"fill", 1 << 8},       {"extract", 1 << 9},
                                       {"assemble", 1 << 10}, {"print-high", 1 << 11}};

// The P value for a comma-separated list of permission names over the
// writer's default (which grants none); false for an unknown name.
bool ParsePermissions(const char *list, int32_t *p) {
    int32_t value = XPDEncrypt::kDefaultPermissions;
    std::string rest = list;
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        const std::string name = rest.substr(0, comma);
        rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
        if (name.empty()) continue;
        bool known = false;
        for (const Permission &perm : kPermissions) {
            if (name == perm.name) {
                value |= perm.bit;
                known = true;
            }
        }
        if (!known) return false;
    }
    *p = value;
    return true;
}

bool ParseAlgorithm(const char *name, int *algorithm, int *bits) {
    struct Choice {
        const char *name;
        int algorithm;
        int bits;
    };
    static const Choice kChoices[] = {
        {"rc4-40", encRC4, 40}, {"rc4-128", encRC4, 128}, {"aes-128", encAES128, 128}, {"aes-256", encAES256, 256}};
    for (const Choice &c : kChoices) {
        if (std::strcmp(c.name, name) == 0) {
            *algorithm = c.algorithm;
            *bits = c.bits;
            return true;
        }
    }
    return false;
}

const char *ResultText(int code) {
    switch (code) {
        case xwCannotOpen: return "cannot create the output file";
        case xwBadDocument: return "the document is not usable";
        case xwCannotEncrypt: return "the document cannot be re-encrypted";
        case xwWriteFailed: return "writing the output failed";
        case xwStopped: return "stopped";
        default: return "cannot write the document";
    }
}

}  // namespace

int main(int argc, char **argv) {
    // The process's temporary folder is made and removed as the program's
    // is, and those of killed runs are swept.
    tavro::EngineGlobalsScope engine;
    SetEngineErrorCallback(RememberMessage, nullptr);
    const char *in = nullptr;
    const char *out = nullptr;
    const char *password = nullptr;
    const char *encryptName = nullptr;
    const char *user = "";
    const char *owner = "";
    const char *permissionList = "";
    bool compactSave = false;
    bool decrypt = false;
    bool keepStreams = false;
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        if (std::strcmp(a, "--password") == 0 && i + 1 < argc) {
            password = argv[++i];
        } else if (std::strcmp(a, "--compact") == 0) {
            compactSave = true;
        } else if (std::strcmp(a, "--decrypt") == 0) {
            decrypt = true;
        } else if (std::strcmp(a, "--keep-streams") == 0) {
            keepStreams = true;
        } else if (std::strcmp(a, "--encrypt") == 0 && i + 1 < argc) {
            encryptName = argv[++i];
        } else if (std::strcmp(a, "--user") == 0 && i + 1 < argc) {
            user = argv[++i];
        } else if (std::strcmp(a, "--permissions") == 0 && i + 1 < argc) {
            permissionList = argv[++i];
        } else if (std::strcmp(a, "--owner") == 0 && i + 1 < argc) {
            owner = argv[++i];
        } else if (a[0] == '-' && a[1]) {
            return usage();
        } else if (!in) {
            in = a;
        } else if (!out) {
            out = a;
        } else {
            return usage();
        }
    }
    if (!in || !out) return usage();
    int algorithm = 0, bits = 0;
    if (encryptName && !ParseAlgorithm(encryptName, &algorithm, &bits)) return usage();
    int32_t permissions = XPDEncrypt::kDefaultPermissions;
    if (!ParsePermissions(permissionList, &permissions)) return usage();

    const tavro::DynStringPtr pw = password ? tavro::MakeDynString(password) : nullptr;
    auto *doc = new EngineDocument(DynString::fromCStr(in), pw.get(), pw.get(), nullptr);
    XTavroWriter writer;
    const int attached = writer.AttachDocument(doc);
    if (attached != xwOk) {
        printf("error: cannot open the document%s%s%s\n", lastMessage.empty() ? "" : " (", lastMessage.c_str(),
               lastMessage.empty() ? "" : ")");
        return 1;
    }
    if (decrypt) writer.RemoveSecurity();
    if (encryptName) {
        auto security = std::make_unique<XPDEncrypt>();
        security->Setup(bits, permissions, owner, user, algorithm, true);
        writer.InstallSecurity(std::move(security));
    }
    if (compactSave) {
        writer.compact = true;
        writer.useXRefStream = true;
        writer.useObjectStreams = true;
        writer.renumber = true;
    }
    // As qpdf does by default: a plain rewrite is no larger for the
    // uncompressed streams of its source.
    writer.compressPlainStreams = keepStreams ? 0 : 1;
    LastSystemErrorCode.store(0);
    const bool existed = access(out, F_OK) == 0;
    const int result = writer.WriteToFile(out);
    if (result != xwOk) {
        fprintf(stderr, "error: %s\n", tavro::SaveFailureText(ResultText(result), out, existed, lastMessage).c_str());
        return 1;
    }
    return 0;
}
