// Drawing added to existing pages: the page's own content kept once
// between a save and a restore line, new content after or in front of it,
// content streams merged, and pen-field sections taken out again.
#include <cstring>
#include <string>
#include <vector>

#include "content/ContentLexer.h"
#include "core/MemStream.h"
#include "core/Stream.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "writer/Encoders.h"
#include "writer/XPDObj.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"
#include "writer/update/EditorPages.h"
#include "writer/update/StreamEncoders.h"

using tavro::ScopedValue;

namespace {

// Bytes copied from a stream at a time.
constexpr int kCopyBlock = 40960;
// A content stream read whole for pen-field removal is at most this long
// (decoded): larger ones are left as they are.
constexpr size_t kMaxScannedContent = size_t(256) << 20;

const std::string kSave = CDocUpdateEditor::kSaveStateMarker;
const std::string kRestore = CDocUpdateEditor::kRestoreStateMarker;

bool EndsWithLineFeed(const std::string &s) { return !s.empty() && s.back() == '\n'; }

// "/tag BMC" in front (after a leading line feed), "EMC" at the end.
std::string Marked(const std::string &content, const char *tag) {
    if (!tag) return content;
    std::string open = std::string("/") + tag + " BMC\n";
    std::string out = content;
    out.insert(!out.empty() && out.front() == '\n' ? 1 : 0, open);
    out += EndsWithLineFeed(out) ? "EMC\n" : "\nEMC\n";
    return out;
}

// The page's Contents: its raw value, resolved value and stream count.
struct PageContents {
    ScopedValue raw, resolved;
    int count = 0;

