#include "writer/update/AddDataStore.h"

#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/CachedBlockStream.h"
#include "core/DynString.h"
#include "core/XRefTable.h"
#include "crypto/CryptoUtil.h"
#include "support/PdfBuilder.h"
#include "support/TempDir.h"
#include "support/engine/StreamTestSupport.h"
#include "support/writer/EditSession.h"
#include "writer/Encoders.h"

using namespace tavro::test;
using tavro::ScopedValue;

namespace {

std::string ReadPrivate(EditSession &s) {
    CAddDataStore store(s.doc, s.editor.get(), s.writer.get());
    std::unique_ptr<CachedBlockStream> data = store.OpenRead();
    return data ? ReadAll(data.get()) : "(none)";
}

bool WritePrivate(EditSession &s, const std::string &data) {
    CAddDataStore store(s.doc, s.editor.get(), s.writer.get());
    std::unique_ptr<CEncoder> chain = store.BeginWrite();
    if (!chain) return false;
    chain->Put(reinterpret_cast<const uint8_t *>(data.data()), int(data.size()));
    return store.FinishWrite(std::move(chain)) == 1;
}

std::string Did(EditSession &s) {
    ScopedValue catalog, data, did;
    s.xref()->fetch(s.xref()->getRootNum(), s.xref()->getRootGen(), &catalog);
    catalog->dictGetResolved("AddData", &data);
    if (data->isStream()) data->getStream()->getDict()->getResolved("DID", &did);
    return did->isString() ? did->getString()->toStdString() : "";
}

std::string Base64(const std::string &bytes) {
    char *text = EncBase64Encode(reinterpret_cast<const uint8_t *>(bytes.data()), int32_t(bytes.size()));
    std::string s = text;
    free(text);
    return s;
}

TEST(CAddDataStore, RoundTripWithANewIdentifierPerWrite) {
    TempDir dir;
    auto s = OpenForEdit(dir.writeFile("in.pdf", PdfBuilder::minimalDocument(1, "")));
    ASSERT_TRUE(s);
    EXPECT_EQ(ReadPrivate(*s), "(none)");
    std::string form;
    for (int i = 0; i < 3000; ++i) form += "<field name=\"f" + std::to_string(i) + "\"/>";
    ASSERT_TRUE(WritePrivate(*s, form));
    EXPECT_EQ(ReadPrivate(*s), form);
    const std::string first = Did(*s);
    EXPECT_EQ(first.size(), 32u);
    ASSERT_TRUE(WritePrivate(*s, "second"));
    EXPECT_NE(Did(*s), first);
    const std::string out = dir.file("out.pdf");
    ASSERT_EQ(s->editor->Save(out.c_str(), true), 1);
    auto r = OpenForEdit(out);
    ASSERT_TRUE(r);
    EXPECT_EQ(ReadPrivate(*r), "second");
    // Writing again reuses the stored object; a null chain removes it.
    ASSERT_TRUE(WritePrivate(*r, "third"));
    CAddDataStore store(r->doc, r->editor.get(), r->writer.get());
    EXPECT_EQ(store.FinishWrite(nullptr), 1);
    EXPECT_EQ(ReadPrivate(*r), "(none)");
    EXPECT_EQ(store.FinishWrite(nullptr), 0);
}

TEST(CAddDataStore, ReadsTheOlderForms) {
    const std::string plain = "<form>older</form>";
    const char did[] = "00112233445566778899AABBCCDDEEFF";
    uint8_t key[kEncKeySize];
    EncDeriveKeyPadded(reinterpret_cast<const uint8_t *>(did), 32, key);
    int32_t n = 0;
    uint8_t *cipher = EncAes128Encrypt(key, reinterpret_cast<const uint8_t *>(plain.data()), int32_t(plain.size()), &n);
    ASSERT_GT(n, 0);
    const std::string enciphered(reinterpret_cast<char *>(cipher), size_t(n));
    free(cipher);
    struct Case {
        const char *name;
        std::string addData;
        bool stream;
        std::string data;
    };
    const Case cases[] = {
        {"Base64 plain", "<< /DATA (" + Base64(plain) + ") >>", false, ""},
        {"Base64 enciphered", "<< /DATA (" + Base64(enciphered) + ") /DID (" + did + ") /Filter /VSTL_DATA >>", false,
         ""},
        {"stream without DID", "", true, plain},
        {"stream", "/DID (" + std::string(did) + ")", true, enciphered},
    };
    for (const Case &c : cases) {
        TempDir dir;
        PdfBuilder b;
        b.addPageTree(1, "");
        b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R /AddData 20 0 R >>");
        if (c.stream) {
            b.addStreamAt(20, 0, c.addData, c.data, true);
        } else {
            b.addObjectAt(20, 0, c.addData);
        }
        auto s = OpenForEdit(dir.writeFile("in.pdf", b.build()));
        ASSERT_TRUE(s) << c.name;
        EXPECT_EQ(ReadPrivate(*s), plain) << c.name;
    }
}

}  // namespace
