#pragma once
// PDF functions: immutable mappings of m input numbers to n output numbers
// (sampled, exponential, stitching, PostScript calculator and the identity),
// built once per document object through Function::parse and shared by
// reference count between the document's function cache and their users.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/PDFValue.h"
#include "core/RefKeyedCache.h"

class Function;
class PDFDict;
class XRefTable;

namespace tavro {

using FunctionPtr = RefPtr<Function>;

// The shared engine objects whose count Function::AddRef and
// Function::Release handle (functions, shadings, XObjects, ExtGStates): the
// count, then the key under which the document caches the object.
class SharedResource {
public:
    virtual ~SharedResource() = default;
    SharedResource &operator=(const SharedResource &) = delete;

    int32_t getRefCount() const { return refCount; }
    ObjRef getCacheKey() const { return cacheKey; }
    void setCacheKey(ObjRef key) { cacheKey = key; }

protected:
    SharedResource() = default;
    // A copy is a new object: one reference of its own, in no cache.
    SharedResource(const SharedResource &) {}

private:
    friend class ::Function;
    int32_t refCount = 1;
    ObjRef cacheKey{0, 0};
};

}  // namespace tavro

class Function : public tavro::SharedResource {
public:
    static constexpr int kMaxInputs = 32;
    static constexpr int kMaxOutputs = 32;
    // Bytes a function counts for in the function cache, whatever its type
    // (the cache adds its node).
    static constexpr int64_t kCacheSize = 1064;
    // About 240 functions: the shadings and tint transforms of the pages
    // around the view (a page's resources hold their own functions while
    // it is drawn). Each function counts the same whatever its samples, so
    // this bounds the count, not the bytes of large sample tables.
    static constexpr int32_t kCacheByteLimit = 256 * 1024;
    // The document's function cache (kCacheByteLimit); null without a table.
    static RefKeyedCache<Function> *cacheOf(const XRefTable *xref);
    // Deepest nesting of stitching functions (levels 0 to 8).
    static constexpr int kMaxDepth = 8;

    // The function that value (as stored, unresolved) describes; null after
    // reporting why. xref may be null (no caching); depth is 0 for every
    // outside caller.
    static tavro::FunctionPtr parse(const PDFValue *value, XRefTable *xref, int depth = 0);

    // Reference counting under the process-wide reference-count lock; the
    // last release deletes the object. Both accept null.
    static void AddRef(tavro::SharedResource *object);
    static void Release(tavro::SharedResource *object);

    ~Function() override = default;

    // An independent copy of its own, in no cache.
    virtual tavro::FunctionPtr clone() const = 0;
    // -1 identity, 0 sampled, 2 exponential, 3 stitching, 4 PostScript.
    virtual int getType() const = 0;
    // in holds at least getInputCount() values, out has room for
    // getOutputCount() (the identity function reads and writes 32).
    virtual void transform(const double *in, double *out) = 0;
    virtual bool isOk() const = 0;

    int getInputCount() const { return m; }
    int getOutputCount() const { return n; }
    double getDomainMin(int i) const { return domain[i][0]; }
    double getDomainMax(int i) const { return domain[i][1]; }
    bool getHasRange() const { return hasRange; }
    double getRangeMin(int i) const { return range[i][0]; }
    double getRangeMax(int i) const { return range[i][1]; }

    // Fills m, n, Domain and Range from a function dictionary; false after
    // reporting an error.
    bool readDomainAndRange(PDFDict *dict);

protected:
    Function() = default;
    Function(const Function &) = default;

    int32_t m = 0;
    int32_t n = 0;
    double domain[kMaxInputs][2] = {};
    double range[kMaxOutputs][2] = {};
    bool hasRange = false;
};

// How the document's function cache reaches a function's key, size and count.
template <>
struct RefKeyedCacheTraits<Function> {
    static ObjRef getKey(const Function *f) { return f->getCacheKey(); }
    static int64_t getSize(const Function *) { return Function::kCacheSize; }
};

// Functions, shadings, XObjects and ExtGStates count through Function.
template <class T>
struct RefCountTraits<T, std::enable_if_t<std::is_base_of_v<tavro::SharedResource, T>>> {
    static void addRef(T *v) { Function::AddRef(v); }
    static void release(T *v) { Function::Release(v); }
};

namespace tavro {

// Function::parse with the function cache given explicitly (null: none).
FunctionPtr ParseFunction(const PDFValue *value, XRefTable *xref, RefKeyedCache<Function> *cache, int depth);

}  // namespace tavro

class IdentityFunction : public Function {
public:
    IdentityFunction();
    tavro::FunctionPtr clone() const override { return tavro::MakeRef<IdentityFunction>(*this); }
    int getType() const override { return -1; }
    void transform(const double *in, double *out) override;
    bool isOk() const override { return true; }
};

class SampledFunction : public Function {
public:
    static constexpr int kMaxSampledInputs = 16;
    // Largest sample table (outputs times sample points) built from a file.
    static constexpr int64_t kMaxSampleCount = int64_t(1) << 24;

    // value is the resolved function object (a stream), dict its dictionary.
    SampledFunction(const PDFValue *value, PDFDict *dict);
    SampledFunction(const SampledFunction &other);
    tavro::FunctionPtr clone() const override { return tavro::MakeRef<SampledFunction>(*this); }
    int getType() const override { return 0; }
    void transform(const double *in, double *out) override;
    bool isOk() const override { return ok; }

    int getSampleSize(int i) const { return sampleSize[i]; }
    int getSampleCount() const { return sampleCount; }
    const double *getSamples() const { return samples.data(); }

private:
    void evaluate(const double *in, double *out);

    int32_t sampleSize[kMaxInputs] = {};
    double encode[kMaxInputs][2] = {};
    double decode[kMaxOutputs][2] = {};
    double inputMul[kMaxInputs] = {};
    std::vector<int32_t> cornerOffsets;
    std::vector<double> samples;
    int32_t sampleCount = 0;
    std::vector<double> cornerBuffer;
    double cacheIn[kMaxInputs] = {};
    double cacheOut[kMaxOutputs] = {};
    bool ok = false;
    // Guards the one-entry cache and the corner buffer for a whole
    // evaluation.
    std::mutex evalLock;
};

class ExponentialFunction : public Function {
public:
    explicit ExponentialFunction(PDFDict *dict);
    tavro::FunctionPtr clone() const override { return tavro::MakeRef<ExponentialFunction>(*this); }
    int getType() const override { return 2; }
    void transform(const double *in, double *out) override;
    bool isOk() const override { return ok; }

private:
    double c0[kMaxOutputs] = {};
    double c1[kMaxOutputs] = {};
    double e = 0;
    bool ok = false;
};

class StitchingFunction : public Function {
public:
    // Subfunctions are parsed at depth + 1 through xref and cache.
    StitchingFunction(PDFDict *dict, XRefTable *xref, RefKeyedCache<Function> *cache, int depth);
    StitchingFunction(const StitchingFunction &other);
    ~StitchingFunction() override;
    tavro::FunctionPtr clone() const override { return tavro::MakeRef<StitchingFunction>(*this); }
    int getType() const override { return 3; }
    void transform(const double *in, double *out) override;
    bool isOk() const override { return ok; }

    int getFunctionCount() const { return k; }
    Function *getFunction(int i) const { return funcs[i].get(); }

private:
    int32_t k = 0;
    std::vector<tavro::FunctionPtr> funcs;
    std::vector<double> bounds;
    std::vector<double> encode;
    std::vector<double> scale;
    bool ok = false;
};
