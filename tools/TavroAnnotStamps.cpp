#include "TavroAnnotStamps.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "annotations/stamps/ImageConverter.h"
#include "annotations/stamps/UserStampStore.h"
#include "base/Utf16.h"

namespace tavro {

namespace {

bool IsPdfName(const std::string &path) {
    const size_t dot = path.rfind('.');
    std::string ext = dot == std::string::npos ? "" : path.substr(dot + 1);
    for (char &c : ext) c = char(toupper(static_cast<unsigned char>(c)));
    return ext == "PDF" || ext == "TAVRO";
}

UserStampStore *OpenStore(UserStampStore *store) {
    if (store->Load() == UserStampStore::State::Unreadable) {
        fprintf(stderr, "tavro-annot: %s\n", store->lastError().c_str());
        return nullptr;
    }
    return store;
}

std::string StoreFolder() {
    const std::string index = GetUserStampPath(1);
    return index.empty() ? "" : index.substr(0, index.rfind('/'));
}

}  // namespace

int RunStampCommand(int argc, char **argv) {
    if (argc < 2) return -1;
    const std::string command = argv[1];
    if (command == "--image-to-pdf" && argc == 4) {
        if (RunImageConverter(argv[2], argv[3])) return 0;
        fprintf(stderr, "tavro-annot: Unable to save the image.\n");
        return 1;
    }
    if ((command == "--stamp-add" && argc == 5) || (command == "--stamp-list" && argc == 2)) {
        const std::string folder = StoreFolder();
        if (folder.empty()) {
            fprintf(stderr, "tavro-annot: no data folder for the stamps\n");
            return 1;
        }
        UserStampStore store(folder);
        if (!OpenStore(&store)) return 1;
        if (command == "--stamp-add") {
            char *end = nullptr;
            const long page = strtol(argv[3], &end, 10);
            const std::u16string name = plat::Utf8ToUtf16(argv[4]);
            if (*end != 0 || page < 1 || page > 1000000) return 2;
            const bool added =
                IsPdfName(argv[2]) ? store.AddFromPdf(argv[2], int(page), name) : store.AddFromImage(argv[2], name);
            if (!added) {
                fprintf(stderr, "tavro-annot: %s\n", store.lastError().c_str());
                return 1;
            }
        }
        for (const StampRecord &r : store.records())
            printf("%s\t%s\t%s\n", plat::Utf16ToUtf8(r.page).c_str(), plat::Utf16ToUtf8(r.name).c_str(),
                   plat::Utf16ToUtf8(r.file).c_str());
        return 0;
    }
    return -1;
}

}  // namespace tavro
