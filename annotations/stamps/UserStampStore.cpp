#include "annotations/stamps/UserStampStore.h"

#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "annotations/stamps/ImageConverter.h"
#include "base/Utf16.h"
#include "core/DynString.h"
#include "core/ReplacedFile.h"
#include "document/EngineDocument.h"
#include "pageedit/rewrite/PageEditSession.h"
#include "ui/core/Profile.h"
#include "writer/update/CDocUpdateEditor.h"
#include "writer/update/PageInsertion.h"

namespace {

constexpr mode_t kPrivateFolder = 0700;
constexpr const char *kAppFolder = "TavroReader";
// An index larger than this is no index of ours.
constexpr long kMaxIndexBytes = 16L << 20;

// Makes path and its missing parents; true when it is a directory then.
bool MakeFolders(const std::string &path) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash))) return false;
    return mkdir(path.c_str(), kPrivateFolder) == 0 || errno == EEXIST;
}

bool Exists(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The store's lock for one change: flock on a file beside the store, so a
// crashed instance never leaves it taken.
class StoreLock {
public:
    explicit StoreLock(const std::string &folder) {
        fd = open((folder + "/UStamp.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0 && flock(fd, LOCK_EX) != 0) {
            close(fd);
            fd = -1;
        }
    }
    ~StoreLock() {
        if (fd >= 0) close(fd);
    }
    StoreLock(const StoreLock &) = delete;
    StoreLock &operator=(const StoreLock &) = delete;
    bool held() const { return fd >= 0; }

private:
    int fd = -1;
};

std::unique_ptr<EngineDocument> OpenPdf(const std::string &path) {
    auto doc = std::make_unique<EngineDocument>(DynString::fromCStr(path.c_str()), nullptr, nullptr, nullptr);
    if (!doc->isOk() || doc->getPageCount() < 1) return nullptr;
    return doc;
}

std::string Attribute(xmlNodePtr node, const char *name) {
    xmlChar *v = xmlGetProp(node, reinterpret_cast<const xmlChar *>(name));
    std::string out = v ? reinterpret_cast<const char *>(v) : "";
    xmlFree(v);
    return out;
}

}  // namespace

std::string GetUserStampPath(int which) {
    std::string base;
    const char *xdg = getenv("XDG_DATA_HOME");
    const char *home = getenv("HOME");
    if (xdg && xdg[0] == '/')
        base = xdg;
    else if (home && home[0] == '/')
        base = std::string(home) + "/.local/share";
    else
        return "";
    const std::string folder = base + "/" + kAppFolder + "/" + plat::kReaderProfileName + "/Stamp";
    if (!MakeFolders(folder)) return "";
    return folder + (which == 1 ? "/UStamp.xml" : "/UStamp.pdf");
}

int ExtractPdfPage(const char *source, const char *target, int page) {
    if (!source || !target) return 0;
    auto from = OpenPdf(source);
    if (!from || page < 1 || page > from->getPageCount()) return 0;
    CPageEditSession session(std::make_unique<CDocUpdateEditor>(nullptr));
    if (!session.OpenBlankDocument(0)) return 0;
    if (!session.getEditor()->ReplacePageContent(1, from.get(), page)) return 0;
    return session.Save(target);
}

namespace tavro {

UserStampStore::UserStampStore(std::string folder) : m_folder(std::move(folder)) {}

bool UserStampStore::fail(std::string what) {
    m_error = std::move(what);
    return false;
}

UserStampStore::State UserStampStore::Load() {
    m_records.clear();
    m_error.clear();
    const bool index = Exists(indexPath()), pdf = Exists(pdfPath());
    if (!index && !pdf) return m_state = State::Empty;
    // Something is there: whatever does not read stays as it is, and the
    // store takes no additions (they would replace every stamp).
    m_state = State::Unreadable;
    if (!index || !pdf) {
        fail("the stamp store is incomplete: " + (index ? pdfPath() : indexPath()) + " is missing");
        return m_state;
    }
    struct stat st;
    if (stat(indexPath().c_str(), &st) != 0 || st.st_size > kMaxIndexBytes) {
        fail("cannot read " + indexPath());
        return m_state;
    }
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(
        xmlReadFile(indexPath().c_str(), "UTF-8", XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        xmlFreeDoc);
    xmlNodePtr root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!root || xmlStrcmp(root->name, reinterpret_cast<const xmlChar *>("stamps")) != 0) {
        fail("cannot read " + indexPath());
        return m_state;
    }
    if (!OpenPdf(pdfPath())) {
        fail("cannot open " + pdfPath());
        return m_state;
    }
    for (xmlNodePtr n = root->children; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE || xmlStrcmp(n->name, reinterpret_cast<const xmlChar *>("stamp")) != 0)
            continue;
        m_records.push_back({plat::Utf8ToUtf16(Attribute(n, "name")), plat::Utf8ToUtf16(Attribute(n, "page")),
                             plat::Utf8ToUtf16(Attribute(n, "file"))});
    }
    return m_state = State::Open;
}

bool UserStampStore::saveIndex() {
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(xmlNewDoc(reinterpret_cast<const xmlChar *>("1.0")), xmlFreeDoc);
    xmlNodePtr root = xmlNewNode(nullptr, reinterpret_cast<const xmlChar *>("stamps"));
    xmlDocSetRootElement(doc.get(), root);
    xmlNewProp(root, reinterpret_cast<const xmlChar *>("file"), reinterpret_cast<const xmlChar *>("UStamp.pdf"));
    auto set = [](xmlNodePtr node, const char *name, const std::u16string &value) {
        const std::string utf8 = plat::Utf16ToUtf8(value);
        xmlNewProp(node, reinterpret_cast<const xmlChar *>(name), reinterpret_cast<const xmlChar *>(utf8.c_str()));
    };
    for (const StampRecord &r : m_records) {
        xmlNodePtr node = xmlNewChild(root, nullptr, reinterpret_cast<const xmlChar *>("stamp"), nullptr);
        set(node, "name", r.name);
        set(node, "page", r.page);
        if (!r.file.empty()) set(node, "file", r.file);
    }
    xmlChar *text = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc.get(), &text, &size, "UTF-8", 1);
    std::unique_ptr<xmlChar, void (*)(void *)> hold(text, xmlFree);
    ReplacedFile file;
    FILE *f = file.Open(indexPath().c_str());
    if (!f || !text || fwrite(text, 1, size_t(size), f) != size_t(size) || !file.Commit())
        return fail("cannot write " + indexPath());
    return true;
}

