// Fuzzes CMap and ToUnicode CMap parsing. The first byte picks the form:
//  bits 0-1: 0 an embedded CMap stream, 1-3 ToUnicode text with 8-bit,
//            16-bit or 32-bit codes;
//  bit 2:    the embedded CMap's dictionary uses the base CMap "Base-H".
// A configuration with one small CMap folder is published, so usecmap
// lines naming "Base-H", "Loop-H" or "Base-UCS2" reach real files. Every map
// built is queried over codes taken from the input.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "QuietEngine.h"
#include "ScratchFolder.h"
#include "content/EngineConfig.h"
#include "content/font/CodeToCidMap.h"
#include "content/font/CodeToUnicodeMap.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/EngineError.h"
#include "core/MemStream.h"
#include "core/PDFValue.h"

namespace {

void WriteFile(const std::string &path, const char *text) {
    if (FILE *f = fopen(path.c_str(), "wb")) {
        fputs(text, f);
        fclose(f);
    }
}

std::string gDir;

void RemoveDir() {
    for (const char *n : {"Base-H", "Loop-H", "Base-UCS2", "Adobe-Japan1-UCS2", "fuzz.cfg"})
        unlink((gDir + "/" + n).c_str());
    rmdir(gDir.c_str());
}

void Setup() {
    tavro::fuzz::QuietEngineErrors();
    const std::string d = tavro::fuzz::MakeScratchFolder("fuzz-cmap");
    if (d.empty()) abort();
    gDir = d;
    atexit(RemoveDir);
    WriteFile(d + "/Base-H", "1 begincidrange <8140> <817e> 633 endcidrange 1 begincidchar <20> 1 endcidchar");
    WriteFile(d + "/Loop-H", "/Loop-H usecmap 1 begincidchar <41> 3 endcidchar");
    WriteFile(d + "/Base-UCS2", "1 beginbfrange <0020> <007e> <0020> endbfrange /Base-UCS2 usecmap");
    WriteFile(d + "/Adobe-Japan1-UCS2", "1 beginbfchar <0001> <30420301> endbfchar");
    WriteFile(d + "/fuzz.cfg", ("cMapDir Adobe-Japan1 " + d + "\ntoUnicodeDir " + d + "\n").c_str());
    static EngineConfig *config = new EngineConfig((d + "/fuzz.cfg").c_str());
    tavro::SetEngineConfig(config);
}

void QueryCids(const CodeToCidMap *map, const uint8_t *data, size_t size) {
    const char *p = reinterpret_cast<const char *>(data);
    size_t n = size < 4096 ? size : 4096;
    uint32_t code;
    int used;
    for (size_t i = 0; i < n; i += static_cast<size_t>(used)) {
        map->decode(p + i, static_cast<int>(n - i), &code, &used);
        if (used < 1) abort();
    }
}

void QueryUnicode(CodeToUnicodeMap *map, const uint8_t *data, size_t size) {
    uint32_t out[8];
    for (size_t i = 0; i + 1 < size && i < 4096; i += 2)
        map->mapCode(static_cast<uint32_t>(data[i] << 8 | data[i + 1]), out, 8);
    map->mapCode(0xFFFFFF, out, 8);
    map->mapFromUnicode(0x41);
    map->isKoreanCompatible();
    CodeToUnicodeMap *copy = CodeToUnicodeMap::makeEmpty();
    copy->merge(map);
    copy->overlayNonZero(map);
    copy->release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool ready = (Setup(), true);
    (void)ready;
    if (size < 1) return 0;
    const int mode = data[0];
    ++data;
    --size;
    if ((mode & 3) == 0) {
        char *buf = static_cast<char *>(malloc(size + 1));
        if (size) memcpy(buf, data, size);
        PDFValue dict;
        dict.initDict(nullptr);
        if (mode & 4) {
            PDFValue name;
            name.initName("Base-H");
            dict.getDict()->set("UseCMap", name);
        }
        MemStream *s = new MemStream(buf, 0, static_cast<int>(size), dict, true);
        const tavro::DynStringPtr coll = tavro::MakeDynString("Adobe-Japan1");
        if (tavro::RefPtr<CodeToCidMap> map = CodeToCidMap::parseEmbedded(coll.get(), s)) {
            QueryCids(map.get(), data, size);
        }
        delete s;
    } else {
        std::string text(reinterpret_cast<const char *>(data), size);
        const char *cursor = text.c_str();  // stops at the first NUL
        CodeToUnicodeMap *map = CodeToUnicodeMap::makeEmpty();
        const int bits = (mode & 3) == 1 ? 8 : (mode & 3) == 2 ? 16 : 32;
        map->parseCMapText(tavro::ReadStringSource, &cursor, bits);
        QueryUnicode(map, data, size);
        map->release();
    }
    return 0;
}
