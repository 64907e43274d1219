#include "writer/update/EmbeddedFileStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "base/Utf16.h"
#include "core/DynStringPtr.h"
#include "core/Stream.h"
#include "core/TextString.h"
#include "core/XPDObjBase.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "writer/ReplacedFile.h"
#include "writer/update/EmbeddedFileTree.h"

namespace {

constexpr const char *kApplicationFolder = "TavroReader";
constexpr mode_t kFolderMode = 0700;
constexpr mode_t kWorkFileMode = 0600;
constexpr int kCopyBlock = 40960;
// The longest file name most file systems take, in bytes.
constexpr size_t kMaxNameBytes = 255;
// Numbered names tried for a work file before giving up.
constexpr int kMaxWorkFileNumber = 9999;
// The annotation flag Hidden.
constexpr int kAnnotHidden = 2;

bool MakeFolder(const std::string &path) {
    if (mkdir(path.c_str(), kFolderMode) == 0) return true;
    struct stat st;
    return errno == EEXIST && lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string UserFolder(const char *leaf) {
    std::string base;
    if (const char *data = getenv("XDG_DATA_HOME"); data && data[0] == '/') {
        base = data;
    } else if (const char *home = getenv("HOME"); home && *home) {
        base = std::string(home) + "/.local";
        if (!MakeFolder(base)) return "";
        base += "/share";
    } else {
        return "";
    }
    for (const std::string &part :
         {base, base + "/" + kApplicationFolder, base + "/" + kApplicationFolder + "/" + leaf})
        if (!MakeFolder(part)) return "";
    return base + "/" + kApplicationFolder + "/" + leaf;
}

std::u16string WideTake(DynString *owned) {
    const tavro::DynStringPtr text(owned);
    if (!text) return u"";
    char16_t *wide = TextStringToWide(text.get());
    std::u16string s(wide ? wide : u"");
    free(wide);
    return s;
}

// The extension from the last dot (empty without one or for a leading
// dot only).
size_t ExtensionStart(const std::string &name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name.size() : dot;
}

// Cuts a UTF-8 string to at most n bytes without splitting a character.
std::string CutUtf8(const std::string &s, size_t n) {
    if (s.size() <= n) return s;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return s.substr(0, n);
}

}  // namespace

std::string GetEmbeddedFilesFolder() { return UserFolder("EmbeddedFiles"); }
std::string GetAnnotationFolder() { return UserFolder("Annotation"); }

std::string tavro::SafeFileName(const std::u16string &name) {
    std::u16string clean;
    for (char16_t c : name)
        clean += c < 0x20 || c == 0x7F || std::strchr("\\/:*?\"<>|", c < 0x80 ? int(c) : 1) ? u'_' : c;
    std::string s = plat::Utf16ToUtf8(clean);
    // "", "." and ".." name no file of their own; a leading dot would hide
    // the file.
    if (s.empty() || s == "." || s == "..") s = "_" + s;
    if (s[0] == '.') s[0] = '_';
    if (s.size() > kMaxNameBytes) {
        const size_t ext = ExtensionStart(s);
        std::string extension = s.substr(ext);
        if (extension.size() > kMaxNameBytes / 2) extension.clear();
        s = CutUtf8(s.substr(0, ext), kMaxNameBytes - extension.size()) + extension;
    }
    return s;
}

bool tavro::IsExecutableKind(const std::string &name, const std::string &head) {
    if (head.rfind("\x7f"
                   "ELF",
                   0) == 0 ||
        head.rfind("#!", 0) == 0 || head.rfind("MZ", 0) == 0)
        return true;
    static const char *const kKinds[] = {".desktop", ".sh",  ".bash", ".zsh", ".csh", ".run", ".bin", ".appimage",
                                         ".jar",     ".exe", ".com",  ".bat", ".cmd", ".msi", ".scr", ".ps1",
                                         ".vbs",     ".js",  ".py",   ".pl",  ".rb",  ".deb", ".rpm", ".lnk"};
    const size_t ext = ExtensionStart(name);
    std::string extension = name.substr(ext);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (const char *k : kKinds)
        if (extension == k) return true;
    return false;
}

// ---------------------------------------------------------------------------
// CEmbeddedFileItem

CEmbeddedFileItem::~CEmbeddedFileItem() {
    stream.clear();
    // Read-only or not, the work file goes with its item (unlinking needs
    // only the folder to be writable).
    if (haveWorkFile && !workFile.empty()) unlink(workFile.c_str());
}

void CEmbeddedFileItem::SetFileSpec(PDFValue s) {
    stream.clear();
    stream = s;
}

void CEmbeddedFileItem::SetInfo(const std::u16string &nameA, const std::u16string &fileNameA,
                                const std::u16string &descriptionA, int32_t sizeA, const std::u16string &creationDateA,
                                const std::u16string &modDateA, bool fromAnnotationA, int32_t objNumA, int pageA,
                                int positionA) {
    name = nameA;
    fileName = fileNameA.empty() ? nameA : fileNameA;
    description = descriptionA;
    size = sizeA;
    creationDate = creationDateA;
    modDate = modDateA;
    fromAnnotation = fromAnnotationA;
    objNum = objNumA;
    page = pageA;
    position = positionA;
}

bool CEmbeddedFileItem::WriteStream(FILE *f) {
    if (!stream.isStream()) return false;
    Stream *s = stream.getStream();
    std::vector<char> block(kCopyBlock);
    bool ok = true;
    s->rewind();
    for (int n; ok && (n = s->readBlock(block.data(), kCopyBlock)) > 0;)
        ok = fwrite(block.data(), 1, size_t(n), f) == size_t(n);
    s->close();
    return ok;
}

std::string CEmbeddedFileItem::GetWorkFile(const std::string &folderA) {
    haveWorkFile = false;
    workFile.clear();
    const std::string folder = folderA.empty() ? GetEmbeddedFilesFolder() : folderA;
    if (folder.empty() || !stream.isStream()) return "";
    const std::string safe = tavro::SafeFileName(fileName.empty() ? name : fileName);
    const size_t ext = ExtensionStart(safe);
    // Created exclusively: an existing file or a planted link is never
    // written through; report(1).pdf follows report.pdf.
    int fd = -1;
    std::string path;
    for (int n = 0; fd < 0 && n <= kMaxWorkFileNumber; ++n) {
        const std::string numbered =
            n == 0 ? safe : safe.substr(0, ext) + "(" + std::to_string(n) + ")" + safe.substr(ext);
        path = folder + "/" + tavro::SafeFileName(plat::Utf8ToUtf16(numbered));
        fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kWorkFileMode);
        if (fd < 0 && errno != EEXIST) return "";
    }
    if (fd < 0) return "";
    FILE *f = fdopen(fd, "wb");
    if (!f) {
        close(fd);
        unlink(path.c_str());
        return "";
    }
    const bool ok = WriteStream(f);
    if (fclose(f) != 0 || !ok) {
        unlink(path.c_str());
        return "";
    }
    haveWorkFile = true;
    workFile = path;
    return workFile;
}