bool UserStampStore::addPage(const std::string &file, int page, const std::u16string &name,
                             const std::u16string &recorded) {
    if (m_state == State::Unreadable) return fail(m_error.empty() ? "the stamp store does not read" : m_error);
    if (name.empty()) return fail("The name of the stamp was not entered.");
    StoreLock lock(m_folder);
    if (!lock.held()) return fail("cannot lock the stamp store");
    int pages = 0;
    if (m_state == State::Empty) {
        if (!ExtractPdfPage(file.c_str(), pdfPath().c_str(), page)) return fail("cannot copy page of " + file);
        pages = 1;
    } else {
        auto source = OpenPdf(file);
        if (!source || page < 1 || page > source->getPageCount()) return fail("cannot open " + file);
        CPageEditSession session(std::make_unique<CDocUpdateEditor>(nullptr));
        if (!session.OpenExisting(pdfPath().c_str())) return fail("cannot open " + pdfPath());
        pages = session.getDocument()->getPageCount();
        if (!InsertDocumentPages(session.getEditor(), source.get(), page, page, pages))
            return fail("cannot insert the page of " + file);
        ++pages;
        if (!session.Save(pdfPath().c_str())) return fail("cannot write " + pdfPath());
    }
    m_state = State::Open;
    m_records.push_back({name, plat::Utf8ToUtf16(std::to_string(pages)), recorded});
    return saveIndex();
}

bool UserStampStore::AddFromPdf(const std::string &file, int page, const std::u16string &name) {
    return addPage(file, page, name, plat::Utf8ToUtf16(file));
}

bool UserStampStore::AddFromImage(const std::string &image, const std::u16string &name) {
    if (name.empty()) return fail("The name of the stamp was not entered.");
    // The page made from the image lives only until it is copied in.
    std::string pattern = m_folder + "/.image-XXXXXX.pdf";
    const int fd = mkstemps(pattern.data(), 4);
    if (fd < 0) return fail("cannot make a temporary file in " + m_folder);
    close(fd);
    const bool converted = RunImageConverter(image.c_str(), pattern.c_str()) != 0;
    const bool added = converted && AddFromImagePage(pattern, image, name);
    unlink(pattern.c_str());
    if (!converted) return fail("Unable to save the image.");
    return added;
}

bool UserStampStore::AddFromImagePage(const std::string &pagePdf, const std::string &image,
                                      const std::u16string &name) {
    return addPage(pagePdf, 1, name, plat::Utf8ToUtf16(image));
}

bool UserStampStore::Delete(int index) {
    if (m_state != State::Open || index < 0 || index >= int(m_records.size())) return false;
    StoreLock lock(m_folder);
    if (!lock.held()) return fail("cannot lock the stamp store");
    m_records.erase(m_records.begin() + index);
    if (!m_records.empty()) return saveIndex();
    unlink(pdfPath().c_str());
    unlink(indexPath().c_str());
    m_state = State::Empty;
    return true;
}

bool UserStampStore::Rename(int index, const std::u16string &name) {
    if (m_state != State::Open || index < 0 || index >= int(m_records.size())) return false;
    if (name.empty()) return fail("The name of the stamp was not entered.");
    StoreLock lock(m_folder);
    if (!lock.held()) return fail("cannot lock the stamp store");
    m_records[size_t(index)].name = name;
    return saveIndex();
}

bool UserStampStore::MoveTop(int index) {
    if (m_state != State::Open || index < 0 || index >= int(m_records.size())) return false;
    if (index == 0) return true;
    StoreLock lock(m_folder);
    if (!lock.held()) return fail("cannot lock the stamp store");
    StampRecord r = m_records[size_t(index)];
    m_records.erase(m_records.begin() + index);
    m_records.insert(m_records.begin(), r);
    return saveIndex();
}

bool UserStampStore::MoveBottom(int index) {
    if (m_state != State::Open || index < 0 || index >= int(m_records.size())) return false;
    if (index == int(m_records.size()) - 1) return true;
    StoreLock lock(m_folder);
    if (!lock.held()) return fail("cannot lock the stamp store");
    StampRecord r = m_records[size_t(index)];
    m_records.erase(m_records.begin() + index);
    m_records.push_back(r);
    return saveIndex();
}

}  // namespace tavro