    PageContents(PDFDict *dict, XRefTable *xref) {
        raw->initNone();
        resolved->initNone();
        if (!dict) return;
        dict->getRaw("Contents", &raw);
        raw->resolve(xref, &resolved);
        count = resolved->isArray() ? resolved->arrayGetLength() : resolved->isStream() ? 1 : 0;
    }
    // The array that gets the new streams: a direct array itself, else a
    // new one with the elements of an indirect array (an array inside the
    // contents array is no content) or the single stream's reference.
    PDFValue listToExtend(XRefTable *xref) {
        PDFValue list;
        if (raw->isArray()) return *raw->copyTo(&list);
        list.initArray(xref);
        if (resolved->isArray()) {
            for (int i = 0; i < resolved->arrayGetLength(); ++i) {
                PDFValue e;
                list.arrayAppend(*resolved->arrayGetRaw(i, &e));
            }
        } else if (raw->isReference() && resolved->isStream()) {
            // (A reference to anything else is no content: readers that
            // meet it in an array may give up on the streams after it.)
            PDFValue e;
            list.arrayAppend(*raw->copyTo(&e));
        }
        return list;
    }
    // Element i resolved (the stream itself for a single stream).
    PDFValue *element(int i, PDFValue *out) {
        if (resolved->isArray()) return resolved->getArray()->getResolved(i, out);
        if (i == 0) return resolved->copyTo(out);
        return out->initNull();
    }
    PDFValue *rawElement(int i, PDFValue *out) {
        if (resolved->isArray()) return resolved->getArray()->getRaw(i, out);
        return raw->copyTo(out);
    }
};

// Puts the stream's bytes into the chain; false on a short put.
bool CopyStream(CEncoder *chain, Stream *stream) {
    std::vector<char> block(kCopyBlock);
    stream->rewind();
    bool ok = true;
    for (int n; ok && (n = stream->readBlock(block.data(), kCopyBlock)) > 0;)
        ok = chain->Put(reinterpret_cast<const uint8_t *>(block.data()), n) == n;
    stream->close();
    return ok;
}

bool Put(CEncoder *chain, const std::string &bytes) {
    return chain->Put(reinterpret_cast<const uint8_t *>(bytes.data()), int(bytes.size())) == int(bytes.size());
}

// The first stream begins with the save line.
bool HasWrappedBeginning(PageContents &c) {
    if (c.count < 1) return false;
    ScopedValue first;
    c.element(0, &first);
    if (!first->isStream()) return false;
    Stream *s = first->getStream();
    s->rewind();
    char head[32];
    const int n = s->readBlock(head, int(kSave.size()));
    s->close();
    return n == int(kSave.size()) && kSave.compare(0, kSave.size(), head, size_t(n)) == 0;
}

// A new Flate stream of the bytes in a new writer object, or null.
XPDObj *NewContentObject(CDocUpdateEditor *editor, const std::string &bytes) {
    PDFValue dict;
    dict.initNone();
    std::unique_ptr<CEncoder> chain = editor->NewStreamEncoder(dict, true);
    if (!chain) return nullptr;
    if (!Put(chain.get(), bytes)) {
        AbortStreamEncoder(std::move(chain));
        return nullptr;
    }
    Stream *stream = editor->CloseStreamEncoder(std::move(chain));
    if (!stream) return nullptr;
    XPDObj *obj = editor->GetWriter()->NewObject();
    PDFValue v;
    obj->SetValue(*v.initStream(stream));
    return obj;
}

// The page's contents between two new streams: the object of the last.
XPDObj *Surround(CDocUpdateEditor *editor, PDFDict *dict, PageContents &existing, const std::string &front,
                 const std::string &back) {
    XPDObj *first = NewContentObject(editor, front);
    XPDObj *last = first ? NewContentObject(editor, back) : nullptr;
    if (!last) {
        if (first) first->MarkDeleted();
        return nullptr;
    }
    PDFValue list = existing.listToExtend(editor->xref());
    PDFValue a, b;
    list.getArray()->insert(0, *a.initXPDObj(first));
    list.arrayAppend(*b.initXPDObj(last));
    dict->set("Contents", list);
    return last;
}

// Content stream i of the page replaced by prefix, its bytes and suffix:
// its writer object, or null.
XPDObj *RewriteStream(CDocUpdateEditor *editor, PageContents &existing, int i, const std::string &prefix,
                      const std::string &suffix) {
    ScopedValue s, raw;
    existing.element(i, &s);
    existing.rawElement(i, &raw);
    XPDObj *target = s->isStream() ? editor->GetWriter()->GetObject(raw.get()) : nullptr;
    if (!target) return nullptr;
    PDFValue dict;
    dict.initNone();
    std::unique_ptr<CEncoder> chain = editor->NewStreamEncoder(dict, true);
    if (!chain) return nullptr;
    if (!Put(chain.get(), prefix) || !CopyStream(chain.get(), s->getStream()) || !Put(chain.get(), suffix)) {
        AbortStreamEncoder(std::move(chain));
        return nullptr;
    }
    Stream *stream = editor->CloseStreamEncoder(std::move(chain));
    if (!stream) return nullptr;
    PDFValue v;
    target->SetValue(*v.initStream(stream));
    return target;
}

}  // namespace

PDFDict *CDocUpdateEditor::EditablePageDict(int page, PDFDict *given) {
    if (given) return given;
    EngineDocument *doc = usableDocument();
    DocCatalog *catalog = doc ? doc->getCatalog() : nullptr;
    if (!catalog || !tavro::LoadedPage(doc, page)) return nullptr;
    const ObjRef *ref = catalog->getPageRef(page);
    XPDObj *obj = ref ? writer->EditObject(ref->num, ref->gen) : nullptr;
    if (!obj) return nullptr;
    // Some writers store a page as a stream: its dictionary is the page.
    if (obj->value.isStream()) return obj->value.getStream()->getDict();
    return obj->value.isDict() ? obj->value.getDict() : nullptr;
}

void CDocUpdateEditor::RefreshPageContents(int page, PDFDict *given) {
    DocPage *dp = tavro::LoadedPage(usableDocument(), page);
    PDFDict *pageDict = dp ? EditablePageDict(page, given) : nullptr;
    if (!pageDict) return;
    ScopedValue raw;
    pageDict->getRaw("Contents", &raw);
    dp->setContents(&raw.get());
}

