// The command line a GoToR or Launch action builds for a new instance:
// the document's path and the file name it gives (bytes before and after
// the first NUL) become one argument and a page switch, and the program's
// parser must read that argument back as the file and nothing else.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "book/AppUtils.h"
#include "shell/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 1 << 14) return 0;
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    const size_t split = bytes.find('\0');
    const std::string documentPath = split == std::string::npos ? "/docs/a.pdf" : bytes.substr(0, split);
    const std::string name = split == std::string::npos ? bytes : bytes.substr(split + 1);
    if (name.empty() || name.find('\0') != std::string::npos) return 0;
    std::string path = ResolveDocumentPath(documentPath, name);
    if (path.empty()) return 0;
    if (ReadsAsProgramSwitch(path)) path = "/." + path;
    tavro::CommandLineValues values;
    tavro::ParseArguments({"TavroReader", path, "/page:3"}, values);
    if (values.documentPath != path || values.batchMode != tavro::kBatchNone || values.print || values.printTo ||
        !values.mergeFile.empty() || !values.convertSource.empty() || values.memoryOpen ||
        !values.displayPath.empty() || !values.title.empty() || values.startPage != 3)
        std::abort();
    return 0;
}
