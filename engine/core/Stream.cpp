#include "core/Stream.h"

#include <cstdlib>
#include <cstring>

#include "core/DynString.h"
#include "core/EngineError.h"
#include "core/EngineFiles.h"
#include "core/Memory.h"
#include "core/ReplacedFile.h"
#include "core/decode/CCITTFaxStream.h"
#include "core/decode/DCTStream.h"
#include "core/decode/FilterDecoders.h"
#include "core/decode/FlateStream.h"
#include "core/decode/JPXStream.h"
#include "core/decode/jbig2/JBIG2Stream.h"

namespace {

constexpr int kCopyBlock = 40960;
constexpr int kSkipBlock = 4096;

// The integer entry of a parameter dictionary, else the default.
int32_t IntParam(const PDFValue *params, const char *key, int32_t def, int recursion) {
    tavro::ScopedValue v;
    params->dictGetResolved(key, &v, recursion);
    return v->isInt() ? v->getInt() : def;
}

// The boolean entry of a parameter dictionary, else the default.
bool BoolParam(const PDFValue *params, const char *key, bool def, int recursion) {
    tavro::ScopedValue v;
    params->dictGetResolved(key, &v, recursion);
    return v->isBool() ? v->getBool() : def;
}

// Copies source to f in blocks; maxCount > 0 limits the count and makes a
// short source a failure. Gives false on a short read (limited) or write.
bool CopyStreamToFile(Stream *source, FILE *f, int64_t maxCount) {
    char *buf = static_cast<char *>(AllocMem(kCopyBlock));
    bool ok = true;
    int64_t remaining = maxCount;
    for (;;) {
        int want = kCopyBlock;
        if (maxCount > 0) {
            if (remaining <= 0) break;
            if (remaining < want) want = int(remaining);
        }
        int n = source->readBlock(buf, want);
        if (n <= 0) {
            ok = maxCount <= 0;
            break;
        }
        if (fwrite(buf, 1, static_cast<size_t>(n), f) != static_cast<size_t>(n)) {
            SetLastSystemErrorCode(errno);
            ok = false;
            break;
        }
        remaining -= n;
    }
    free(buf);
    return ok;
}

}  // namespace

// ---------------------------------------------------------------- Stream

int Stream::getRawChar() {
    EmitEngineError(errInternal, -1, "Called getRawChar() on non-predictor stream");
    return -1;
}

int Stream::readBlock(char *buffer, int count) {
    int n = 0;
    while (n < count) {
        int c = readByte();
        if (c < 0) break;
        buffer[n++] = static_cast<char>(c);
    }
    return n;
}

char *Stream::readLine(char *buffer, int size) {
    // A size below 1 has no room for the terminating NUL.
    if (size < 1 || peekByte() < 0) return nullptr;
    int i = 0;
    while (i < size - 1) {
        int c = readByte();
        if (c < 0 || c == '\n') break;
        if (c == '\r') {
            if (peekByte() == '\n') readByte();
            break;
        }
        buffer[i++] = static_cast<char>(c);
    }
    buffer[i] = '\0';
    return buffer;
}

int Stream::skipBytes(int count) {
    char buf[kSkipBlock];
    int skipped = 0;
    while (skipped < count) {
        int want = count - skipped < kSkipBlock ? count - skipped : kSkipBlock;
        int n = readBlock(buf, want);
        if (n > 0) skipped += n;
        if (n < want) break;
    }
    return skipped;
}

DynString *Stream::makePSFilterText(int level, const char *indent) {
    (void)level;
    (void)indent;
    return new DynString();
}

int64_t Stream::getLength() {
    PDFDict *d = getDict();
    if (!d) return 0;
    tavro::ScopedValue v;
    d->getResolved("Length", &v);
    int64_t length = 0;
    return tavro::FileOffsetOf(v.get(), &length) ? length : 0;
}

// ------------------------------------------------------ filter chain