int CDocUpdateEditor::SetPageResources(int page, const char *category, PDFValue entries) {
    DocPage *dp = tavro::LoadedPage(usableDocument(), page);
    PDFDict *dict = dp ? EditablePageDict(page, nullptr) : nullptr;
    if (!dict || !entries.isDict()) {
        entries.clear();
        return 0;
    }
    XRefTable *x = xref();
    // A fresh resource dictionary and category: the old ones may be shared
    // with other pages.
    auto copyOf = [x](const PDFValue *from) {
        PDFValue out;
        out.initDict(x);
        for (int i = 0; from && from->isDict() && i < from->getDict()->getLength(); ++i) {
            PDFValue e;
            from->getDict()->getValueAt(i).copyTo(&e);
            out.getDict()->set(from->getDict()->getKey(i), e);
        }
        return out;
    };
    PDFValue resources = copyOf(dp->getResourceDict());
    ScopedValue old;
    resources.dictGetResolved(category, &old);
    PDFValue group = copyOf(&old.get());
    for (int i = 0; i < entries.getDict()->getLength(); ++i) {
        const char *key = entries.getDict()->getKey(i);
        const PDFValue &v = entries.getDict()->getValueAt(i);
        if (v.isNone()) {
            group.getDict()->remove(key);
        } else {
            PDFValue e;
            group.getDict()->set(key, *v.copyTo(&e));
        }
    }
    entries.clear();
    resources.getDict()->set(category, group);
    PDFValue held;
    resources.copyTo(&held);
    dict->set("Resources", resources);
    dp->setResources(&held);
    held.clear();
    return 1;
}

XPDObj *CDocUpdateEditor::WrapPageContents(int page, PDFDict *given, const std::string *content, const char *tag,
                                           bool after) {
    PDFDict *dict = EditablePageDict(page, given);
    if (!dict) return nullptr;
    PageContents existing(dict, xref());
    bool wrap = content && content->find(kRestore) == std::string::npos;
    if (wrap && HasWrappedBeginning(existing)) wrap = false;
    std::string added;
    if (content) added = Marked(*content, tag);
    std::unique_ptr<CEncoder> chain = NewStreamEncoder(NewDict(), true);
    if (!chain) return nullptr;
    bool ok = !wrap || Put(chain.get(), kSave);
    if (ok && !after && content) ok = Put(chain.get(), EndsWithLineFeed(added) ? added : added + "\n");
    bool copied = false;
    for (int i = 0; ok && i < existing.count; ++i) {
        ScopedValue e;
        existing.element(i, &e);
        if (!e->isStream()) continue;
        // Streams ending in an operator and beginning with one stay apart.
        if (copied) ok = Put(chain.get(), "\n");
        ok = ok && CopyStream(chain.get(), e->getStream());
        copied = true;
    }
    if (ok && wrap) ok = Put(chain.get(), "\n" + kRestore);
    if (ok && after && content) ok = Put(chain.get(), "\n" + added);
    if (!ok) {
        AbortStreamEncoder(std::move(chain));
        return nullptr;
    }
    Stream *stream = CloseStreamEncoder(std::move(chain));
    if (!stream) return nullptr;
    XPDObj *obj = writer->NewObject();
    PDFValue v, ref;
    obj->SetValue(*v.initStream(stream));
    dict->set("Contents", *ref.initXPDObj(obj));
    RefreshPageContents(page, dict);
    return obj;
}