int CEmbeddedFileItem::SaveAs(const std::string &target) {
    if (haveWorkFile && access(workFile.c_str(), F_OK) != 0) {
        haveWorkFile = false;
        workFile.clear();
    }
    tavro::ReplacedFile out;
    FILE *f = out.Open(target.c_str());
    if (!f) return 0;
    bool ok = false;
    if (haveWorkFile) {
        // The work file may hold changes made with its program.
        if (FILE *in = fopen(workFile.c_str(), "rb")) {
            std::vector<char> block(kCopyBlock);
            ok = true;
            for (size_t n; ok && (n = fread(block.data(), 1, block.size(), in)) > 0;)
                ok = fwrite(block.data(), 1, n, f) == n;
            ok = ok && !ferror(in);
            fclose(in);
        }
    }
    if (!ok) {
        rewind(f);
        if (ftruncate(fileno(f), 0) != 0) return 0;
        ok = WriteStream(f);
    }
    return ok && out.Commit() ? 1 : 0;
}

bool CEmbeddedFileItem::RunsCode() {
    std::string head;
    if (stream.isStream()) {
        Stream *s = stream.getStream();
        char bytes[4];
        s->rewind();
        const int n = s->readBlock(bytes, sizeof bytes);
        s->close();
        if (n > 0) head.assign(bytes, size_t(n));
    }
    return tavro::IsExecutableKind(plat::Utf16ToUtf8(fileName.empty() ? name : fileName), head) ||
           tavro::IsExecutableKind(plat::Utf16ToUtf8(name), head);
}

