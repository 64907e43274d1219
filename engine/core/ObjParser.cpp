#include "core/ObjParser.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/DecryptStream.h"
#include "core/DynString.h"
#include "core/EngineError.h"
#include "core/MemStream.h"
#include "core/Memory.h"
#include "core/Stream.h"
#include "core/TokenLexer.h"
#include "core/XRefTable.h"

namespace {

// Stream objects being made on this thread, outermost first. Resolving a
// stream's Length or filter entries may fetch further objects; a stream
// object met again while its own entries are resolved is a loop, and the
// streams made inside one outermost stream are bounded in depth and in
// number, so that shared references cannot multiply the work either.
struct StreamInProgress {
    int num;
    int gen;
};
thread_local StreamInProgress streamsInProgress[ObjParser::kMaxStreamNesting];
thread_local int streamNesting = 0;
thread_local int nestedStreamsMade = 0;  // inside the current outermost one

class StreamNestingGuard {
public:
    enum Result { Entered, Loop, TooMany };

    Result enter(int num, int gen) {
        if (num > 0) {
            for (int i = 0; i < streamNesting; ++i)
                if (streamsInProgress[i].num == num && streamsInProgress[i].gen == gen) return Loop;
        }
        if (streamNesting == 0)
            nestedStreamsMade = 0;
        else if (streamNesting >= ObjParser::kMaxStreamNesting || ++nestedStreamsMade > ObjParser::kMaxNestedStreams)
            return TooMany;
        streamsInProgress[streamNesting++] = {num, gen};
        entered = true;
        return Entered;
    }
    ~StreamNestingGuard() {
        if (entered) --streamNesting;
    }

private:
    bool entered = false;
};

constexpr int kEndCheckMax = 100;  // white space allowed before "endstream"
constexpr int kScanLineMax = 128;  // line pieces read when searching the end

// One line piece of at most kScanLineMax - 1 bytes (binary safe); the line
// end is consumed and not stored. Gives the byte count, -1 at the end.
int ReadLinePiece(Stream *s, char *buf) {
    if (s->peekByte() < 0) return -1;
    int n = 0;
    while (n < kScanLineMax - 1) {
        int c = s->readByte();
        if (c < 0 || c == '\n') break;
        if (c == '\r') {
            if (s->peekByte() == '\n') s->readByte();
            break;
        }
        buf[n++] = static_cast<char>(c);
    }
    return n;
}

const char *FindBytes(const char *hay, int n, const char *needle) {
    const void *p = memmem(hay, static_cast<size_t>(n), needle, strlen(needle));
    return static_cast<const char *>(p);
}

// The data of a stream whose "endstream" is not where its Length says,
// made again from pos up to the real end: the first "endstream", else the
// start of the line where the next object begins, else the end of the
// file. The search runs line by line on a stream of its own so the
// lexer's position stays put; *end receives the end found.
std::unique_ptr<Stream> RepairStreamEnd(BaseStream *base, int64_t pos, Stream *data, int64_t *end) {
    PDFValue none;
    none.initNull();
    std::unique_ptr<Stream> scan(base->makeSubStream(pos, false, 0, none));
    scan->setPos(pos);
    int64_t found = -1;
    char line[kScanLineMax];
    for (;;) {
        const int64_t lineStart = scan->getPos();
        int n = ReadLinePiece(scan.get(), line);
        if (n < 0) break;
        if (const char *p = FindBytes(line, n, "endstream")) {
            found = lineStart + (p - line);
            break;
        }
        if (FindBytes(line, n, " obj") || FindBytes(line, n, "endobj")) {
            found = lineStart;
            break;
        }
    }
    if (found < 0) found = scan->getPos();
    *end = std::max(found, pos);

    PDFValue dictCopy;
    data->getBaseStream()->getDictValue()->copyTo(&dictCopy);
    return std::unique_ptr<Stream>(base->makeSubStream(pos, true, *end - pos, dictCopy));
}

// Whether "endstream" follows at position at of s, after at most
// kEndCheckMax white-space bytes; s is left after what was read.
bool EndstreamAt(Stream *s, int64_t at) {
    if (at > tavro::kMaxFileOffset) return false;
    s->setPos(at);
    int c = -1;
    for (int i = 0; i < kEndCheckMax; ++i) {
        c = s->readByte();
        if (!IsPDFWhitespace(c)) break;
    }
    if (c != 'e') return false;
    char rest[8];
    int n = 0;
    while (n < 8) {
        const int d = s->readByte();
        if (d < 0) break;
        rest[n++] = static_cast<char>(d);
    }
    return n == 8 && memcmp(rest, "ndstream", 8) == 0;
}

// Where the first "endstream" at or after pos starts, searching up to limit
// (the next line that begins with it); limit when there is none before it.
// Data that runs straight into "endstream" ends there, not at a later line.
int64_t FirstEndstreamBefore(Stream *s, int64_t pos, int64_t limit) {
    constexpr int kBlock = 4096;
    constexpr int kKeyword = 9;  // strlen("endstream")
    char buf[kBlock + kKeyword];
    int kept = 0;      // bytes carried over from the block before
    int64_t at = pos;  // stream position of buf[kept]
    s->setPos(pos);
    while (at < limit) {
        const int n = s->readBlock(buf + kept, int(std::min<int64_t>(kBlock, limit - at + kKeyword - 1)));
        if (n <= 0) break;
        const int total = kept + n;
        if (const char *p = FindBytes(buf, total, "endstream")) return std::min(limit, at - kept + (p - buf));
        at += n;
        kept = std::min(total, kKeyword - 1);
        memmove(buf, buf + total - kept, size_t(kept));
    }
    return limit;
}

// Tokens that no value inside a container can be: they close what is open
// (an unclosed object does not run into the next one).
bool EndsContainer(const PDFValue &token) { return token.isCmd(">>") || token.isCmd("endobj") || token.isCmd("obj"); }

}  // namespace

