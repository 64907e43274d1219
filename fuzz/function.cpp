// Fuzzes PDF functions. The first byte picks the form:
//  even: the rest is a calculator program (type 4) with one to four inputs
//        and two outputs;
//  odd:  the rest is a function dictionary in PDF syntax, then a NUL byte,
//        then the stream data (sample tables of type 0, programs of type 4);
//        the dictionary is also parsed on its own, as a direct object.
// Every function built is evaluated at its domain corners, inside and
// outside its domain and at NaN.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "QuietEngine.h"
#include "content/Function.h"
#include "core/EngineError.h"
#include "core/MemStream.h"
#include "core/ObjParser.h"
#include "core/PDFValue.h"
#include "core/TokenLexer.h"

namespace {

std::unique_ptr<MemStream> MemOver(const uint8_t *data, size_t size, PDFValue dict) {
    char *buf = static_cast<char *>(malloc(size + 1));
    if (size) memcpy(buf, data, size);
    return std::make_unique<MemStream>(buf, 0, static_cast<int>(size), dict, true);
}

void Exercise(Function *f, const uint8_t *data, size_t size) {
    if (!f) return;
    double in[32], out[32];
    const int m = f->getInputCount();
    for (int round = 0; round < 6; ++round) {
        for (int i = 0; i < 32; ++i) {
            const double lo = i < m ? f->getDomainMin(i) : 0;
            const double hi = i < m ? f->getDomainMax(i) : 1;
            const uint8_t b = size ? data[(size_t(round) * 7 + size_t(i)) % size] : 0;
            switch (round) {
                case 0: in[i] = lo; break;
                case 1: in[i] = hi; break;
                case 2: in[i] = (lo + hi) / 2; break;
                case 3: in[i] = lo + (hi - lo) * (b / 255.0); break;
                case 4: in[i] = (b & 1) ? hi + 1e6 : lo - 1e6; break;
                default: in[i] = NAN; break;
            }
        }
        f->transform(in, out);
        f->transform(in, out);  // the one-entry cache
    }
    f->clone()->transform(in, out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1 || size > (1u << 16)) return 0;
    tavro::fuzz::QuietEngineErrors();
    const uint8_t mode = data[0];
    ++data;
    --size;

    if ((mode & 1) == 0) {
        const int inputs = 1 + (mode >> 1) % 4;
        PDFValue dict;
        dict.initDict(nullptr);
        PDFValue v;
        dict.getDict()->set("FunctionType", *v.initInt(4));
        PDFValue domain;
        domain.initArray(nullptr);
        for (int i = 0; i < inputs; ++i) {
            domain.arrayAppend(*v.initReal(-2));
            domain.arrayAppend(*v.initReal(2));
        }
        dict.getDict()->set("Domain", domain);
        PDFValue range;
        range.initArray(nullptr);
        for (int i = 0; i < 2; ++i) {
            range.arrayAppend(*v.initInt(-100));
            range.arrayAppend(*v.initInt(100));
        }
        dict.getDict()->set("Range", range);
        PDFValue stream;
        stream.initStream(MemOver(data, size, dict));
        Exercise(Function::parse(&stream, nullptr, 0).get(), data, size);
        stream.clear();
        return 0;
    }

    const uint8_t *nul = static_cast<const uint8_t *>(memchr(data, 0, size));
    const size_t textSize = nul ? size_t(nul - data) : size;
    const uint8_t *rest = nul ? nul + 1 : data + size;
    const size_t restSize = size_t(data + size - rest);

    PDFValue none;
    none.initNull();
    ObjParser parser(nullptr, std::make_unique<TokenLexer>(nullptr, MemOver(data, textSize, none)), false);
    PDFValue obj;
    parser.getObject(&obj);

    Exercise(Function::parse(&obj, nullptr, 0).get(), rest, restSize);

    if (obj.isDict()) {
        PDFValue stream;
        stream.initStream(MemOver(rest, restSize, obj));  // takes over obj
        obj.initNone();
        Exercise(Function::parse(&stream, nullptr, 0).get(), rest, restSize);
        stream.clear();
    }
    obj.clear();
    return 0;
}