// ---------------------------------------------------------------------------
// CEmbeddedFileStore

CEmbeddedFileItem *CEmbeddedFileStore::GetItem(int index) const {
    return index >= 0 && index < int(items.size()) ? items[size_t(index)].get() : nullptr;
}

int CEmbeddedFileStore::AddItem(std::unique_ptr<CEmbeddedFileItem> item) {
    if (item) items.push_back(std::move(item));
    return int(items.size());
}

void CEmbeddedFileStore::Clear() { items.clear(); }

void CEmbeddedFileStore::RemoveItem(int index) {
    if (index >= 0 && index < int(items.size())) items.erase(items.begin() + index);
}

int CEmbeddedFileStore::FindDocumentFile(int32_t streamNum) const {
    for (size_t i = 0; i < items.size(); ++i)
        if (!items[i]->fromAnnotation && items[i]->objNum == streamNum) return int(i);
    return -1;
}

int CEmbeddedFileStore::FindAnnotationFile(int32_t annotNum) const {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i]->fromAnnotation && items[i]->objNum == annotNum) return int(i);
    return -1;
}

void CEmbeddedFileStore::Sort() {
    // Document-level files first, then annotation files by page; each
    // group by position.
    std::stable_sort(items.begin(), items.end(), [](const auto &a, const auto &b) {
        if (a->fromAnnotation != b->fromAnnotation) return !a->fromAnnotation;
        if (a->fromAnnotation && a->page != b->page) return a->page < b->page;
        return a->position < b->position;
    });
}

int CEmbeddedFileStore::AddDocumentFile(CEmbeddedFileTree &tree, int index) {
    PDFValue stream;
    if (!tree.GetFileStream(index, &stream)) return 0;
    auto item = std::make_unique<CEmbeddedFileItem>();
    item->SetFileSpec(stream);
    const int64_t size = tree.GetSize(index);
    item->SetInfo(WideTake(tree.GetName(index)), WideTake(tree.GetFileName(index)),
                  WideTake(tree.GetDescription(index)), int32_t(std::min<int64_t>(size, INT32_MAX)),
                  WideTake(tree.GetCreationDate(index)), WideTake(tree.GetModDate(index)), false,
                  tree.GetFileStreamNumber(index), 0, index);
    AddItem(std::move(item));
    return 1;
}

int CEmbeddedFileStore::LoadDocumentFiles(CEmbeddedFileTree &tree) {
    const int count = tree.GetCount();
    int added = 0;
    for (int i = 0; i < count; ++i) {
        const int at = FindDocumentFile(tree.GetFileStreamNumber(i));
        if (at >= 0) {
            items[size_t(at)]->position = i;
        } else {
            added += AddDocumentFile(tree, i);
        }
    }
    if (added > 0) Sort();
    return added;
}

namespace {

// The resolved Annots of page n, or null.
PDFValue PageAnnots(EngineDocument *doc, int n) {
    PDFValue annots;
    annots.initNull();
    const ObjRef *ref = doc->getCatalog()->getPageRef(n);
    if (!ref) return annots;
    tavro::ScopedValue page;
    doc->getXRef()->fetch(ref->num, ref->gen, &page);
    if (page->isDict()) {
        annots.clear();
        page->dictGetResolved("Annots", &annots);
    }
    return annots;
}

// The object number an Annots entry names: a reference, or an object the
// writer holds (an annotation added, or put back by an undo); 0 otherwise.
int32_t EntryNumber(const PDFValue &raw) {
    if (raw.isRef()) return raw.getRefNum();
    return raw.isXPDObj() && raw.getXPDObj() ? raw.getXPDObj()->srcNum : 0;
}

std::u16string WideEntry(const PDFValue &dict, const char *key) {
    tavro::ScopedValue v;
    if (dict.isDict()) dict.dictGetResolved(key, &v);
    return v->isString() ? WideTake(DynString::copy(v->getString())) : u"";
}

}  // namespace