namespace tavro {

PDFValue *NullForMissingValue(PDFValue *v) {
    if (v->isCmd()) {
        v->clear();
        v->initNull();
    }
    return v;
}

}  // namespace tavro

ObjParser::ObjParser(XRefTable *xrefA, std::unique_ptr<TokenLexer> lexerA, bool allowStreamsA)
    : xref(xrefA), lexer(std::move(lexerA)), allowStreams(allowStreamsA) {
    lexer->nextToken(&buf1);
    lexer->nextToken(&buf2);
}

ObjParser::~ObjParser() {
    buf1.clear();
    buf2.clear();
}

int64_t ObjParser::getPos() { return lexer->getPos(); }

void ObjParser::shift() {
    if (inlineImg > 0) {
        // A damaged content stream may put "ID" inside a dictionary.
        inlineImg = inlineImg < 2 ? inlineImg + 1 : 0;
    } else if (buf2.isCmd("ID")) {
        lexer->readChar();  // the byte after "ID"
        inlineImg = 1;
    }
    buf1.clear();
    buf1 = buf2;
    buf2.initNone();
    if (inlineImg > 0)
        buf2.initNull();  // the image data is not tokenised
    else
        lexer->nextToken(&buf2);
}

PDFValue *ObjParser::getObject(PDFValue *out, bool simpleOnly, const uint8_t *fileKey, int encAlgorithm, int keyLength,
                               int objNum, int objGen, int depth) {
    if (inlineImg == 2) {
        buf1.clear();
        buf2.clear();
        lexer->nextToken(&buf1);
        lexer->nextToken(&buf2);
        inlineImg = 0;
    }

    if (!simpleOnly && depth < kMaxDepth) {
        if (buf1.isCmd("[")) {
            shift();
            out->initArray(xref);
            while (!buf1.isCmd("]") && !buf1.isEOF() && !EndsContainer(buf1)) {
                PDFValue v;
                getObject(&v, false, fileKey, encAlgorithm, keyLength, objNum, objGen, depth + 1);
                out->arrayAppend(v);
            }
            if (buf1.isEOF()) EmitEngineError(errSyntaxError, getPos(), "End of file inside array");
            // A ">>" or "endobj" left open by a damaged array ends it and is
            // left for the container or the object around it.
            if (!EndsContainer(buf1) || depth == 0) shift();
            return out;
        }
        if (buf1.isCmd("<<")) {
            shift();
            out->initDict(xref);
            while (!buf1.isCmd(">>") && !buf1.isEOF() && !buf1.isCmd("endobj") && !buf1.isCmd("obj")) {
                if (!buf1.isName()) {
                    EmitEngineError(errSyntaxError, getPos(), "Dictionary key must be a name object");
                    shift();
                    continue;
                }
                char *key = DupCString(buf1.getName());
                shift();
                // A key without a value: ">>" still closes the dictionary.
                if (buf1.isEOF() || buf1.isError() || EndsContainer(buf1)) {
                    free(key);
                    break;
                }
                PDFValue v;
                getObject(&v, false, fileKey, encAlgorithm, keyLength, objNum, objGen, depth + 1);
                out->getDict()->setOwnedKey(key, *tavro::NullForMissingValue(&v));
            }
            if (buf1.isEOF()) EmitEngineError(errSyntaxError, getPos(), "End of file inside dictionary");
            if (buf1.isCmd("endobj") || buf1.isCmd("obj")) {
                // Unclosed: the object ends here, and so does the dictionary.
                EmitEngineError(errSyntaxError, getPos(), "Missing '>>' in dictionary");
                if (depth > 0) return out;
            }
            if (allowStreams && buf2.isCmd("stream")) {
                std::unique_ptr<Stream> str = makeStream(out, fileKey, encAlgorithm, keyLength, objNum, objGen, depth);
                if (str) {
                    out->initStream(std::move(str));
                } else {
                    out->clear();
                    out->initError();
                }
                // The look-ahead goes on after the stream data: past ">>"
                // and "stream", and past "endstream" when it follows.
                shift();
                shift();
                if (buf1.isCmd("endstream")) shift();
            } else {
                shift();
            }
            return out;
        }
    }

    if (buf1.isInt()) {
        int32_t num = buf1.getInt();
        shift();
        if (buf1.isInt() && buf2.isCmd("R")) {
            out->initRef(num, buf1.getInt());
            shift();
            shift();
        } else {
            out->initInt(num);
        }
        return out;
    }

    const int stringAlgorithm = xref ? xref->getCryptAlgorithm(cryptStrings) : encAlgorithm;
    if (buf1.isString() && fileKey && stringAlgorithm != kCryptIdentity) {
        DynString *s = buf1.getString();
        PDFValue noDict;
        noDict.initNull();
        DecryptStream dec(std::make_unique<MemStream>(s->getMutableChars(), 0, s->getLength(), noDict, false), fileKey,
                          stringAlgorithm, keyLength, objNum, objGen);
        auto plain = std::make_unique<DynString>();
        dec.rewind();
        char chunk[1024];
        for (int n; (n = dec.readBlock(chunk, sizeof chunk)) > 0;) plain->appendBytes(chunk, n);
        dec.close();
        out->initString(std::move(plain));
        shift();
        return out;
    }

    // Any other token is handed over as it is.
    *out = buf1;
    buf1.initNone();
    shift();
    return out;
}

