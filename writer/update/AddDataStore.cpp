#include "writer/update/AddDataStore.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "core/CachedBlockStream.h"
#include "core/DynString.h"
#include "core/Stream.h"
#include "core/XRefTable.h"
#include "crypto/CryptoUtil.h"
#include "document/EngineDocument.h"
#include "writer/AESEncoders.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"
#include "writer/update/StreamEncoders.h"

using tavro::ScopedValue;

namespace {

constexpr int kReadBlock = 40960;
constexpr int kStreamMiB = 1;
constexpr int kAesEcb = 0;
constexpr int kDidDigits = kEncRandomIdHexSize - 1;

// Passes bytes into target, deciphered under the key of did when given.
class DataSink {
public:
    DataSink(CachedBlockStream *target, const DynString *did) {
        chain = std::make_unique<CBlockCacheWriter>(target);
        if (did) {
            uint8_t key[kEncKeySize];
            EncDeriveKeyPadded(reinterpret_cast<const uint8_t *>(did->getCString()), did->getLength(), key);
            chain = std::make_unique<CAESDecrypter>(std::move(chain), key);
        }
        chain->Begin();
    }
    bool put(const char *bytes, int n) { return chain->Put(reinterpret_cast<const uint8_t *>(bytes), n) == n; }
    bool end() { return chain->End() != 0 && chain->getError() == 0; }

private:
    std::unique_ptr<CEncoder> chain;
};

}  // namespace

bool CAddDataStore::usable() const { return document && document->isOk() && editor; }

std::unique_ptr<CEncoder> CAddDataStore::BeginWrite() {
    if (!usable()) return nullptr;
    PDFValue dict = editor->NewDict();
    if (!dict.isDict()) return nullptr;
    PDFDict *d = dict.getDict();
    std::unique_ptr<CachedBlockStream> stream = editor->NewTempStream(dict, kStreamMiB);
    std::unique_ptr<CEncoder> flate = stream ? OpenStreamEncoder(std::move(stream), true) : nullptr;
    if (!flate) return nullptr;
    char did[kEncRandomIdHexSize];
    EncRandomIdHex(did);
    uint8_t key[kEncKeySize];
    EncDeriveKeyPadded(reinterpret_cast<const uint8_t *>(did), kDidDigits, key);
    d->set("DID", tavro::StringValue(did, kDidDigits));
    d->set("FILTER", tavro::NameValue("VSTL_DATA"));
    auto head = std::make_unique<CAESEncrypter>(std::move(flate), kAesEcb, key, kEncKeySize, nullptr);
    head->Begin();
    return head;
}

int CAddDataStore::FinishWrite(std::unique_ptr<CEncoder> chain) {
    if (!usable() || !writer) return 0;
    XRefTable *x = document->getXRef();
    const ObjRef root = x->getRoot();
    ScopedValue catalog, raw;
    x->fetch(root.num, root.gen, &catalog);
    if (!catalog->isDict()) return 0;
    catalog->dictGetRaw("AddData", &raw);
    Stream *stream = chain ? editor->CloseStreamEncoder(std::move(chain)) : nullptr;
    if (stream) {
        XPDObj *target = writer->GetObject(raw.get());
        if (!target) {
            target = writer->NewObject();
            XPDObj *cat = writer->EditObject(root.num, root.gen);
            if (cat && cat->value.isDict()) {
                PDFValue ref;
                cat->value.getDict()->set("AddData", *ref.initXPDObj(target));
            }
        }
        PDFValue value;
        target->SetValue(*value.initStream(stream));
        return 1;
    }
    if (!catalog->getDict()->hasKey("AddData")) return 0;
    if (raw->isReference()) writer->DeleteObject(raw.get());
    if (XPDObj *cat = writer->EditObject(root.num, root.gen); cat && cat->value.isDict())
        cat->value.getDict()->remove("AddData");
    return 1;
}

std::unique_ptr<CachedBlockStream> CAddDataStore::OpenRead() {
    if (!usable()) return nullptr;
    XRefTable *x = document->getXRef();
    ScopedValue catalog, value;
    x->fetch(x->getRootNum(), x->getRootGen(), &catalog);
    if (!catalog->isDict()) return nullptr;
    catalog->dictGetResolved("AddData", &value);
    if (!value->isStream() && !value->isDict()) return nullptr;
    std::unique_ptr<CachedBlockStream> target = editor->NewTempStream(PDFValue(), kStreamMiB);
    if (OpenAddDataStream(value.get(), target.get()) <= 0) return nullptr;
    target->seekTo(0);
    return target;
}

int OpenAddDataStream(const PDFValue &value, CachedBlockStream *target) {
    if (value.isStream()) {
        Stream *stream = value.getStream();
        ScopedValue did;
        if (PDFDict *d = stream->getDict()) d->getResolved("DID", &did);
        DataSink sink(target, did->isString() ? did->getString() : nullptr);
        std::vector<char> block(kReadBlock);
        int64_t total = 0;
        bool ok = true;
        stream->rewind();
        for (int n; ok && (n = stream->readBlock(block.data(), kReadBlock)) > 0; total += n)
            ok = sink.put(block.data(), n);
        stream->close();
        ok = sink.end() && ok;
        return ok && total <= INT32_MAX ? int(total) : 0;
    }
    if (!value.isDict()) return 0;
    ScopedValue data, did, filter;
    value.dictGetResolved("DATA", &data);
    if (!data->isString()) return 0;
    value.dictGetResolved("DID", &did);
    value.dictGetResolved("Filter", &filter);
    int32_t n = 0;
    uint8_t *decoded = EncBase64Decode(data->getString()->getCString(), &n);
    const bool enciphered = n > 0 && did->isString() && filter->isName("VSTL_DATA");
    DataSink sink(target, enciphered ? did->getString() : nullptr);
    const bool ok = (n <= 0 || sink.put(reinterpret_cast<const char *>(decoded), n)) && sink.end();
    free(decoded);
    return ok ? n : 0;
}
