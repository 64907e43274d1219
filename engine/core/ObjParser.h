#pragma once
// Builds PDF values from the tokens of a TokenLexer, with a two-token
// look-ahead: arrays, dictionaries, indirect references and, when allowed,
// stream objects, whose data it locates (repairing a wrong Length),
// deciphers and wraps in the decoding filters.
#include <cstdint>
#include <memory>

#include "core/PDFValue.h"

class Stream;
class TokenLexer;
class XRefTable;

class ObjParser {
public:
    // Arrays and dictionaries nested this deep are not built: "[" and "<<"
    // come back as keyword tokens.
    static constexpr int kMaxDepth = 500;
    // Resolving a stream's Length and filter entries may fetch further
    // stream objects. One met again while its own entries are resolved (a
    // reference loop), one nested deeper than kMaxStreamNesting, or one past
    // the kMaxNestedStreams made inside one outermost stream is not made:
    // it gives an error value.
    static constexpr int kMaxStreamNesting = 8;
    static constexpr int kMaxNestedStreams = 64;

    // Takes over lexer. xref may be null.
    ObjParser(XRefTable *xref, std::unique_ptr<TokenLexer> lexer, bool allowStreams);
    ~ObjParser();
    ObjParser(const ObjParser &) = delete;
    ObjParser &operator=(const ObjParser &) = delete;

    // Parses one object into out. fileKey is null for data that is not
    // enciphered; else every string and stream is deciphered for object
    // (objNum, objGen) with the algorithm (DecryptStream::Alg*) and key
    // length. simpleOnly gives "[" and "<<" back as keyword tokens. depth
    // counts nesting (and every object fetched while parsing): callers start
    // at 0 or at the depth they were given.
    PDFValue *getObject(PDFValue *out, bool simpleOnly = false, const uint8_t *fileKey = nullptr, int encAlgorithm = 0,
                        int keyLength = 0, int objNum = 0, int objGen = 0, int depth = 0);

    // The stream whose dictionary is dict, which the stream takes over (the
    // caller's value is left none) when a stream is given back. Null when
    // no stream could be made; dict is then left to the caller.
    std::unique_ptr<Stream> makeStream(PDFValue *dict, const uint8_t *fileKey, int encAlgorithm, int keyLength,
                                       int objNum, int objGen, int depth);

    // Advances the look-ahead by one token.
    void shift();

    TokenLexer *getLexer() { return lexer.get(); }
    // Lexer position (for messages), -1 at the end.
    int64_t getPos();

private:
    XRefTable *xref;
    std::unique_ptr<TokenLexer> lexer;
    bool allowStreams;
    PDFValue buf1;
    PDFValue buf2;
    int inlineImg = 0;
};

namespace tavro {

// An object whose value is missing ("6 0 obj endobj", "/Key >>") reads as
// null: a keyword is never a value. Gives v.
PDFValue *NullForMissingValue(PDFValue *v);

}  // namespace tavro
