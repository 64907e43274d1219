#include "view/linkedit/LinkClipboard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>

#include "annotations/edit/EditorLocks.h"
#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/flatten/AnnotTransfer.h"
#include "book/CPDFBook.h"
#include "core/DynString.h"
#include "core/PDFValue.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "document/PageAnnotation.h"
#include "view/linkedit/LinkEdits.h"
#include "writer/XBuffer.h"
#include "writer/XPDObj.h"

using tavro::ScopedValue;

namespace tavro {

namespace {

// After the format's name, without its terminator.
constexpr size_t kIdLength = 36;
constexpr size_t kRectLength = 16;
constexpr const char kPdfMagic[] = "%PDF-";
constexpr size_t kPdfMagicLength = 5;
// A clipboard document holds at most this many annotations (a page's
// worth); the rest of a hostile one is left out.
constexpr int kMaxPastedAnnots = 10000;
constexpr int kBufferCapacity = 4096;
// Entries that tie an annotation to its document: rebuilt, never copied.
const char *const kDroppedKeys[] = {"P", "Popup", "Parent", "IRT", "AP", "NM", "StructParent"};

void PutInt32(std::vector<uint8_t> &out, int32_t v) {
    const uint32_t u = uint32_t(v);
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(u >> (8 * i)));
}

int32_t GetInt32(const uint8_t *p) {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

bool ReadFile(const std::string &path, std::string *out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    *out = s.str();
    return bool(in) || in.eof();
}

// Creates path exclusively (never through a link) and writes the bytes.
bool WriteNewFile(const std::string &path, const std::string &bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += size_t(n);
    }
    const bool ok = done == bytes.size() && close(fd) == 0;
    if (!ok) unlink(path.c_str());
    return ok;
}

// The annotation's dictionary for the clipboard: its document's links
// dropped, page references as page indices, other references inlined.
PDFValue ClipboardCopy(EngineDocument *doc, const PDFValue &dict) {
    XRefTable *xref = doc->getXRef();
    DocCatalog *catalog = doc->getCatalog();
    CopyRefPolicy policy;
    policy = [&](const PDFValue &r, PDFValue *out, int depth) {
        const int page = catalog ? catalog->findPage(r.getRefNum(), r.getRefGen()) : 0;
        if (page > 0) {
            out->initInt(page - 1);
            return true;
        }
        ScopedValue resolved;
        r.resolve(xref, &resolved);
        if (resolved->isNull() || resolved->isStream()) return false;
        CopyObjectDeep(resolved.get(), nullptr, out, policy, depth + 1);
        return true;
    };
    PDFValue copy;
    copy.initDict(nullptr);
    for (int i = 0; i < dict.getDict()->getLength(); ++i) {
        const char *key = dict.getDict()->getKey(i);
        if (std::any_of(std::begin(kDroppedKeys), std::end(kDroppedKeys),
                        [&](const char *k) { return !strcmp(k, key); }))
            continue;
        PDFValue e;
        CopyObjectDeep(dict.getDict()->getValueAt(i), nullptr, &e, policy);
        if (!e.isNull()) copy.getDict()->set(key, e);
    }
    return copy;
}

// A destination array whose page is an index becomes one into the pages
// of doc (the first page when the index is out of range).
void MapPageIndex(EngineDocument *doc, PDFValue *dest) {
    if (!dest->isArray() || dest->arrayGetLength() < 1 || !dest->getArray()->at(0).isInt()) return;
    const int count = doc->getCatalog()->getPageCount();
    int page = dest->getArray()->at(0).getInt() + 1;
    if (page < 1 || page > count) page = 1;
    const ObjRef *ref = doc->getCatalog()->getPageRef(page);
    if (!ref) return;
    PDFValue r;
    dest->getArray()->at(0).clear();
    dest->getArray()->at(0) = *r.initRef(ref->num, ref->gen);
}

// Rect and QuadPoints moved by (dx, dy).
void Offset(PDFValue *dict, double dx, double dy) {
    for (const char *key : {"Rect", "QuadPoints"}) {
        PDFDictEntry *e = dict->getDict()->findEntry(key);
        if (!e || !e->value.isArray()) continue;
        for (int i = 0; i < e->value.arrayGetLength(); ++i) {
            PDFValue &v = e->value.getArray()->at(i);
            if (!v.isNumber()) continue;
            const double moved = v.getNum() + (i % 2 == 0 ? dx : dy);
            v.clear();
            v.initReal(moved);
        }
    }
}

bool ReadRect(const PDFValue &dict, double *r) {
    ScopedValue a;
    dict.dictGetResolved("Rect", &a);
    if (!a->isArray() || a->arrayGetLength() != 4) return false;
    for (int i = 0; i < 4; ++i) {
        ScopedValue n;
        a->arrayGetResolved(i, &n);
        if (!n->isNumber() || !std::isfinite(n->getNum())) return false;
        r[i] = n->getNum();
    }
    if (r[0] > r[2]) std::swap(r[0], r[2]);
    if (r[1] > r[3]) std::swap(r[1], r[3]);
    return true;
}

void Unite(double *bounds, const double *r, bool first) {
    if (first) {
        std::copy(r, r + 4, bounds);
        return;
    }
    bounds[0] = std::min(bounds[0], r[0]);
    bounds[1] = std::min(bounds[1], r[1]);
    bounds[2] = std::max(bounds[2], r[2]);
    bounds[3] = std::max(bounds[3], r[3]);
}

std::string ValueText(const PDFValue &v) {
    XBuffer buffer;
    buffer.InitMemory(kBufferCapacity, kBufferCapacity);
    XPDObj writer;
    writer.WriteValue(&buffer, v, false);
    return std::string(reinterpret_cast<const char *>(buffer.getData()), size_t(buffer.getLength()));
}

// The annotation's dictionary as the document reads it now; an object of
// this session has no generation yet.
bool FetchAnnot(EngineDocument *doc, const PageAnnotation *a, PDFValue *out) {
    if (!a || a->ref.num <= 0) return false;
    doc->getXRef()->fetch(a->ref.num, std::max(0, a->ref.gen), out);
    if (out->isDict()) return true;
    out->clear();
    doc->getXRef()->fetch(a->ref.num, a->ref.gen, out);
    return out->isDict();
}

}  // namespace