XPDObj *CDocUpdateEditor::AppendPageContent(int page, PDFDict *given, const std::string &content, const char *tag,
                                            bool merge) {
    if (merge) return WrapPageContents(page, given, &content, tag, true);
    PDFDict *dict = EditablePageDict(page, given);
    if (!dict) return nullptr;
    PageContents existing(dict, xref());
    bool pending = content.find(kRestore) == std::string::npos;
    if (pending && existing.count >= 2 && HasWrappedBeginning(existing)) pending = false;
    const std::string added = Marked(content, tag);
    // Once wrapped, the content goes into the last stream, which begins
    // with the restore line.
    XPDObj *result = pending || existing.count < 2
                         ? Surround(this, dict, existing, kSave, kRestore + added)
                         : RewriteStream(this, existing, existing.count - 1, "", "\n" + added);
    if (!result) return nullptr;
    RefreshPageContents(page, dict);
    return result;
}

XPDObj *CDocUpdateEditor::PrependPageContent(int page, PDFDict *given, const std::string &content, const char *tag) {
    PDFDict *dict = EditablePageDict(page, given);
    if (!dict) return nullptr;
    PageContents existing(dict, xref());
    bool pending = content.find(kSave) == std::string::npos;
    if (pending && existing.count >= 2 && HasWrappedBeginning(existing)) pending = false;
    std::string front = Marked(content, tag);
    if (!EndsWithLineFeed(front)) front += "\n";
    front += kSave;
    XPDObj *result;
    if (pending || existing.count < 2) {
        result = Surround(this, dict, existing, front, kRestore);
    } else {
        // One more level around everything: the first stream gets the new
        // content and a save line, the last one a restore line.
        XPDObj *first = RewriteStream(this, existing, 0, front, "");
        if (!first) return nullptr;
        XPDObj *last = RewriteStream(this, existing, existing.count - 1, "", "\n" + kRestore);
        result = last ? last : first;
    }
    if (!result) return nullptr;
    RefreshPageContents(page, dict);
    return result;
}

namespace {

bool IsContentWhitespace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }

// From pos to the start of the next token: white space and comments
// skipped.
int64_t TokenStart(const std::string &bytes, int64_t pos) {
    while (pos < int64_t(bytes.size())) {
        const char c = bytes[size_t(pos)];
        if (IsContentWhitespace(c)) {
            ++pos;
        } else if (c == '%') {
            while (pos < int64_t(bytes.size()) && bytes[size_t(pos)] != '\n' && bytes[size_t(pos)] != '\r') ++pos;
        } else {
            break;
        }
    }
    return pos;
}

struct Section {
    int64_t start, end;  // from the "/" of the tag through "EMC"
};

// Past the data of an inline image whose dictionary the lexer has read:
// to the "EI" that a white space or the end follows.
void SkipInlineImage(ContentLexer &lexer) {
    bool hasLength = false;
    Stream *data = lexer.readInlineImage(&hasLength);
    if (data && hasLength)
        while (data->readByte() >= 0) {}
    delete data;
    int prev = lexer.readByte();
    int c = prev < 0 ? -1 : lexer.readByte();
    while (c >= 0) {
        const int next = lexer.peekByte();
        if (prev == 'E' && c == 'I' && (next < 0 || IsContentWhitespace(char(next)))) break;
        prev = c;
        c = lexer.readByte();
    }
}

