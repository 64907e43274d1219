#include "content/Function.h"

#include <cmath>
#include <cstring>

#include "content/FunctionCache.h"
#include "content/PostScriptFunction.h"
#include "core/DocumentCaches.h"
#include "core/EngineError.h"
#include "core/Memory.h"
#include "core/Stream.h"
#include "core/XRefTable.h"

RefKeyedCache<Function> *Function::cacheOf(const XRefTable *xref) {
    return tavro::RefKeyedCacheOf<Function>(xref, tavro::DocCacheSlot::Functions);
}

using tavro::ScopedValue;

namespace {

// Reads element i of an array as a number; false when it is none.
bool ArrayNumber(const PDFValue &array, int i, double *out) {
    ScopedValue v;
    array.arrayGetResolved(i, &v);
    if (!v->isNumber()) return false;
    *out = v->getNum();
    return true;
}

double Clip(double x, double lo, double hi) {
    if (x < lo) return lo;
    if (x > hi) return hi;
    return x;  // NaN passes
}

}  // namespace

// ---------------------------------------------------------------------------
// Reference counting

void Function::AddRef(tavro::SharedResource *object) {
    if (object) RefCountAdd(&object->refCount, 1);
}

void Function::Release(tavro::SharedResource *object) {
    if (object && RefCountAdd(&object->refCount, -1) == 1) delete object;
}

// ---------------------------------------------------------------------------
// Parsing

tavro::FunctionPtr Function::parse(const PDFValue *value, XRefTable *xref, int depth) {
    RefKeyedCache<Function> *cache = Function::cacheOf(xref);
    if (xref && !cache) {
        // Without the document's cache, one parse still builds each shared
        // subfunction once, so a wide tree of references stays cheap.
        RefKeyedCache<Function> local;
        return tavro::ParseFunction(value, xref, &local, depth);
    }
    return tavro::ParseFunction(value, xref, cache, depth);
}

tavro::FunctionPtr tavro::ParseFunction(const PDFValue *value, XRefTable *xref, RefKeyedCache<Function> *cache,
                                        int depth) {
    if (depth > Function::kMaxDepth) {
        EmitEngineError(errSyntaxError, -1, "Loop detected in function objects");
        return nullptr;
    }
    ObjRef key{-1, -1};
    if (value->isReference()) key = value->getRef();
    const bool caching = cache && key.num > 0;
    if (caching) {
        if (Function *hit = cache->find(key)) return FunctionPtr(hit);
    }

    ScopedValue obj;
    value->resolve(xref, &obj);
    FunctionPtr func;
    if (obj->isName("Identity")) {
        func = MakeRef<IdentityFunction>();
    } else {
        PDFDict *dict = nullptr;
        if (obj->isStream())
            dict = obj->getStream()->getDict();
        else if (obj->isDict())
            dict = obj->getDict();
        if (!dict) {
            EmitEngineError(errSyntaxError, -1, "Expected function dictionary or stream");
            return nullptr;
        }
        ScopedValue type;
        dict->getResolved("FunctionType", &type);
        if (!type->isInt()) {
            EmitEngineError(errSyntaxError, -1, "Function type is missing or wrong type");
            return nullptr;
        }
        switch (type->getInt()) {
            case 0: func = MakeRef<SampledFunction>(&obj.get(), dict); break;
            case 2: func = MakeRef<ExponentialFunction>(dict); break;
            case 3: func = MakeRef<StitchingFunction>(dict, xref, cache, depth); break;
            case 4: func = MakeRef<PostScriptFunction>(&obj.get(), dict); break;
            default:
                EmitEngineError(errSyntaxError, -1, "Unimplemented function type ({0:d})", type->getInt());
                return nullptr;
        }
        if (!func->isOk()) return nullptr;
    }
    if (caching) {
        func->setCacheKey(key);
        cache->insert(func.get());
    }
    return func;
}

