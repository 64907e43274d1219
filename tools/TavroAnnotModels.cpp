#include "TavroAnnotModels.h"

#include <libxml/tree.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PngFile.h"
#include "annotations/edit/book/EditorAnnotService.h"
#include "annotations/load/AnnotWriter.h"
#include "annotations/load/LoadingAnnotManager.h"
#include "annotations/model/AnnotXml.h"
#include "base/Utf16.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/UpdateEditingService.h"
#include "gdiplus/GpGraphics.h"
#include "xml/XMLDoc.h"

namespace tavro {

namespace {

constexpr int kMaxDpi = 2400;
constexpr uint32_t kWhite = 0xFFFFFFFF;

bool ReadNumber(const char *text, long low, long high, long *out) {
    char *end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < low || v > high) return false;
    *out = v;
    return true;
}

// The name and the contents, which the model's own XML leaves to its talk.
void WriteTexts(xmlDocPtr doc, xmlNodePtr e, const CTavroAnnotation &model) {
    XmlSetText(e, "name", model.name);
    if (!model.contents.empty()) XmlSetElementText(XmlAppendChild(doc, e, "Contents"), model.contents);
}

void ReadTexts(xmlNodePtr e, CTavroAnnotation *model) {
    if (XmlHas(e, "name")) model->SetName(XmlGetText(e, "name"));
    if (xmlNodePtr contents = XmlFirstChild(e, "Contents")) {
        xmlChar *text = xmlNodeGetContent(contents);
        if (text) model->SetContents(plat::Utf8ToUtf16(reinterpret_cast<const char *>(text)));
        xmlFree(text);
    }
}

int PrintModels(const char *path, long page) {
    ModelBook b;
    if (!b.Open(path) || !b.Manager()) return 1;
    LoadingAnnotManager *m = b.Manager();
    m->LoadPageModels(0);
    xmlDocPtr out = xmlNewDoc(BAD_CAST "1.0");
    xmlNodePtr root = xmlNewDocNode(out, nullptr, BAD_CAST "Annotations", nullptr);
    xmlDocSetRootElement(out, root);
    for (int i = 0; i < m->GetCount(); ++i) {
        CTavroAnnotation *model = m->GetAnnotation(i);
        if (!model || (page > 0 && model->page != page)) continue;
        xmlNodePtr e = XmlAppendChild(out, root, "Annotation");
        model->WriteXml(out, e);
        WriteTexts(out, e, *model);
    }
    xmlChar *mem = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(out, &mem, &size, "UTF-8", 1);
    if (mem) std::fwrite(mem, 1, size_t(size), stdout);
    xmlFree(mem);
    xmlFreeDoc(out);
    return 0;
}

int CreateModels(const char *in, const char *out, const char *xmlPath) {
    std::ifstream file(xmlPath, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    CXMLDoc source;
    plat::XmlDocumentRef d = file ? source.LoadEncodedString(bytes.str()) : plat::XmlDocumentRef();
    xmlNodePtr root = d ? SelectElement(*d, "Annotations") : nullptr;
    if (!root) {
        std::fprintf(stderr, "tavro-annot: %s holds no \"Annotations\" document\n", xmlPath);
        return 1;
    }
    ModelBook b;
    if (!b.Open(in) || !b.Manager()) return 1;
    LoadingAnnotManager *m = b.Manager();
    PageAnnotEditor *editor = m->Editor();
    const int pages = b.book->m_renderer ? b.book->m_renderer->m_pageCount.load() : 0;
    int failures = 0;
    for (xmlNodePtr e : XmlChildren(root, "Annotation")) {
        xmlBufferPtr buffer = xmlBufferCreate();
        xmlNodeDump(buffer, d->raw(), e, 0, 0);
        const std::string text(reinterpret_cast<const char *>(xmlBufferContent(buffer)),
                               size_t(xmlBufferLength(buffer)));
        xmlBufferFree(buffer);
        std::unique_ptr<CTavroAnnotation> model(m->ModelFromXml(text));
        if (!model || model->page < 1 || model->page > pages) {
            ++failures;
            continue;
        }
        ReadTexts(e, model.get());
        model->annotNumber = 0;
        CTavroAnnotation *placed = model.get();
        m->AddAnnotation(std::move(model));
        if (CreatePdfAnnot(*m, editor, placed) <= 0 || WriteModel(*m, editor, placed, 0, 1) <= 0) ++failures;
    }
    if (!b.book->m_editing || b.book->m_editing->SaveUpdate(out) <= 0) {
        std::fprintf(stderr, "tavro-annot: cannot write %s\n", out);
        return 1;
    }
    if (failures) std::fprintf(stderr, "tavro-annot: %d elements were not created\n", failures);
    return failures ? 1 : 0;
}

int DrawModels(const char *path, long page, long dpi, const char *png) {
    ModelBook b;
    if (!b.Open(path) || !b.Manager()) return 1;
    LoadingAnnotManager *m = b.Manager();
    m->LoadPageModels(int(page));
    CMyPDF *pdf = b.book->m_renderer.get();
    if (!pdf || page > pdf->m_pageCount.load()) {
        std::fprintf(stderr, "tavro-annot: %s has no page %ld\n", path, page);
        return 1;
    }
    pdf->m_resolution = double(dpi);
    int w = 0, h = 0;
    pdf->GetPageSizePixels(double(dpi), int(page), 0, &w, &h);
    std::unique_ptr<plat::Bitmap> image = plat::Bitmap::Create(w, h, plat::PixelFormat32bppARGB);
    if (!image) {
        std::fprintf(stderr, "tavro-annot: a page of %d x %d pixels is too large\n", w, h);
        return 1;
    }
    plat::Graphics::FromImage(image.get())->Clear(kWhite);
    for (int i = 0; i < m->GetCount(); ++i)
        if (CTavroAnnotation *model = m->GetAnnotation(i); model && model->page == page)
            model->RenderToImage(b.book.get(), image.get());
    plat::BitmapData data;
    const plat::Rect all{0, 0, w, h};
    if (image->LockBits(&all, plat::ImageLockModeRead, plat::PixelFormat32bppARGB, &data) != plat::Ok) return 1;
    // Blue, green, red, alpha in memory; written as red, green, blue.
    std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t *p = data.Scan0 + ptrdiff_t(y) * data.Stride + x * 4;
            uint8_t *q = rgb.data() + (size_t(y) * size_t(w) + size_t(x)) * 3;
            q[0] = p[2];
            q[1] = p[1];
            q[2] = p[0];
        }
    image->UnlockBits(&data);
    std::string error;
    if (!WritePngRows(png, w, h, 3, rgb.data(), ptrdiff_t(w) * 3, &error)) {
        std::fprintf(stderr, "tavro-annot: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

ModelBook::ModelBook() : previous(GetBookServiceFactory()) {
    BookServiceFactory f = previous;
    f.editing = MakeUpdateEditingService;
    f.annotEditing = MakeAnnotEditingService;
    f.annotManager = MakeLoadingAnnotManager;
    f.talk = MakeBookTalkService;
    SetBookServiceFactory(f);
}

ModelBook::~ModelBook() {
    book.reset();
    SetBookServiceFactory(previous);
}

bool ModelBook::Open(const char *path) {
    book = std::make_unique<CPDFBook>(kEditorBookName);
    if (book->OpenFile(path) == 1) return true;
    std::fprintf(stderr, "tavro-annot: cannot open %s\n", path);
    return false;
}

LoadingAnnotManager *ModelBook::Manager() const {
    return book ? dynamic_cast<LoadingAnnotManager *>(book->m_annotManager.get()) : nullptr;
}

int RunAnnotModelsTool(int argc, char **argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--models") == 0) {
        long page = 0;
        if (argc == 5 && std::strcmp(argv[3], "-p") == 0 && ReadNumber(argv[4], 1, INT32_MAX, &page))
            return PrintModels(argv[2], page);
        return argc == 3 ? PrintModels(argv[2], 0) : -1;
    }
    if (argc == 6 && std::strcmp(argv[2], "-o") == 0 && std::strcmp(argv[4], "--create-models") == 0)
        return CreateModels(argv[1], argv[3], argv[5]);
    long page = 0, dpi = 0;
    if (argc == 8 && std::strcmp(argv[2], "--draw") == 0 && std::strcmp(argv[4], "-r") == 0 &&
        std::strcmp(argv[6], "-o") == 0 && ReadNumber(argv[3], 1, INT32_MAX, &page) &&
        ReadNumber(argv[5], 1, kMaxDpi, &dpi))
        return DrawModels(argv[1], page, dpi, argv[7]);
    return -1;
}

}  // namespace tavro
