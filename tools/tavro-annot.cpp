// Reads and writes annotation models: "--xml FILE" reads an "Annotations"
// document, builds one model per "Annotation" element and writes them back
// to standard output in the program's own form. "--list PDF" lists the
// document's annotations through the editing service, one a line: page,
// index, object number, Subtype, Rect, F and NM, tab-separated. "PDF -o OUT
// EDIT..." creates, changes and removes annotations (with their pop-ups and
// replies) in order and writes an incremental update.
#include <libxml/tree.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "TavroAnnotModels.h"
#include "TavroAnnotPane.h"
#include "TavroAnnotStamps.h"
#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/load/LoadingAnnotManager.h"
#include "annotations/model/AnnotXml.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "base/Utf16.h"
#include "book/EngineStartup.h"
#include "core/DynString.h"
#include "core/XRefTable.h"
#include "document/CFontManager.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "document/PageAnnotation.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"
#include "xml/XMLDoc.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: tavro-annot --xml FILE | --list PDF | PDF -o OUT EDIT...\n"
                         "edits, in order: --create PAGE SUBTYPE X0,Y0,X1,Y1 | --delete PAGE INDEX |\n"
                         "  --color|--opacity|--border|--rect|--points|--contents PAGE INDEX VALUE\n"
                         "  (colour R,G,B in 0..1, border WIDTH[,DASH...], INDEX \"new\" the last created)\n"
                         "       tavro-annot --models PDF [-p N] | PDF -o OUT --create-models FILE.xml\n"
                         "       tavro-annot PDF --draw PAGE -r DPI -o OUT.png\n"
                         "       tavro-annot PDF --pane-tree page|date|author|type\n"
                         "       tavro-annot PDF -o OUT --reply PAGE INDEX TEXT | --delete-reply PAGE INDEX\n"
                         "       tavro-annot --image-to-pdf IMAGE OUT | --stamp-add FILE PAGE NAME | --stamp-list\n");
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
        if (stat(path, &st) != 0 || st.st_size >= tavro::kMaxFileOffset) {
            std::fprintf(stderr, "tavro-annot: cannot read %s\n", path);
            return false;
        }
        doc = new EngineDocument(DynString::fromCStr(path), nullptr, nullptr, nullptr);
        writer = std::make_unique<XTavroIncrementalWriter>(int64_t(st.st_size));  // owns doc from here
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

// Numbers separated by commas, all finite; false for anything else.
bool ParseNumbers(const char *text, std::vector<double> *out) {
    out->clear();
    const char *p = text;
    while (*p) {
        char *end = nullptr;
        const double v = std::strtod(p, &end);
        if (end == p || !std::isfinite(v)) return false;
        out->push_back(v);
        p = end;
        if (*p == ',') {
            ++p;
            if (!*p) return false;
        } else if (*p) {
            return false;
        }
    }
    return !out->empty();
}

bool ParseInt(const char *text, long low, long high, long *out) {
    char *end = nullptr;
    errno = 0;
    *out = std::strtol(text, &end, 10);
    return end != text && *end == 0 && errno == 0 && *out >= low && *out <= high;
}

// The colour of annotations made by --create.
constexpr int kCreatedRed = 255, kCreatedGreen = 0, kCreatedBlue = 0;

int Fail(const char *what, long page, const char *index) {
    std::fprintf(stderr, "tavro-annot: %s on page %ld, annotation %s\n", what, page, index);
    return 1;
}

