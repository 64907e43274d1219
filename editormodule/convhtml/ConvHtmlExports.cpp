// libConvHtml.so's functions, as Save As Type looks them up: one converter
// for the process, its calls one at a time.
#include <cstring>
#include <memory>
#include <mutex>

#include "editormodule/ConverterApi.h"
#include "editormodule/convhtml/HtmlConverter.h"
#include "ui/core/ModuleLoader.h"

namespace {

// A header longer than this is not a page header: the last one given (or
// the default) stays.
constexpr size_t kMaxHeaderBytes = 1 << 20;

std::mutex converterLock;
std::unique_ptr<tavro::HtmlConverter> converter;

// The folder of this library (the program folder when it is installed
// beside the program), where the engine's Resource folder is.
std::string LibraryFolder() { return plat::LoadedFileFolder(reinterpret_cast<const void *>(&LibraryFolder)); }

tavro::HtmlConverter &Converter() {
    if (!converter) converter = std::make_unique<tavro::HtmlConverter>(LibraryFolder());
    return *converter;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void SetHtmlHeader(const char *header) {
    if (!header) return;
    const size_t length = strnlen(header, kMaxHeaderBytes + 1);
    if (length > kMaxHeaderBytes) return;
    std::lock_guard<std::mutex> hold(converterLock);
    Converter().SetHeader(std::string(header, length));
}

__attribute__((visibility("default"))) int PDFtoHTML(const char *pdfPath, const char *htmlFolder, int page, float scale,
                                                     int, int, float, int, tavro::HtmlErrorRecord *error) {
    int code = tavro::kHtmlBadArguments;
    if (pdfPath && htmlFolder) {
        std::lock_guard<std::mutex> hold(converterLock);
        code = Converter().ConvertPage(pdfPath, htmlFolder, page, scale);
    }
    if (error) error->code = code;
    return code == tavro::kHtmlOk ? 0 : 1;
}

__attribute__((visibility("default"))) void SetHtmlClearMemory() {
    std::lock_guard<std::mutex> hold(converterLock);
    converter.reset();
}
}
