// Arbitrary bytes as a "TAVRO_LINKS" clipboard block from another program:
// the block is parsed (bytes without the format's name get a sound header,
// so that they reach the document), its document written to the paste
// file, and its links pasted onto a page of a small book opened for
// editing, at a few places.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "QuietEngine.h"
#include "ScratchFolder.h"
#include "SmallPdf.h"
#include "annotations/edit/book/EditorAnnotService.h"
#include "book/CPDFBook.h"
#include "book/EngineStartup.h"
#include "book/UpdateEditingService.h"
#include "view/linkedit/LinkClipboard.h"

namespace {

constexpr const char *kHeaderId = "01234567-89ab-cdef-0123-456789abcdef";
constexpr size_t kHeaderLength = 63;

const std::string &Folder() {
    static const std::string folder = [] {
        InitEngineGlobals(nullptr, nullptr);
        std::atexit([] { ShutdownEngineGlobals(); });
        tavro::fuzz::QuietEngineErrors();
        tavro::BookServiceFactory f;
        f.editing = tavro::MakeUpdateEditingService;
        f.annotEditing = tavro::MakeAnnotEditingService;
        tavro::SetBookServiceFactory(f);
        const std::string made = tavro::fuzz::MakeScratchFolder("fuzz-links");
        if (!made.empty()) {
            std::ofstream(made + "/target.pdf", std::ios::binary) << tavro::fuzz::SmallPdf(
                {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] >>"});
        }
        return made;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string &folder = Folder();
    if (folder.empty()) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    if (size < 11 || std::string(reinterpret_cast<const char *>(data), 11) != tavro::kLinkClipboardFormat) {
        std::string header = std::string(tavro::kLinkClipboardFormat) + kHeaderId;
        header.resize(kHeaderLength, '\0');
        bytes.insert(bytes.begin(), header.begin(), header.end());
    }
    const auto block = tavro::ParseLinkBlock(bytes);
    if (!block) return 0;
    const std::string path = tavro::WritePasteFile(folder, *block);
    if (path.empty()) return 0;
    CPDFBook book(kEditorBookName);
    if (book.OpenFile(folder + "/target.pdf") == 1)
        for (double at : {0.0, 150.0, -1e9})
            tavro::PasteAnnotsFromFile(book, 1, path, at < 0 ? nullptr : "Link", at, at, at, at);
    book.CloseDocument();
    unlink(path.c_str());
    return 0;
}