// "IN -o OUT EDIT...": the edits in order, then an incremental update of IN
// written to OUT. INDEX "new" names the annotation the last --create made.
int EditAnnotations(int argc, char **argv) {
    const char *in = argv[1];
    const char *out = argv[3];
    OpenedDocument d;
    if (!d.Open(in)) return 1;
    // Made annotations carry the profile's talker name, as in the program.
    d.editor.SetDefaultAuthorName(tavro::BookTalkService().AuthorName());
    const int pages = d.doc->getCatalog()->getPageCount();
    int createdNum = 0;
    long createdPage = 0;
    for (int i = 4; i < argc;) {
        const std::string option = argv[i];
        const int operands = option == "--delete" ? 2 : 3;
        if (i + operands >= argc) return Usage();
        long page = 0;
        if (!ParseInt(argv[i + 1], 1, pages, &page)) {
            if (!ParseInt(argv[i + 1], 1, INT32_MAX, &page)) return Usage();
            std::fprintf(stderr, "tavro-annot: %s has no page %ld\n", in, page);
            return 1;
        }
        tavro::AnnotPageSelection selection(d.editor, int(page));
        if (!selection.locked()) {
            std::fprintf(stderr, "tavro-annot: cannot select page %ld\n", page);
            return 1;
        }
        if (option == "--create") {
            std::vector<double> box;
            if (!ParseNumbers(argv[i + 3], &box) || box.size() != 4) return Usage();
            createdNum = d.editor.CreateBoxAnnot(argv[i + 2], kCreatedRed, kCreatedGreen, kCreatedBlue, u"", u"",
                                                 box[0], box[1], box[2], box[3], 1);
            if (createdNum <= 0) {
                std::fprintf(stderr, "tavro-annot: cannot create a %s annotation on page %ld\n", argv[i + 2], page);
                return 1;
            }
            createdPage = page;
            i += 4;
            continue;
        }
        // The annotation: an index, or the one --create made.
        int index = -1;
        long number = 0;
        if (std::strcmp(argv[i + 2], "new") == 0) {
            if (createdNum > 0 && createdPage == page) index = d.editor.FindAnnotByObjNum(createdNum);
        } else if (ParseInt(argv[i + 2], 0, INT32_MAX, &number)) {
            index = number < d.editor.GetAnnotCount() ? int(number) : -1;
        } else {
            return Usage();
        }
        if (index < 0) return Fail("no such annotation", page, argv[i + 2]);
        if (option == "--delete") {
            if (d.editor.RemoveAnnot(index) <= 0) return Fail("cannot remove", page, argv[i + 2]);
            i += 3;
            continue;
        }
        const char *value = argv[i + 3];
        std::vector<double> n;
        int done = 0;
        if (option == "--color") {
            if (!ParseNumbers(value, &n) || n.size() != 3) return Usage();
            done = d.editor.SetColor(index, n[0], n[1], n[2]);
        } else if (option == "--opacity") {
            if (!ParseNumbers(value, &n) || n.size() != 1 || n[0] < 0 || n[0] > 1) return Usage();
            done = d.editor.SetOpacity(index, n[0]);
        } else if (option == "--border") {
            if (!ParseNumbers(value, &n) || n[0] < 0) return Usage();
            const bool dashed = n.size() > 1;
            done = d.editor.SetBorder(index, dashed ? AnnotBorderStyle::dashed : AnnotBorderStyle::solid,
                                      dashed ? n.data() + 1 : nullptr, int(n.size()) - 1, n[0]);
        } else if (option == "--rect") {
            if (!ParseNumbers(value, &n) || n.size() != 4) return Usage();
            done = d.editor.SetRect(index, false, n[0], n[1], n[2], n[3]);
        } else if (option == "--points") {
            if (!ParseNumbers(value, &n) || n.size() % 2 != 0) return Usage();
            done = d.editor.SetPoints(index, n.data(), int(n.size() / 2), true);
        } else if (option == "--contents") {
            done = d.editor.SetContents(index, plat::Utf8ToUtf16(value));
        } else {
            return Usage();
        }
        if (done <= 0) return Fail(("cannot apply " + option).c_str(), page, argv[i + 2]);
        i += 4;
    }
    // Fonts the appearances used are written out before the update.
    if (CFontManager *fonts = d.update->GetFontManager()) fonts->FinishFonts();
    if (d.update->Save(out, false) <= 0) {
        std::fprintf(stderr, "tavro-annot: cannot write %s\n", out);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    // The engine started once for the run: appearance text needs its font
    // tables.
    tavro::EngineGlobalsScope engine;
    if (const int models = tavro::RunAnnotModelsTool(argc, argv); models >= 0) return models;
    if (const int stamps = tavro::RunStampCommand(argc, argv); stamps >= 0) return stamps;
    if (const int pane = tavro::RunAnnotPaneTool(argc, argv); pane >= 0) return pane;
    if (argc == 3 && std::strcmp(argv[1], "--xml") == 0) return WriteModelsXml(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--list") == 0) return ListAnnotations(argv[2]);
    if (argc >= 7 && std::strcmp(argv[2], "-o") == 0) return EditAnnotations(argc, argv);
    return Usage();
}