bool Function::readDomainAndRange(PDFDict *dict) {
    ScopedValue arr;
    dict->getResolved("Domain", &arr);
    if (!arr->isArray()) {
        EmitEngineError(errSyntaxError, -1, "Function is missing domain");
        return false;
    }
    m = arr->arrayGetLength() / 2;
    if (m > kMaxInputs) {
        EmitEngineError(errSyntaxError, -1, "Functions with more than {0:d} inputs are unsupported", kMaxInputs);
        return false;
    }
    for (int i = 0; i < m; ++i) {
        if (!ArrayNumber(arr.get(), 2 * i, &domain[i][0]) || !ArrayNumber(arr.get(), 2 * i + 1, &domain[i][1])) {
            EmitEngineError(errSyntaxError, -1, "Illegal value in function domain array");
            return false;
        }
    }

    hasRange = false;
    n = 0;
    ScopedValue rng;
    dict->getResolved("Range", &rng);
    if (rng->isArray()) {
        hasRange = true;
        n = rng->arrayGetLength() / 2;
        if (n > kMaxOutputs) {
            EmitEngineError(errSyntaxError, -1, "Functions with more than {0:d} outputs are unsupported", kMaxOutputs);
            return false;
        }
        for (int i = 0; i < n; ++i) {
            if (!ArrayNumber(rng.get(), 2 * i, &range[i][0]) || !ArrayNumber(rng.get(), 2 * i + 1, &range[i][1])) {
                EmitEngineError(errSyntaxError, -1, "Illegal value in function range array");
                return false;
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Identity

IdentityFunction::IdentityFunction() {
    m = kMaxInputs;
    n = kMaxOutputs;
    for (int i = 0; i < kMaxInputs; ++i) {
        domain[i][0] = 0;
        domain[i][1] = 1;
    }
}

void IdentityFunction::transform(const double *in, double *out) { std::memcpy(out, in, kMaxOutputs * sizeof(double)); }

// ---------------------------------------------------------------------------
// Sampled (type 0)

SampledFunction::SampledFunction(const PDFValue *value, PDFDict *dict) {
    if (!readDomainAndRange(dict)) return;
    if (!hasRange) {
        EmitEngineError(errSyntaxError, -1, "Type 0 function is missing range");
        return;
    }
    if (m > kMaxSampledInputs) {
        EmitEngineError(errSyntaxError, -1, "Sampled functions with more than {0:d} inputs are unsupported",
                        kMaxSampledInputs);
        return;
    }
    if (!value->isStream()) {
        EmitEngineError(errSyntaxError, -1, "Type 0 function isn't a stream");
        return;
    }
    Stream *str = value->getStream();

    ScopedValue sizes;
    dict->getResolved("Size", &sizes);
    if (!sizes->isArray() || sizes->arrayGetLength() != m) {
        EmitEngineError(errSyntaxError, -1, "Function has missing or invalid size array");
        return;
    }
    for (int i = 0; i < m; ++i) {
        ScopedValue v;
        sizes->arrayGetResolved(i, &v);
        if (!v->isInt()) {
            EmitEngineError(errSyntaxError, -1, "Illegal value in function size array");
            return;
        }
        if (v->getInt() <= 0) {
            EmitEngineError(errSyntaxError, -1, "Illegal non-positive value in function size array");
            return;
        }
        sampleSize[i] = v->getInt();
    }

    // The table size bounds every index below, so it is checked before the
    // corner offsets and the table itself are sized from it.
    int64_t count = n;
    for (int i = 0; i < m; ++i) {
        count *= sampleSize[i];
        if (count > kMaxSampleCount) break;
    }
    if (count > kMaxSampleCount || !tavro::SizeFits(count, int64_t(sizeof(double)))) {
        EmitEngineError(errSyntaxError, -1, "Sampled function table is too large");
        return;
    }
    sampleCount = int32_t(count);

    const int corners = 1 << m;
    cornerOffsets.assign(size_t(corners), 0);
    for (int c = 0; c < corners; ++c) {
        int64_t offset = 0;
        int64_t step = 1;
        for (int j = 0; j < m; ++j) {
            if ((c & (1 << j)) && sampleSize[j] != 1) offset += step;
            step *= sampleSize[j];
        }
        cornerOffsets[size_t(c)] = int32_t(n * offset);
    }

    ScopedValue bpsValue;
    dict->getResolved("BitsPerSample", &bpsValue);
    // Widths outside 1 to 32 have no meaning and would shift out of range.
    if (!bpsValue->isInt() || bpsValue->getInt() < 1 || bpsValue->getInt() > 32) {
        EmitEngineError(errSyntaxError, -1, "Function has missing or invalid BitsPerSample");
        return;
    }
    const int bps = bpsValue->getInt();
    const double sampleMul = 1.0 / (std::ldexp(1.0, bps) - 1.0);

    ScopedValue enc;
    dict->getResolved("Encode", &enc);
    if (enc->isArray() && enc->arrayGetLength() == 2 * m) {
        for (int i = 0; i < m; ++i) {
            if (!ArrayNumber(enc.get(), 2 * i, &encode[i][0]) || !ArrayNumber(enc.get(), 2 * i + 1, &encode[i][1])) {
                EmitEngineError(errSyntaxError, -1, "Illegal value in function encode array");
                return;
            }
        }
    } else {
        for (int i = 0; i < m; ++i) {
            encode[i][0] = 0;
            encode[i][1] = sampleSize[i] - 1;
        }
    }
    for (int i = 0; i < m; ++i) inputMul[i] = (encode[i][1] - encode[i][0]) / (domain[i][1] - domain[i][0]);

    ScopedValue dec;
    dict->getResolved("Decode", &dec);
    if (dec->isArray() && dec->arrayGetLength() == 2 * n) {
        for (int i = 0; i < n; ++i) {
            if (!ArrayNumber(dec.get(), 2 * i, &decode[i][0]) || !ArrayNumber(dec.get(), 2 * i + 1, &decode[i][1])) {
                EmitEngineError(errSyntaxError, -1, "Illegal value in function decode array");
                return;
            }
        }
    } else {
        for (int i = 0; i < n; ++i) {
            decode[i][0] = range[i][0];
            decode[i][1] = range[i][1];
        }
    }

    samples.assign(size_t(sampleCount), 0.0);
    str->rewind();
    // A 64-bit buffer holds every width up to 31 plus a byte without losing
    // bits; missing bytes read as -1, all ones.
    uint64_t bitBuf = 0;
    int bits = 0;
    const uint64_t mask = (uint64_t(1) << bps) - 1;
    for (int32_t i = 0; i < sampleCount; ++i) {
        uint32_t raw;
        if (bps == 8) {
            raw = uint32_t(str->readByte());
        } else if (bps == 16) {
            raw = uint32_t(str->readByte()) << 8;
            raw |= uint32_t(str->readByte());
        } else if (bps == 32) {
            raw = uint32_t(str->readByte()) << 24;
            raw |= uint32_t(str->readByte()) << 16;
            raw |= uint32_t(str->readByte()) << 8;
            raw |= uint32_t(str->readByte());
        } else {
            while (bits < bps) {
                bitBuf = (bitBuf << 8) | uint64_t(int64_t(str->readByte()));
                bits += 8;
            }
            raw = uint32_t((bitBuf >> (bits - bps)) & mask);
            bits -= bps;
        }
        samples[size_t(i)] = double(raw) * sampleMul;
    }
    str->close();

    cornerBuffer.assign(size_t(corners), 0.0);
    tavro::PrimeEvaluationCache(m, domain, cacheIn, [this](const double *in, double *out) { evaluate(in, out); });
    ok = true;
}

SampledFunction::SampledFunction(const SampledFunction &other)
    : Function(other), cornerOffsets(other.cornerOffsets), samples(other.samples), sampleCount(other.sampleCount),
      cornerBuffer(other.cornerBuffer), ok(other.ok) {
    std::memcpy(sampleSize, other.sampleSize, sizeof sampleSize);
    std::memcpy(encode, other.encode, sizeof encode);
    std::memcpy(decode, other.decode, sizeof decode);
    std::memcpy(inputMul, other.inputMul, sizeof inputMul);
    std::lock_guard<std::mutex> g(const_cast<SampledFunction &>(other).evalLock);
    std::memcpy(cacheIn, other.cacheIn, sizeof cacheIn);
    std::memcpy(cacheOut, other.cacheOut, sizeof cacheOut);
}

void SampledFunction::transform(const double *in, double *out) {
    std::lock_guard<std::mutex> g(evalLock);
    evaluate(in, out);
}

void SampledFunction::evaluate(const double *in, double *out) {
    int i = 0;
    while (i < m && in[i] == cacheIn[i]) ++i;
    if (i == m) {
        std::memcpy(out, cacheOut, size_t(n) * sizeof(double));
        return;
    }

    int32_t e[kMaxInputs];
    double upper[kMaxInputs];
    double lower[kMaxInputs];
    for (int j = 0; j < m; ++j) {
        double x = (in[j] - domain[j][0]) * inputMul[j] + encode[j][0];
        const double last = sampleSize[j] - 1;
        if (x < 0 || std::isnan(x))
            x = 0;
        else if (x > last)
            x = last;
        e[j] = int32_t(x);
        if (e[j] == sampleSize[j] - 1 && sampleSize[j] > 1) e[j] = sampleSize[j] - 2;
        upper[j] = x - e[j];
        lower[j] = 1 - upper[j];
    }

    int64_t first = 0;
    for (int j = m - 1; j >= 0; --j) first = e[j] + int64_t(sampleSize[j]) * first;
    first *= n;

    const int corners = 1 << m;
    double *v = cornerBuffer.data();
    for (int o = 0; o < n; ++o) {
        for (int c = 0; c < corners; ++c) v[c] = samples[size_t(first + cornerOffsets[size_t(c)] + o)];
        int count = corners;
        for (int j = 0; j < m; ++j) {
            count >>= 1;
            for (int l = 0; l < count; ++l) v[l] = v[2 * l + 1] * upper[j] + v[2 * l] * lower[j];
        }
        out[o] = Clip(decode[o][0] + v[0] * (decode[o][1] - decode[o][0]), range[o][0], range[o][1]);
    }

    std::memcpy(cacheIn, in, size_t(m) * sizeof(double));
    std::memcpy(cacheOut, out, size_t(n) * sizeof(double));
}

// ---------------------------------------------------------------------------
// Exponential (type 2)

ExponentialFunction::ExponentialFunction(PDFDict *dict) {
    if (!readDomainAndRange(dict)) return;
    if (m != 1) {
        EmitEngineError(errSyntaxError, -1, "Exponential function with more than one input");
        return;
    }

    ScopedValue a0;
    dict->getResolved("C0", &a0);
    if (a0->isArray()) {
        const int len = a0->arrayGetLength();
        if (hasRange && len != n) {
            EmitEngineError(errSyntaxError, -1, "Function's C0 array is wrong length");
            return;
        }
        // Without a Range the output count comes from C0 alone.
        if (len > kMaxOutputs) {
            EmitEngineError(errSyntaxError, -1, "Functions with more than {0:d} outputs are unsupported", kMaxOutputs);
            return;
        }
        n = len;
        for (int i = 0; i < n; ++i) {
            if (!ArrayNumber(a0.get(), i, &c0[i])) {
                EmitEngineError(errSyntaxError, -1, "Illegal value in function C0 array");
                return;
            }
        }
    } else {
        if (hasRange && n != 1) {
            EmitEngineError(errSyntaxError, -1, "Function's C0 array is wrong length");
            return;
        }
        n = 1;
        c0[0] = 0;
    }

    ScopedValue a1;
    dict->getResolved("C1", &a1);
    if (a1->isArray()) {
        if (a1->arrayGetLength() != n) {
            EmitEngineError(errSyntaxError, -1, "Function's C1 array is wrong length");
            return;
        }
        for (int i = 0; i < n; ++i) {
            if (!ArrayNumber(a1.get(), i, &c1[i])) {
                EmitEngineError(errSyntaxError, -1, "Illegal value in function C1 array");
                return;
            }
        }
    } else {
        if (n != 1) {
            EmitEngineError(errSyntaxError, -1, "Function's C1 array is wrong length");
            return;
        }
        c1[0] = 1;
    }

    ScopedValue exponent;
    dict->getResolved("N", &exponent);
    if (!exponent->isNumber()) {
        EmitEngineError(errSyntaxError, -1, "Function has missing or invalid N");
        return;
    }
    e = exponent->getNum();
    ok = true;
}

void ExponentialFunction::transform(const double *in, double *out) {
    const double x = Clip(in[0], domain[0][0], domain[0][1]);
    const double p = std::pow(x, e);
    for (int i = 0; i < n; ++i) {
        out[i] = c0[i] + p * (c1[i] - c0[i]);
        if (hasRange) out[i] = Clip(out[i], range[i][0], range[i][1]);
    }
}

// ---------------------------------------------------------------------------
// Stitching (type 3)

StitchingFunction::StitchingFunction(PDFDict *dict, XRefTable *xref, RefKeyedCache<Function> *cache, int depth) {
    if (!readDomainAndRange(dict)) return;
    if (m != 1) {
        EmitEngineError(errSyntaxError, -1, "Stitching function with more than one input");
        return;
    }

    ScopedValue list;
    dict->getResolved("Functions", &list);
    if (!list->isArray()) {
        EmitEngineError(errSyntaxError, -1, "Missing 'Functions' entry in stitching function");
        return;
    }
    k = list->arrayGetLength();
    funcs.assign(size_t(k), nullptr);
    bounds.assign(size_t(k) + 1, 0.0);
    encode.assign(2 * size_t(k), 0.0);
    scale.assign(size_t(k), 0.0);
    for (int i = 0; i < k; ++i) {
        ScopedValue item;
        list->arrayGetRaw(i, &item);
        tavro::FunctionPtr f = tavro::ParseFunction(&item.get(), xref, cache, depth + 1);
        if (!f) return;
        funcs[size_t(i)] = f;
        if (f->getInputCount() != 1 || (i > 0 && f->getOutputCount() != funcs[0]->getOutputCount())) {
            EmitEngineError(errSyntaxError, -1, "Incompatible subfunctions in stitching function");
            return;
        }
    }

    ScopedValue b;
    dict->getResolved("Bounds", &b);
    if (!b->isArray() || b->arrayGetLength() != k - 1) {
        EmitEngineError(errSyntaxError, -1, "Missing or invalid 'Bounds' entry in stitching function");
        return;
    }
    bounds[0] = domain[0][0];
    for (int i = 1; i < k; ++i) {
        if (!ArrayNumber(b.get(), i - 1, &bounds[size_t(i)])) {
            EmitEngineError(errSyntaxError, -1, "Invalid type in 'Bounds' array in stitching function");
            return;
        }
    }
    bounds[size_t(k)] = domain[0][1];

    ScopedValue enc;
    dict->getResolved("Encode", &enc);
    if (!enc->isArray() || enc->arrayGetLength() != 2 * k) {
        EmitEngineError(errSyntaxError, -1, "Missing or invalid 'Encode' entry in stitching function");
        return;
    }
    for (int i = 0; i < 2 * k; ++i) {
        if (!ArrayNumber(enc.get(), i, &encode[size_t(i)])) {
            EmitEngineError(errSyntaxError, -1, "Invalid type in 'Encode' array in stitching function");
            return;
        }
    }

    for (int i = 0; i < k; ++i) {
        const double width = bounds[size_t(i) + 1] - bounds[size_t(i)];
        scale[size_t(i)] = width == 0 ? 0 : (encode[2 * size_t(i) + 1] - encode[2 * size_t(i)]) / width;
    }
    if (!hasRange) n = funcs[0]->getOutputCount();
    ok = true;
}

StitchingFunction::StitchingFunction(const StitchingFunction &other)
    : Function(other), k(other.k), funcs(other.funcs), bounds(other.bounds), encode(other.encode), scale(other.scale),
      ok(other.ok) {}

StitchingFunction::~StitchingFunction() = default;

void StitchingFunction::transform(const double *in, double *out) {
    const double x = Clip(in[0], domain[0][0], domain[0][1]);
    int i = 0;
    while (i < k - 1 && !(x < bounds[size_t(i) + 1])) ++i;
    const double t = (x - bounds[size_t(i)]) * scale[size_t(i)] + encode[2 * size_t(i)];
    funcs[size_t(i)]->transform(&t, out);
}