std::unique_ptr<Stream> Stream::buildFilterChain(std::unique_ptr<Stream> str, PDFDict *dict, int recursion) {
    if (!dict) return str;
    tavro::ScopedValue filter, params;
    dict->getResolved("Filter", &filter, recursion);
    if (filter->isNull() || filter->isNone()) {
        filter->clear();
        dict->getResolved("F", &filter, recursion);
    }
    dict->getResolved("DecodeParms", &params, recursion);
    if (params->isNull() || params->isNone()) {
        params->clear();
        dict->getResolved("DP", &params, recursion);
    }

    if (filter->isName()) return makeFilter(filter->getName(), std::move(str), &params.get(), recursion);
    if (filter->isArray()) {
        PDFArray *filters = filter->getArray();
        int n = filters->getLength();
        for (int i = 0; i < n; ++i) {
            tavro::ScopedValue name, param;
            filters->getResolved(i, &name);
            if (params->isArray() && i < params->getArray()->getLength())
                params->getArray()->getResolved(i, &param);
            else
                param->initNull();
            if (name->isName()) {
                str = makeFilter(name->getName(), std::move(str), &param.get(), recursion);
            } else {
                EmitEngineError(errSyntaxError, str->getPos(), "Bad filter name");
                str = std::make_unique<EOFStream>(std::move(str));
            }
        }
        return str;
    }
    if (!filter->isNull() && !filter->isNone())
        EmitEngineError(errSyntaxError, str->getPos(), "Bad 'Filter' attribute in stream");
    return str;
}

std::unique_ptr<Stream> Stream::makeFilter(const char *name, std::unique_ptr<Stream> source, const PDFValue *params,
                                           int recursion) {
    const bool haveParams = params && params->isDict();
    auto param = [&](const char *key, int32_t def) { return haveParams ? IntParam(params, key, def, recursion) : def; };
    if (!strcmp(name, "ASCIIHexDecode") || !strcmp(name, "AHx"))
        return std::make_unique<ASCIIHexStream>(std::move(source));
    if (!strcmp(name, "ASCII85Decode") || !strcmp(name, "A85"))
        return std::make_unique<ASCII85Stream>(std::move(source));
    if (!strcmp(name, "LZWDecode") || !strcmp(name, "LZW"))
        return std::make_unique<LZWStream>(std::move(source), param("Predictor", 1), param("Columns", 1),
                                           param("Colors", 1), param("BitsPerComponent", 8), param("EarlyChange", 1));
    if (!strcmp(name, "RunLengthDecode") || !strcmp(name, "RL"))
        return std::make_unique<RunLengthStream>(std::move(source));
    if (!strcmp(name, "CCITTFaxDecode") || !strcmp(name, "CCF")) {
        auto flag = [&](const char *key, bool def) {
            return haveParams ? BoolParam(params, key, def, recursion) : def;
        };
        return std::make_unique<CCITTFaxStream>(std::move(source), param("K", 0), flag("EndOfLine", false),
                                                flag("EncodedByteAlign", false), param("Columns", 1728),
                                                param("Rows", 0), flag("EndOfBlock", true), flag("BlackIs1", false));
    }
    if (!strcmp(name, "JBIG2Decode")) {
        PDFValue globals;
        globals.initNull();
        if (haveParams) params->dictGetResolved("JBIG2Globals", &globals, recursion);
        return std::make_unique<JBIG2Stream>(std::move(source), globals);
    }
    if (!strcmp(name, "DCTDecode") || !strcmp(name, "DCT"))
        return std::make_unique<DCTStream>(std::move(source), param("ColorTransform", -1));
    if (!strcmp(name, "FlateDecode") || !strcmp(name, "Fl"))
        return std::make_unique<FlateStream>(std::move(source), param("Predictor", 1), param("Columns", 1),
                                             param("Colors", 1), param("BitsPerComponent", 8));
    if (!strcmp(name, "JPXDecode")) return std::make_unique<JPXStream>(std::move(source));
    EmitEngineError(errSyntaxError, source->getPos(), "Unknown filter '{0:s}'", name);
    return std::make_unique<EOFStream>(std::move(source));
}