std::unique_ptr<Stream> ObjParser::makeStream(PDFValue *dict, const uint8_t *fileKey, int encAlgorithm, int keyLength,
                                              int objNum, int objGen, int depth) {
    // The data starts on the line after "stream".
    for (;;) {
        int c = lexer->readChar();
        if (c < 0 || c == '\n') break;
        if (c == '\r') {
            if (lexer->peekChar() == '\n') lexer->readChar();
            break;
        }
    }
    Stream *str = lexer->getStream();
    if (!str || !dict->isDict()) return nullptr;
    const int64_t pos = str->getPos();

    StreamNestingGuard guard;
    switch (guard.enter(objNum, objGen)) {
        case StreamNestingGuard::Entered: break;
        case StreamNestingGuard::Loop:
            EmitEngineError(errSyntaxError, pos, "Loop detected in stream objects");
            return nullptr;
        case StreamNestingGuard::TooMany:
            EmitEngineError(errSyntaxError, pos, "Too many nested stream objects");
            return nullptr;
    }

    // Each object fetched while resolving counts as one level of depth.
    int64_t declared = -1;
    {
        tavro::ScopedValue len;
        dict->getDict()->getResolved("Length", &len, depth + 1);
        // Lengths past the 32-bit range come as reals.
        int64_t n = 0;
        if (tavro::FileOffsetOf(len.get(), &n)) declared = n;
    }
    int64_t length;
    int64_t recordedEnd = 0;
    if (xref && xref->findStreamEnd(pos, &recordedEnd) && recordedEnd >= pos) {
        // The recorded ends are lines that begin with "endstream": a correct
        // Length whose "endstream" follows on the same line is trusted, and
        // without one the data ends at the first "endstream", wherever on
        // its line it stands.
        if (declared >= 0 && declared <= recordedEnd - pos && EndstreamAt(str, pos + declared))
            length = declared;
        else
            length = FirstEndstreamBefore(str, pos, recordedEnd) - pos;
    } else if (declared >= 0) {
        length = declared;
    } else {
        EmitEngineError(errSyntaxError, getPos(), "Bad 'Length' attribute in stream");
        length = 100;
    }
    if (length > tavro::kMaxFileOffset - pos) length = tavro::kMaxFileOffset - pos;

    BaseStream *base = str->getBaseStream();
    std::unique_ptr<Stream> data(base->makeSubStream(pos, true, length, *dict));
    dict->initNone();

    const bool good = EndstreamAt(str, pos + length);

    if (!good) {
        EmitEngineError(errSyntaxError, getPos(), "Missing 'endstream'");
        if (str->peekByte() >= 0) {
            int64_t end = pos;
            data = RepairStreamEnd(base, pos, data.get(), &end);
            // The lexer goes on at the end found ("endstream" or the next
            // object).
            str->setPos(end);
        }
    }

    std::unique_ptr<Stream> chain = std::move(data);
    if (fileKey) {
        // Embedded files may have a crypt filter of their own; metadata may be
        // left in the clear.
        tavro::ScopedValue type;
        if (chain->getDict()) chain->getDict()->getRaw("Type", &type);
        XRefCryptKind kind = cryptStreams;
        if (type->isName("EmbeddedFile")) kind = cryptEmbeddedFiles;
        if (type->isName("Metadata")) kind = cryptMetadata;
        const int algorithm = xref ? xref->getCryptAlgorithm(kind) : encAlgorithm;
        if (algorithm != kCryptIdentity)
            chain = std::make_unique<DecryptStream>(std::move(chain), fileKey, algorithm, keyLength, objNum, objGen);
    }
    PDFDict *chainDict = chain->getDict();
    return Stream::buildFilterChain(std::move(chain), chainDict, depth + 1);
}
