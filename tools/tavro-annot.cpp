// Reads and writes annotation models: "--xml FILE" reads an "Annotations"
// document, builds one model per "Annotation" element and writes them back
// to standard output in the program's own form.
#include <libxml/tree.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "annotations/model/AnnotXml.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "xml/XMLDoc.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: tavro-annot --xml FILE\n");
    return 2;
}

int WriteModelsXml(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "tavro-annot: cannot read %s\n", path.c_str());
        return 1;
    }
    std::stringstream bytes;
    bytes << in.rdbuf();
    CXMLDoc source;
    plat::XmlDocumentRef d = source.LoadEncodedString(bytes.str());
    xmlNodePtr root = d ? tavro::SelectElement(*d, "Annotations") : nullptr;
    if (!root) {
        std::fprintf(stderr, "tavro-annot: %s holds no \"Annotations\" document\n", path.c_str());
        return 1;
    }
    CTavroAnnotManager manager;
    xmlDocPtr out = xmlNewDoc(BAD_CAST "1.0");
    xmlNodePtr outRoot = xmlNewDocNode(out, nullptr, BAD_CAST "Annotations", nullptr);
    xmlDocSetRootElement(out, outRoot);
    int failures = 0;
    for (xmlNodePtr e : tavro::XmlChildren(root, "Annotation")) {
        // Each element goes through the model's own XML text.
        xmlBufferPtr buffer = xmlBufferCreate();
        xmlNodeDump(buffer, d->raw(), e, 0, 0);
        const std::string text(reinterpret_cast<const char *>(xmlBufferContent(buffer)),
                               size_t(xmlBufferLength(buffer)));
        xmlBufferFree(buffer);
        std::unique_ptr<CTavroAnnotation> model(manager.ModelFromXml(text));
        if (!model) {
            ++failures;
            continue;
        }
        model->WriteXml(out, tavro::XmlAppendChild(out, outRoot, "Annotation"));
    }
    xmlChar *mem = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(out, &mem, &size, "UTF-8", 1);
    if (mem) std::fwrite(mem, 1, size_t(size), stdout);
    xmlFree(mem);
    xmlFreeDoc(out);
    if (failures) std::fprintf(stderr, "tavro-annot: %d elements of an unknown type left out\n", failures);
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc == 3 && std::strcmp(argv[1], "--xml") == 0) return WriteModelsXml(argv[2]);
    return Usage();
}
