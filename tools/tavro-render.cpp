// Developer tool: renders PDF pages to PNG/PPM files and prints document
// information. It grows with the engine; options it cannot serve yet are
// refused with a clear message.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/Utf16.h"
#include "book/AppUtils.h"
#include "core/DynString.h"
#include "core/EngineError.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "document/PageLabelRun.h"

namespace {

std::string lastMessage;

// Keeps the engine's last message for the error line; only what the
// application would show (internal errors) is shown while the document
// opens, since damaged files report a lot on their way.
void RememberMessage(void *data, int category, int64_t position, const char *message) {
    lastMessage = message ? message : "";
    EngineErrorCallback(data, category, position, message);
}

int usage() {
    fprintf(stderr, "usage: tavro-render --info file.pdf [--password PW]\n"
                    "       tavro-render [-o outdir] [-r dpi] file.pdf   (page rendering: not available yet)\n"
                    "       tavro-render --can-open   (exit 0 when documents can be opened)\n");
    return 2;
}

const char *ErrorText(int code) {
    switch (code) {
        case docErrOpenFile: return "cannot open the file";
        case docErrCatalog: return "cannot read the page catalog";
        case docErrXRef: return "cannot read the cross-reference table (not a PDF file, or badly damaged)";
        case docErrEncrypted: return "the document is encrypted and the password is missing or wrong";
        default: return "cannot open the document";
    }
}

// At most two decimals, no trailing zeros, independent of the locale.
std::string FormatPoints(double v) {
    // Out of the range of exact hundredths: whole points are plenty.
    if (!(std::fabs(v) < 1e15)) {
        char big[400];
        snprintf(big, sizeof big, "%.0f", std::isfinite(v) ? v : 0.0);
        return big;
    }
    long long hundredths = static_cast<long long>(v * 100 + (v < 0 ? -0.5 : 0.5));
    const bool negative = hundredths < 0;
    if (negative) hundredths = -hundredths;
    char buf[40];
    const int frac = int(hundredths % 100);
    if (frac == 0)
        snprintf(buf, sizeof buf, "%s%lld", negative ? "-" : "", hundredths / 100);
    else if (frac % 10 == 0)
        snprintf(buf, sizeof buf, "%s%lld.%d", negative ? "-" : "", hundredths / 100, frac / 10);
    else
        snprintf(buf, sizeof buf, "%s%lld.%02d", negative ? "-" : "", hundredths / 100, frac);
    return buf;
}

std::string PageLabel(DocCatalog *catalog, int page) {
    if (!catalog->getPageLabels()) return "-";
    const PageLabelRun *run = catalog->findLabelRun(page);
    if (!run) return std::to_string(page);
    const int n = run->formatLabel(page, nullptr, 0);
    std::u16string text(size_t(n), u'\0');
    run->formatLabel(page, text.data(), n);
    return plat::Utf16ToUtf8(text);
}

int PrintInfo(const char *path, const char *password) {
    SetEngineErrorCallback(RememberMessage, nullptr);
    DynString *pw = password ? DynString::fromCStr(password) : nullptr;
    auto *doc = new EngineDocument(DynString::fromCStr(path), pw, pw, nullptr);
    DeleteDynString(pw);
    if (!doc->isOk()) {
        printf("error: %s", ErrorText(doc->getErrorCode()));
        if (!lastMessage.empty()) printf(" (%s)", lastMessage.c_str());
        printf("\n");
        delete doc;
        return 1;
    }
    DocCatalog *catalog = doc->getCatalog();
    const int count = catalog->getPageCount();
    printf("pages: %d\n", count);
    for (int i = 1; i <= count; ++i) {
        const DocPage *page = catalog->getPage(i);
        const double *box = page->getCropBox();
        printf("page %d: %s x %s rotate %d label %s\n", i, FormatPoints(box[2] - box[0]).c_str(),
               FormatPoints(box[3] - box[1]).c_str(), page->getRotate(), PageLabel(catalog, i).c_str());
    }
    printf("encrypted: %s\n", doc->getXRef()->isEncrypted() ? "yes" : "no");
    printf("repaired: %s\n", doc->getXRef()->isRebuilt() ? "yes" : "no");
    delete doc;
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    SetEngineErrorCallback(EngineErrorCallback, nullptr);
    if (argc < 2) return usage();
    if (strcmp(argv[1], "--can-open") == 0) return 0;

    bool info = false;
    const char *file = nullptr;
    const char *password = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--info") == 0) {
            info = true;
        } else if (strcmp(argv[i], "--password") == 0 && i + 1 < argc) {
            password = argv[++i];
        } else if ((strcmp(argv[i], "-o") == 0 || strcmp(argv[i], "-r") == 0) && i + 1 < argc) {
            ++i;
        } else if (argv[i][0] == '-' && argv[i][1]) {
            return usage();
        } else if (!file) {
            file = argv[i];
        } else {
            return usage();
        }
    }
    if (!file) return usage();
    if (!info) {
        fprintf(stderr, "tavro-render: page rendering is not available in this build yet; try --info\n");
        return 1;
    }
    return PrintInfo(file, password);
}
