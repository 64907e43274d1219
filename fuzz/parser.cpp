// Parses arbitrary bytes as a run of PDF objects, with stream objects
// allowed and indirect references resolved through a table of the object
// headers found in the input, so indirect lengths and reference loops are
// exercised. The first byte picks deciphering (none, RC4, AES-128).
#include <cstddef>
#include <cstdint>
#include <map>

#include "core/DecryptStream.h"
#include "core/MemStream.h"
#include "core/ObjParser.h"
#include "core/PDFValue.h"
#include "core/Stream.h"
#include "core/TokenLexer.h"
#include "core/XRefTable.h"

namespace {

constexpr int kMaxObjects = 2000;
constexpr int kMaxStreamBytes = 1 << 20;

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }
bool IsSpace(uint8_t c) { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }

class FuzzXRef : public XRefTable {
public:
    FuzzXRef(const uint8_t *d, size_t n) : data(d), size(n) {
        // "num gen obj" headers; the last header of a number wins.
        for (size_t i = 0; i < n; ++i) {
            if (!IsDigit(d[i]) || (i > 0 && !IsSpace(d[i - 1]))) continue;
            size_t j = i;
            long num = 0;
            while (j < n && IsDigit(d[j]) && num < 10000000) num = num * 10 + (d[j++] - '0');
            if (j == i || j >= n || !IsSpace(d[j])) continue;
            while (j < n && IsSpace(d[j])) ++j;
            size_t g = j;
            while (j < n && IsDigit(d[j])) ++j;
            if (j == g || j >= n || !IsSpace(d[j])) continue;
            while (j < n && IsSpace(d[j])) ++j;
            if (j + 3 <= n && d[j] == 'o' && d[j + 1] == 'b' && d[j + 2] == 'j') offsets[static_cast<int>(num)] = i;
        }
    }

    PDFValue *fetch(int32_t num, int32_t gen, PDFValue *out, int recursion) override {
        auto it = offsets.find(num);
        if (it == offsets.end() || recursion > kMaxFetchDepth || ++fetches > 20000) return out->initNull();
        ObjParser parser(this, std::make_unique<TokenLexer>(this, memOver(it->second)), true);
        PDFValue h;
        for (int i = 0; i < 3; ++i) {
            parser.getObject(&h, true);
            h.clear();
        }
        return parser.getObject(out, false, key, alg, keyLength, num, gen, recursion + 1);
    }

    std::unique_ptr<Stream> memOver(size_t from) {
        PDFValue none;
        none.initNull();
        return std::make_unique<MemStream>(reinterpret_cast<char *>(const_cast<uint8_t *>(data)),
                                           static_cast<int>(from), static_cast<int>(size - from), none, false);
    }

    const uint8_t *key = nullptr;
    int alg = 0;
    int keyLength = 0;

private:
    const uint8_t *data;
    size_t size;
    std::map<int, size_t> offsets;
    int fetches = 0;
};

void Touch(const PDFValue &v, int depth) {
    if (depth > 600) return;
    if (v.isArray()) {
        for (int i = 0; i < v.arrayGetLength(); ++i) Touch(v.getArray()->at(i), depth + 1);
    } else if (v.isDict()) {
        PDFDict *d = v.getDict();
        for (int i = 0; i < d->getLength(); ++i) Touch(d->getValueAt(i), depth + 1);
    } else if (v.isStream()) {
        Stream *s = v.getStream();
        s->rewind();
        char buf[4096];
        int total = 0;
        for (int n; total < kMaxStreamBytes && (n = s->readBlock(buf, sizeof buf)) > 0;) total += n;
        s->close();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    static const uint8_t kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const int mode = data[0] % 3;
    ++data;
    --size;

    FuzzXRef xref(data, size);
    if (mode == 1) {
        xref.key = kKey;
        xref.alg = DecryptStream::AlgRC4;
        xref.keyLength = 5;
    } else if (mode == 2) {
        xref.key = kKey;
        xref.alg = DecryptStream::AlgAES128;
        xref.keyLength = 16;
    }
    ObjParser parser(&xref, std::make_unique<TokenLexer>(&xref, xref.memOver(0)), true);
    for (int i = 0; i < kMaxObjects; ++i) {
        PDFValue v;
        parser.getObject(&v, false, xref.key, xref.alg, xref.keyLength, 1, 0, 0);
        bool end = v.isEOF();
        Touch(v, 0);
        if (v.isRef()) {
            PDFValue r;
            xref.fetch(v.getRefNum(), v.getRefGen(), &r, 0);
            Touch(r, 0);
            r.clear();
        }
        v.clear();
        if (end) break;
    }
    return 0;
}