// ------------------------------------------------------------ BaseStream

BaseStream::~BaseStream() { dict.clear(); }

PDFDict *BaseStream::getDict() { return dict.isDict() ? dict.getDict() : nullptr; }

bool BaseStream::saveToFile(const DynString *path, int64_t maxCount, Stream *append) {
    // The target is replaced only when every byte was written.
    tavro::ReplacedFile out;
    FILE *f = out.Open(path->getCString());
    if (!f) return false;
    rewind();
    bool ok = CopyStreamToFile(this, f, maxCount);
    close();
    if (ok && append) {
        append->rewind();
        ok = CopyStreamToFile(append, f, 0);
        append->close();
    }
    return ok && out.Commit();
}

// ---------------------------------------------------------- FilterStream

FilterStream::~FilterStream() = default;

void FilterStream::close() { str->close(); }

int64_t FilterStream::getPos() { return str->getPos(); }

void FilterStream::setPos(int64_t pos, int direction) {
    (void)pos;
    (void)direction;
    EmitEngineError(errInternal, -1, "Called setPos() on FilterStream");
}

bool FilterStream::isBinaryData(bool last) {
    (void)last;
    return str->isBinaryData(true);
}

BaseStream *FilterStream::getBaseStream() { return str->getBaseStream(); }

Stream *FilterStream::getUndecodedStream() { return str->getUndecodedStream(); }

PDFDict *FilterStream::getDict() { return str->getDict(); }

// ------------------------------------------------------------- EOFStream

std::unique_ptr<Stream> EOFStream::duplicate() { return std::make_unique<EOFStream>(str->duplicate()); }

int EOFStream::readBlock(char *buffer, int count) {
    (void)buffer;
    (void)count;
    return 0;
}

DynString *EOFStream::makePSFilterText(int level, const char *indent) {
    (void)level;
    (void)indent;
    return nullptr;
}

bool EOFStream::isBinaryData(bool last) {
    (void)last;
    return false;
}

// ------------------------------------------------------------- BufStream

BufStream::BufStream(std::unique_ptr<Stream> source, int lookAhead)
    : FilterStream(std::move(source)), bufSize(lookAhead > 0 ? lookAhead : 1) {
    buf = static_cast<int *>(AllocArray(bufSize, sizeof(int)));
    for (int i = 0; i < bufSize; ++i) buf[i] = -1;
}

BufStream::~BufStream() { free(buf); }

std::unique_ptr<Stream> BufStream::duplicate() { return std::make_unique<BufStream>(str->duplicate(), bufSize); }

void BufStream::rewind() {
    str->rewind();
    for (int i = 0; i < bufSize; ++i) buf[i] = str->readByte();
}

int BufStream::readByte() {
    int c = buf[0];
    for (int i = 1; i < bufSize; ++i) buf[i - 1] = buf[i];
    buf[bufSize - 1] = str->readByte();
    return c;
}

int BufStream::peekByte() { return buf[0]; }

int BufStream::lookByte(int i) const { return i >= 0 && i < bufSize ? buf[i] : -1; }

DynString *BufStream::makePSFilterText(int level, const char *indent) {
    (void)level;
    (void)indent;
    return nullptr;
}

DynString *tavro::AppendPSFilterCode(Stream *source, int level, const char *indent, const char *code) {
    DynString *s = source->makePSFilterText(level, indent);
    if (!s) return nullptr;
    s->appendCStr(indent ? indent : "");
    s->appendCStr(code);
    return s;
}

namespace tavro {

bool FileOffsetOf(const PDFValue &value, int64_t *out) {
    if (value.isInt()) {
        if (value.getInt() < 0) return false;
        *out = value.getInt();
        return true;
    }
    if (!value.isReal()) return false;
    const double v = value.getReal();
    // NaN fails both comparisons.
    if (!(v >= 0 && v <= double(kMaxFileOffset)) || v != double(int64_t(v))) return false;
    *out = int64_t(v);
    return true;
}

}  // namespace tavro