int CEmbeddedFileStore::AddAnnotationFile(EngineDocument *doc, int page, int index) {
    tavro::ScopedValue annots, annot, subtype, flags, fs, ef, stream, params, size;
    annots.get() = PageAnnots(doc, page);
    if (!annots->isArray() || index < 0 || index >= annots->arrayGetLength()) return 0;
    const int32_t num = EntryNumber(annots->getArray()->at(index));
    if (num <= 0) return 0;
    annots->arrayGetResolved(index, &annot);
    if (!annot->isDict()) return 0;
    annot->dictGetResolved("Subtype", &subtype);
    annot->dictGetResolved("F", &flags);
    if (!subtype->isName("FileAttachment") || (flags->isInt() && (flags->getInt() & kAnnotHidden))) return 0;
    if (FindAnnotationFile(num) >= 0) return 0;
    annot->dictGetResolved("FS", &fs);
    if (fs->isDict()) fs->dictGetResolved("EF", &ef);
    if (ef->isDict()) ef->dictGetResolved("F", &stream);
    if (!stream->isStream()) return 0;
    if (stream->getStream()->getDict()) stream->getStream()->getDict()->getResolved("Params", &params);
    if (params->isDict()) params->dictGetResolved("Size", &size);
    std::u16string file = WideEntry(fs.get(), "UF");
    if (file.empty()) file = WideEntry(fs.get(), "F");
    auto item = std::make_unique<CEmbeddedFileItem>();
    item->SetInfo(file, file, WideEntry(fs.get(), "Desc"), size->isInt() ? size->getInt() : 0,
                  WideEntry(params.get(), "CreationDate"), WideEntry(params.get(), "ModDate"), true, num, page, index);
    item->SetFileSpec(stream.release());
    AddItem(std::move(item));
    return 1;
}

int CEmbeddedFileStore::LoadPageAnnotationFiles(EngineDocument *doc, int page, int32_t annotNum) {
    if (!doc || !doc->isOk() || page < 1 || page > doc->getPageCount()) return 0;
    {
        std::lock_guard<std::recursive_mutex> guard(doc->getCatalog()->getLock());
        if (!doc->getCatalog()->isPageLoaded(page)) return 0;
    }
    tavro::ScopedValue annots;
    annots.get() = PageAnnots(doc, page);
    int added = 0;
    for (int j = 0; annots->isArray() && j < annots->arrayGetLength(); ++j) {
        if (annotNum > 0 && EntryNumber(annots->getArray()->at(j)) != annotNum) continue;
        added += AddAnnotationFile(doc, page, j);
    }
    if (added > 0) Sort();
    return added;
}

bool CEmbeddedFileStore::SyncAnnotationFiles(EngineDocument *doc) {
    if (!doc || !doc->isOk()) return false;
    bool changed = false;
    for (size_t i = items.size(); i-- > 0;) {
        const CEmbeddedFileItem &item = *items[i];
        if (!item.fromAnnotation || item.page < 1 || item.page > doc->getPageCount()) continue;
        tavro::ScopedValue annots;
        annots.get() = PageAnnots(doc, item.page);
        bool onPage = false;
        for (int j = 0; annots->isArray() && j < annots->arrayGetLength() && !onPage; ++j)
            onPage = EntryNumber(annots->getArray()->at(j)) == item.objNum;
        if (!onPage) {
            items.erase(items.begin() + long(i));
            changed = true;
        }
    }
    return LoadAnnotationFiles(doc) > 0 || changed;
}

int CEmbeddedFileStore::LoadAnnotationFiles(EngineDocument *doc) {
    if (!doc || !doc->isOk()) return 0;
    int added = 0;
    for (int n = 1; n <= doc->getPageCount(); ++n) added += LoadPageAnnotationFiles(doc, n, 0);
    return added;
}
