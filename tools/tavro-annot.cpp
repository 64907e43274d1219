// Reads and writes annotation models: "--xml FILE" reads an "Annotations"
// document, builds one model per "Annotation" element and writes them back
// to standard output in the program's own form. "--list PDF" lists the
// document's annotations through the editing service, one a line: page,
// index, object number, Subtype, Rect, F and NM, tab-separated. "PDF -o OUT
// --delete PAGE INDEX..." removes annotations (with their pop-ups and
// replies) in order and writes an incremental update.
#include <libxml/tree.h>
#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "TavroAnnotStamps.h"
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

int Usage() {
    std::fprintf(stderr, "usage: tavro-annot --xml FILE | --list PDF | PDF -o OUT --delete PAGE INDEX...\n"
                         "       | --image-to-pdf IMAGE OUT | --stamp-add FILE PAGE NAME | --stamp-list\n");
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

// A document opened for editing: the incremental writer over the file, the
// update editor and the annotation editing service bound to it.
class OpenedDocument {
public:
    ~OpenedDocument() {
        editor.Detach();
        if (update) update->DetachWriter();
    }
    bool Open(const char *path) {
        struct stat st;
        if (stat(path, &st) != 0 || st.st_size >= CDocUpdateEditor::kNoBaseFile) {
            std::fprintf(stderr, "tavro-annot: cannot read %s\n", path);
            return false;
        }
        doc = new EngineDocument(DynString::fromCStr(path), nullptr, nullptr, nullptr);
        writer = std::make_unique<XTavroIncrementalWriter>(int32_t(st.st_size));  // owns doc from here
        if (writer->AttachDocument(doc) != xwOk || !doc->isOk() || !doc->getCatalog()) {
            std::fprintf(stderr, "tavro-annot: cannot open %s\n", path);
            return false;
        }
        update = std::make_unique<CDocUpdateEditor>(nullptr);
        update->AttachWriter(writer.get(), doc->getXRef()->isEncrypted() ? 1 : 0);
        editor.Attach(doc, update.get());
        return true;
    }

    EngineDocument *doc = nullptr;
    std::unique_ptr<XTavroIncrementalWriter> writer;
    std::unique_ptr<CDocUpdateEditor> update;
    PageAnnotEditor editor;
};

int ListAnnotations(const char *path) {
    OpenedDocument d;
    if (!d.Open(path)) return 1;
    EngineDocument *doc = d.doc;
    for (int p = 1; p <= doc->getCatalog()->getPageCount(); ++p) {
        tavro::AnnotPageSelection page(d.editor, p);
        for (int i = 0; i < page.count(); ++i) {
            const PageAnnotation *a = d.editor.GetAnnot(i);
            const DynString *subtype = d.editor.GetAnnotSubtype(i);
            std::string name;
            tavro::ScopedValue dict, nm;
            if (a->ref.num > 0) doc->getXRef()->fetch(a->ref.num, a->ref.gen, &dict);
            if (dict->isDict() && dict->dictGetResolved("NM", &nm)->isString())
                name = Printable(nm->getString()->view());
            std::printf("%d\t%d\t%d\t%s\t%g %g %g %g\t%u\t%s\n", p, i, a->ref.num,
                        subtype ? Printable(subtype->view()).c_str() : "", a->rect[0], a->rect[1], a->rect[2],
                        a->rect[3], unsigned(d.editor.GetFlags(i)), name.c_str());
        }
    }
    return 0;
}

// "IN -o OUT --delete PAGE INDEX ...": the edits in order, then an
// incremental update of IN written to OUT.
int EditAnnotations(int argc, char **argv) {
    const char *in = argv[1];
    const char *out = argv[3];
    OpenedDocument d;
    if (!d.Open(in)) return 1;
    for (int i = 4; i < argc; i += 3) {
        if (std::strcmp(argv[i], "--delete") != 0 || i + 2 >= argc) return Usage();
        char *end = nullptr;
        const long page = std::strtol(argv[i + 1], &end, 10);
        const bool pageOk = *end == 0;
        const long index = std::strtol(argv[i + 2], &end, 10);
        if (!pageOk || *end != 0 || page < 1 || page > INT32_MAX || index < 0 || index > INT32_MAX) return Usage();
        tavro::AnnotPageSelection selection(d.editor, int(page));
        if (!selection.locked() || d.editor.RemoveAnnot(int(index)) <= 0) {
            std::fprintf(stderr, "tavro-annot: page %ld has no annotation %ld\n", page, index);
            return 1;
        }
    }
    if (d.update->Save(out, false) <= 0) {
        std::fprintf(stderr, "tavro-annot: cannot write %s\n", out);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    if (const int stamps = tavro::RunStampCommand(argc, argv); stamps >= 0) return stamps;
    if (argc == 3 && std::strcmp(argv[1], "--xml") == 0) return WriteModelsXml(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--list") == 0) return ListAnnotations(argv[2]);
    if (argc >= 7 && std::strcmp(argv[2], "-o") == 0) return EditAnnotations(argc, argv);
    return Usage();
}