std::vector<uint8_t> BuildClipBlock(std::string_view format, const LinkBlock &block) {
    std::vector<uint8_t> out(format.begin(), format.end());
    std::string id = block.id;
    id.resize(kIdLength, '\0');
    out.insert(out.end(), id.begin(), id.end());
    for (int32_t v : {block.rect.left, block.rect.top, block.rect.right, block.rect.bottom}) PutInt32(out, v);
    out.insert(out.end(), block.pdf.begin(), block.pdf.end());
    return out;
}

std::optional<LinkBlock> ParseClipBlock(std::string_view format, const std::vector<uint8_t> &bytes) {
    const size_t idOffset = format.size(), rectOffset = idOffset + kIdLength, header = rectOffset + kRectLength;
    if (bytes.size() < header + kPdfMagicLength || bytes.size() > kMaxClipBlockSize) return std::nullopt;
    if (memcmp(bytes.data(), format.data(), format.size()) != 0) return std::nullopt;
    LinkBlock b;
    b.id.assign(reinterpret_cast<const char *>(bytes.data() + idOffset), kIdLength);
    if (!IsGuidString(b.id)) return std::nullopt;
    const uint8_t *r = bytes.data() + rectOffset;
    b.rect = {GetInt32(r), GetInt32(r + 4), GetInt32(r + 8), GetInt32(r + kRectLength - 4)};
    b.pdf.assign(reinterpret_cast<const char *>(bytes.data() + header), bytes.size() - header);
    if (b.pdf.compare(0, kPdfMagicLength, kPdfMagic) != 0) return std::nullopt;
    return b;
}

std::vector<uint8_t> BuildLinkBlock(const LinkBlock &block) { return BuildClipBlock(kLinkClipboardFormat, block); }

std::optional<LinkBlock> ParseLinkBlock(const std::vector<uint8_t> &bytes) {
    return ParseClipBlock(kLinkClipboardFormat, bytes);
}

std::string WritePasteFile(const std::string &folder, const LinkBlock &block) {
    if (folder.empty() || !IsGuidString(block.id)) return {};
    const std::string path = folder + "/_cd_" + block.id + "_";
    struct stat st;
    if (lstat(path.c_str(), &st) == 0) {
        std::string held;
        if (S_ISREG(st.st_mode) && size_t(st.st_size) == block.pdf.size() && ReadFile(path, &held) && held == block.pdf)
            return path;
        unlink(path.c_str());
    }
    return WriteNewFile(path, block.pdf) ? path : std::string();
}

