// Reads and writes annotation models: "--xml FILE" reads an "Annotations"
// document, builds one model per "Annotation" element and writes them back
// to standard output in the program's own form. "--list PDF" lists the
// document's annotations through the editing service, one a line: page,
// index, object number, Subtype, Rect, F and NM, tab-separated.
#include <libxml/tree.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/model/AnnotXml.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "core/DynString.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "document/PageAnnotation.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"
#include "xml/XMLDoc.h"

namespace {

// The PDF annotation flags F; the bits above are the engine's own.
constexpr uint32_t kPdfFlagBits = 0xfff;

int Usage() {
    std::fprintf(stderr, "usage: tavro-annot --xml FILE | --list PDF\n");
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

// Bytes outside printable ASCII, tab and backslash as octal escapes, so a
// line stays one line.
std::string Printable(std::string_view bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += char(c);
        } else {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\%03o", c);
            out += esc;
        }
    }
    return out;
}

int ListAnnotations(const char *path) {
    struct stat st;
    if (stat(path, &st) != 0 || st.st_size >= CDocUpdateEditor::kNoBaseFile) {
        std::fprintf(stderr, "tavro-annot: cannot read %s\n", path);
        return 1;
    }
    auto *doc = new EngineDocument(DynString::fromCStr(path), nullptr, nullptr, nullptr);
    XTavroIncrementalWriter writer{int32_t(st.st_size)};  // owns doc from here
    if (writer.AttachDocument(doc) != xwOk || !doc->isOk() || !doc->getCatalog()) {
        std::fprintf(stderr, "tavro-annot: cannot open %s\n", path);
        return 1;
    }
    CDocUpdateEditor update(nullptr);
    update.AttachWriter(&writer, doc->getXRef()->isEncrypted() ? 1 : 0);
    PageAnnotEditor editor;
    editor.Attach(doc, &update);
    for (int p = 1; p <= doc->getCatalog()->getPageCount(); ++p) {
        tavro::AnnotPageSelection page(editor, p);
        for (int i = 0; i < page.count(); ++i) {
            const PageAnnotation *a = editor.GetAnnot(i);
            const DynString *subtype = editor.GetAnnotSubtype(i);
            std::string name;
            tavro::ScopedValue dict, nm;
            if (a->ref.num > 0) doc->getXRef()->fetch(a->ref.num, a->ref.gen, &dict);
            if (dict->isDict() && dict->dictGetResolved("NM", &nm)->isString())
                name = Printable(nm->getString()->view());
            std::printf("%d\t%d\t%d\t%s\t%g %g %g %g\t%u\t%s\n", p, i, a->ref.num,
                        subtype ? Printable(subtype->view()).c_str() : "", a->rect[0], a->rect[1], a->rect[2],
                        a->rect[3], unsigned(a->flags & kPdfFlagBits), name.c_str());
        }
    }
    editor.Detach();
    update.DetachWriter();
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc == 3 && std::strcmp(argv[1], "--xml") == 0) return WriteModelsXml(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--list") == 0) return ListAnnotations(argv[2]);
    return Usage();
}
