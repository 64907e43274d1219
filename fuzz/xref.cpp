// Arbitrary bytes opened as a document's cross-reference table (with the
// retry by reconstruction and the security handler of its Encrypt entry),
// then every object fetched and every stream read.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "QuietEngine.h"
#include "ScratchFolder.h"
#include "core/EngineError.h"
#include "core/MemStream.h"
#include "core/PDFValue.h"
#include "core/SecurityHandler.h"
#include "core/Stream.h"
#include "core/XRefTable.h"

namespace {

class FuzzDocument : public tavro::SecuredDocument {
public:
    explicit FuzzDocument(XRefTable *x) : xref(x) {}
    XRefTable *getXRef() override { return xref; }
    const DynString *getFileName() override { return nullptr; }
    XRefTable *xref;
};

const char *Folder() {
    static std::string folder = [] {
        const std::string made = tavro::fuzz::MakeScratchFolder("fuzz-xref");
        return made.empty() ? std::string("/tmp") : made;
    }();
    return folder.c_str();
}

void FetchAll(XRefTable *xref) {
    const int32_t last = xref->getLastObjNum();
    for (int32_t i = 0; i <= last && i < 100000; ++i) {
        const XRefEntry *e = xref->getEntry(i);
        if (!e) continue;
        tavro::ScopedValue v;
        xref->fetch(i, e->type == xrefCompressed ? 0 : e->gen, &v);
        if (v->isStream()) {
            Stream *s = v->getStream();
            s->rewind();
            char buf[4096];
            int total = 0;
            for (int n; (n = s->readBlock(buf, int(sizeof buf))) > 0 && total < (1 << 20);) total += n;
            s->close();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    tavro::fuzz::QuietEngineErrors();
    std::vector<char> bytes(data, data + size);
    for (int rebuild = 0; rebuild < 2; ++rebuild) {
        PDFValue none;
        MemStream stream(bytes.data(), 0, int(bytes.size()), none, false);
        XRefTable xref(&stream, rebuild != 0, Folder());
        if (!xref.isOk()) continue;
        tavro::ScopedValue encrypt;
        if (xref.getTrailerDict()->isDict()) xref.getTrailerDict()->dictGetResolved("Encrypt", &encrypt);
        if (encrypt->isDict()) {
            FuzzDocument doc(&xref);
            if (std::unique_ptr<SecurityHandler> h = SecurityHandler::create(&doc, &encrypt.get())) {
                if (!h->isUnencrypted() && h->authenticate(nullptr, nullptr)) {
                    xref.setEncryption(h->getPermissionFlags(), h->getOwnerPasswordOk(), h->getFileKey(),
                                       h->getFileKeyLength(), h->getEncVersion(), h->getEncAlgorithm());
                    int32_t strings = 0, streams = 0, files = 0;
                    h->getCryptAlgorithms(&strings, &streams, &files);
                    xref.setCryptAlgorithms(strings, streams, files);
                }
            }
        }
        FetchAll(&xref);
        break;
    }
    return 0;
}