// The sections of a tag in a content stream, by its operators: "/tag BMC"
// opening one, its "EMC" at the same marked-content depth; with name, only
// sections whose body draws that XObject by "Do".
std::vector<Section> FindPenFieldSections(XRefTable *xref, const std::string &bytes, const char *name,
                                          const char *sectionTag) {
    std::vector<Section> found;
    char *copy = static_cast<char *>(malloc(bytes.size() + 1));
    if (!copy) return found;
    memcpy(copy, bytes.data(), bytes.size());
    PDFValue dict, content;
    dict.initDict(xref);
    content.initStream(new MemStream(copy, 0, int(bytes.size()), dict, true));
    {
        ContentLexer lexer(xref, &content, true);
        std::vector<int64_t> operandStarts;
        std::vector<PDFValue> operands;
        auto dropOperands = [&] {
            for (PDFValue &v : operands) v.clear();
            operands.clear();
            operandStarts.clear();
        };
        int depth = 0;
        bool open = false, drawsName = false;
        int openDepth = 0;
        int64_t openStart = 0;
        while (lexer.isUsable() && int(found.size()) < CDocUpdateEditor::kMaxPenFieldSections &&
               lexer.getErrorCount() < ContentLexer::kMaxErrors) {
            const int64_t before = lexer.getPosition();
            PDFValue obj;
            obj.initNone();
            const int tag = lexer.readObject(&obj, 0);
            if (tag == pdfEOF) break;
            if (tag == pdfError) {
                obj.clear();
                if (lexer.getPosition() == before) break;
                continue;
            }
            if (tag != pdfCmd) {
                if (operands.size() >= size_t(ContentLexer::kMaxOperands)) dropOperands();
                operandStarts.push_back(TokenStart(bytes, before));
                operands.push_back(obj);
                continue;
            }
            const std::string op = lexer.getToken();
            obj.clear();
            if (op == "BI") {
                SkipInlineImage(lexer);
            } else if (op == "BMC" || op == "BDC") {
                if (!open && op == "BMC" && operands.size() == 1 && operands[0].isName(sectionTag)) {
                    open = true;
                    drawsName = false;
                    openDepth = depth;
                    openStart = operandStarts[0];
                }
                ++depth;
            } else if (op == "EMC") {
                if (depth > 0) --depth;
                if (open && depth == openDepth) {
                    open = false;
                    if (!name || drawsName) found.push_back({openStart, lexer.getPosition()});
                }
            } else if (op == "Do" && open && name && operands.size() == 1 && operands[0].isName(name)) {
                drawsName = true;
            }
            dropOperands();
        }
        dropOperands();
    }
    content.clear();
    return found;
}

}  // namespace

XPDObj *CDocUpdateEditor::RemovePenFieldContent(int page, PDFDict *given, const char *name, bool merge,
                                                const char *tag) {
    PDFDict *dict = EditablePageDict(page, given);
    if (!dict) return nullptr;
    if (merge && !WrapPageContents(page, dict, nullptr, nullptr, true)) return nullptr;
    XRefTable *x = xref();
    PageContents existing(dict, x);
    if (existing.count < 1) return nullptr;
    ScopedValue raw, lastStream;
    existing.rawElement(existing.count - 1, &raw);
    if (!raw->isReference()) return nullptr;
    raw->resolve(x, &lastStream);
    if (!lastStream->isStream()) return nullptr;
    std::string bytes;
    {
        Stream *s = lastStream->getStream();
        std::vector<char> block(kCopyBlock);
        s->rewind();
        for (int n; (n = s->readBlock(block.data(), kCopyBlock)) > 0;) {
            if (bytes.size() + size_t(n) > kMaxScannedContent) {
                s->close();
                return nullptr;
            }
            bytes.append(block.data(), size_t(n));
        }
        s->close();
    }
    const std::vector<Section> sections = FindPenFieldSections(x, bytes, name, tag);
    if (sections.empty()) return nullptr;
    XPDObj *target = writer->GetObject(raw.get());
    if (!target) return nullptr;
    std::string kept;
    kept.reserve(bytes.size());
    int64_t from = 0;
    for (const Section &s : sections) {
        kept.append(bytes, size_t(from), size_t(s.start - from));
        from = s.end;
    }
    kept.append(bytes, size_t(from), std::string::npos);
    std::unique_ptr<CEncoder> chain = NewStreamEncoder(NewDict(), true);
    if (!chain) return nullptr;
    if (!Put(chain.get(), kept)) {
        AbortStreamEncoder(std::move(chain));
        return nullptr;
    }
    Stream *stream = CloseStreamEncoder(std::move(chain));
    if (!stream) return nullptr;
    PDFValue v;
    target->SetValue(*v.initStream(stream));
    return target;
}
