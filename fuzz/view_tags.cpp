// Arbitrary bytes read as the stored forms of the coloured bookmark tags: a
// "ColoredBookmark" block after the PDF data, a ".bmk" file (written into a
// scratch folder), and "Title=" text in a legacy code page.
#include <cstdint>
#include <cstdio>
#include <string>

#include "ScratchFolder.h"
#include "view/tags/CUserTagManager.h"
#include "view/tags/SystemCodePage.h"

namespace {

// Pages the fuzzed document has.
constexpr int kPages = 40;

const std::string &Scratch() {
    static const std::string folder = tavro::fuzz::MakeScratchFolder("view-tags");
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    CUserTagManager tags([] { return kPages; });
    tags.Serialize(bytes);
    tavro::SystemCodePageToUtf16(bytes, "ko_KR");
    tavro::SystemCodePageToUtf16(bytes, "ja_JP");
    if (Scratch().empty()) return 0;
    const std::string path = Scratch() + "/in.bmk";
    if (FILE *f = fopen(path.c_str(), "wb")) {
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
        tags.ImportFromFile(path);
        tags.ExportToFile(Scratch() + "/out.bmk");
    }
    return 0;
}