int CopyAnnotsToFile(CPDFBook &book, int page, const std::vector<int> &indices, const std::string &path,
                     double margin) {
    PageAnnotEditor *editor = BookAnnotEditor(book);
    if (!book.IsOpen() || !book.CanCopy() || !editor || !editor->document() || indices.empty() || path.empty())
        return 0;
    std::lock_guard<std::recursive_mutex> render(book.m_renderLock);
    EngineDocument *doc = editor->document();
    AnnotPageSelection selected(*editor, page);
    if (!selected.locked()) return 0;
    std::vector<std::string> annots;
    double bounds[4] = {0, 0, 0, 0};
    int rotate = 0;
    {
        DocumentLock lock(*doc);
        if (DocPage *p = doc->getCatalog()->getPage(page)) rotate = p->getRotate();
        for (int index : indices) {
            ScopedValue dict;
            double r[4];
            if (!FetchAnnot(doc, editor->GetAnnot(index), &dict.get()) || !ReadRect(dict.get(), r)) continue;
            Unite(bounds, r, annots.empty());
            PDFValue copy = ClipboardCopy(doc, dict.get());
            copy.getDict()->set("P", *PDFValue().initRef(3, 0));
            annots.push_back(ValueText(copy));
            copy.clear();
        }
    }
    if (annots.empty()) return 0;
    char box[160];
    snprintf(box, sizeof box, "[%.4f %.4f %.4f %.4f]", bounds[0] - margin, bounds[1] - margin, bounds[2] + margin,
             bounds[3] + margin);
    std::string kids;
    for (size_t i = 0; i < annots.size(); ++i) kids += std::to_string(4 + i) + " 0 R ";
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                        std::string("<< /Type /Page /Parent 2 0 R /MediaBox ") + box + " /CropBox " +
                                            box + " /Rotate " + std::to_string(rotate) + " /Annots [" + kids + "] >>"};
    objects.insert(objects.end(), annots.begin(), annots.end());
    std::string file = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(file.size());
        file += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = file.size();
    file += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t o : offsets) {
        char line[24];
        snprintf(line, sizeof line, "%010zu 00000 n \n", o);
        file += line;
    }
    file += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
            std::to_string(xref) + "\n%%EOF\n";
    return WriteNewFile(path, file) ? 1 : 0;
}

int PasteAnnotsFromFile(CPDFBook &book, int page, const std::string &path, const char *subtype, double x1, double y1,
                        double, double) {
    PageAnnotEditor *editor = BookAnnotEditor(book);
    if (!book.IsOpen() || !book.CanModify() || !book.CanEditAnnots() || book.m_locked || !editor ||
        !editor->document() || !editor->writer())
        return 0;
    // The clipboard file came from any program: opened as any document is.
    auto clip = std::make_unique<EngineDocument>(DynString::fromCStr(path.c_str()), nullptr, nullptr, nullptr);
    if (!clip->isOk() || clip->getPageCount() < 1) return 0;
    std::vector<PDFValue> copies;
    double bounds[4] = {0, 0, 0, 0};
    {
        std::lock_guard<EngineDocument> clipLock(*clip);
        DocPage *p = clip->getCatalog()->getPage(1);
        PageAnnotationList *list = p ? p->getAnnotList(true) : nullptr;
        const int count = list ? std::min(list->getCount(), kMaxPastedAnnots) : 0;
        for (int i = 0; i < count; ++i) {
            PageAnnotation *a = list->getAnnot(i);
            const char *kind = a ? a->getSubtypeName() : nullptr;
            if (!kind || (subtype && strcmp(kind, subtype) != 0)) continue;
            ScopedValue dict;
            double r[4];
            if (!FetchAnnot(clip.get(), a, &dict.get()) || !ReadRect(dict.get(), r)) continue;
            Unite(bounds, r, copies.empty());
            copies.push_back(ClipboardCopy(clip.get(), dict.get()));
        }
    }
    int pasted = 0;
    {
        std::lock_guard<std::recursive_mutex> render(book.m_renderLock);
        EngineDocument *doc = editor->document();
        XRefTable *xref = doc->getXRef();
        AnnotPageSelection selected(*editor, page);
        for (PDFValue &copy : copies) {
            PDFValue dict;
            CopyObjectDeep(copy, xref, &dict);
            copy.clear();
            if (!selected.locked()) {
                dict.clear();
                continue;
            }
            Offset(&dict, x1 - bounds[0], y1 - bounds[1]);
            {
                DocumentLock lock(*doc);
                PDFDictEntry *dest = dict.getDict()->findEntry("Dest");
                if (dest) MapPageIndex(doc, &dest->value);
                PDFDictEntry *action = dict.getDict()->findEntry("A");
                if (action && action->value.isDict())
                    if (PDFDictEntry *d = action->value.getDict()->findEntry("D")) MapPageIndex(doc, &d->value);
            }
            if (editor->CreateAnnotOnPage(dict, page, -1)) ++pasted;
        }
    }
    book.FlushAnnotChanges();
    if (pasted) book.m_modified = 1;
    return pasted;
}

}  // namespace tavro
