#include "core/ObjParser.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/DecryptStream.h"
#include "core/DynString.h"
#include "core/MemStream.h"
#include "core/Stream.h"
#include "core/TokenLexer.h"
#include "core/XRefTable.h"
#include "support/engine/EngineMessages.h"
#include "support/engine/StreamTestSupport.h"

namespace {

using tavro::test::Describe;
using tavro::test::EngineMessages;
using tavro::test::MemOver;
using tavro::test::ReadAll;

// Every object of the input, described, up to the end.
std::vector<std::string> Objects(const std::string &input, bool allowStreams = false, XRefTable *xref = nullptr) {
    ObjParser parser(xref, std::make_unique<TokenLexer>(xref, MemOver(input)), allowStreams);
    std::vector<std::string> out;
    for (int guard = 0; guard < 1000; ++guard) {
        PDFValue v;
        parser.getObject(&v);
        bool end = v.isEOF();
        if (!end) out.push_back(Describe(v));
        v.clear();
        if (end) break;
    }
    return out;
}

// A table over objects given as source text, each parsed from its own
// memory stream the way the real table parses at an offset.
class TextXRef : public XRefTable {
public:
    std::map<int, std::string> objects;
    int fetches = 0;
    int deepest = 0;

    PDFValue *fetch(int32_t num, int32_t gen, PDFValue *out, int recursion) override {
        ++fetches;
        deepest = std::max(deepest, recursion);
        auto it = objects.find(num);
        if (it == objects.end() || gen != 0) return out->initNull();
        ObjParser parser(this, std::make_unique<TokenLexer>(this, MemOver(it->second)), true);
        return parser.getObject(out, false, nullptr, 0, 0, num, gen, recursion + 1);
    }
};

struct ParseCase {
    std::string input;
    std::vector<std::string> objects;
    std::vector<std::string> messages;
};

TEST(ObjParser, Objects) {
    const std::vector<ParseCase> cases = {
        {"[1 2 [3 /x]] (s)", {"[1 2 [3 /x]]", "(s)"}, {}},
        {"<< /A 1 /B (x) /C << /D [true null] >> >>", {"<< /A 1 /B (x) /C << /D [true null] >> >>"}, {}},
        {"12 0 R 7", {"12 0 R", "7"}, {}},
        {"12 0 S", {"12", "0", "cmd:S"}, {}},
        {"[1 0 R 2 0 R]", {"[1 0 R 2 0 R]"}, {}},
        {"<< /A 1 /A 2 >>", {"<< /A 2 >>"}, {}},
        {"<< 1 /A 2 >>", {"<< /A 2 >>"}, {"Dictionary key must be a name object"}},
        {"[1 2", {"[1 2]"}, {"End of file inside array"}},
        {"<< /A 1", {"<< /A 1 >>"}, {"End of file inside dictionary"}},
        {"<< /A", {"<< >>"}, {"End of file inside dictionary"}},
        {"<< /A ) >> 5", {"<< >>", "cmd:>>", "5"}, {"Illegal character ')'"}},
        {"] >> obj", {"cmd:]", "cmd:>>", "cmd:obj"}, {}},
        // A key without a value: ">>" still closes its dictionary, and a
        // keyword is never a value.
        {"<< /A 1 /B >> 5", {"<< /A 1 >>", "5"}, {}},
        {"<< /Y << /K 1 /Something >> /Z 2 >>", {"<< /Y << /K 1 >> /Z 2 >>"}, {}},
        {"<< /A endstream /B 2 >>", {"<< /A null /B 2 >>"}, {}},
        // An object left open ends where the next one begins.
        {"<< /A [1 2 endobj", {"<< /A [1 2] >>"}, {"Missing '>>' in dictionary"}},
        {"<< /A 1 /B << /C 2 7 0 obj << /D 3 >>",
         {"<< /A 1 /B << /C 2 >> >>", "<< /D 3 >>"},
         {"Dictionary key must be a name object", "Dictionary key must be a name object", "Missing '>>' in dictionary",
          "Missing '>>' in dictionary"}},
    };
    for (const ParseCase &c : cases) {
        EngineMessages msgs;
        EXPECT_EQ(Objects(c.input), c.objects) << "input: " << c.input;
        std::vector<std::string> got;
        for (const auto &m : msgs.all()) got.push_back(m.text);
        EXPECT_EQ(got, c.messages) << "input: " << c.input;
    }
}

TEST(ObjParser, SimpleOnlyGivesDelimiters) {
    const std::string in = "[ 1 ] << >>";
    ObjParser parser(nullptr, std::make_unique<TokenLexer>(nullptr, MemOver(in)), false);
    std::vector<std::string> got;
    for (PDFValue v; !parser.getObject(&v, true)->isEOF(); v.clear()) got.push_back(Describe(v));
    EXPECT_EQ(got, (std::vector<std::string>{"cmd:[", "1", "cmd:]", "cmd:<<", "cmd:>>"}));
}

int NestingOf(const PDFValue &v) {
    int n = 0;
    const PDFValue *p = &v;
    while (p->isArray() && p->arrayGetLength() > 0) {
        ++n;
        p = &p->getArray()->at(0);
    }
    return n + (p->isArray() ? 1 : 0);
}

TEST(ObjParser, NestingIsBounded) {
    // Far deeper than the bound: the levels past it come back as tokens
    // and the parse neither recurses further nor overflows the stack.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    ObjParser parser(nullptr, std::make_unique<TokenLexer>(nullptr, MemOver(deep)), false);
    PDFValue v;
    parser.getObject(&v);
    ASSERT_TRUE(v.isArray());
    EXPECT_EQ(NestingOf(v), ObjParser::kMaxDepth);
    const PDFValue *innermost = &v;
    for (int i = 1; i < ObjParser::kMaxDepth; ++i) innermost = &innermost->getArray()->at(0);
    EXPECT_TRUE(innermost->getArray()->at(0).isCmd("["));
    v.clear();

    const std::string dicts = [] {
        std::string s;
        for (int i = 0; i < 2000; ++i) s += "<< /K ";
        return s;
    }();
    EngineMessages msgs;
    ObjParser p2(nullptr, std::make_unique<TokenLexer>(nullptr, MemOver(dicts)), false);
    p2.getObject(&v);
    EXPECT_TRUE(v.isDict());
    v.clear();
}

TEST(ObjParser, InlineImageDataIsNotTokenised) {
    const std::string in = "BI /W 2 ID \x01(\x02 EI Q";
    ObjParser parser(nullptr, std::make_unique<TokenLexer>(nullptr, MemOver(in)), false);
    std::vector<std::string> got;
    PDFValue v;
    for (int i = 0; i < 4; ++i) {
        parser.getObject(&v);
        got.push_back(Describe(v));
        v.clear();
    }
    EXPECT_EQ(got, (std::vector<std::string>{"cmd:BI", "/W", "2", "cmd:ID"}));
    // The caller reads the data itself, then parsing goes on after it.
    EXPECT_EQ(parser.getLexer()->readChar(), 0x01);
    EXPECT_EQ(parser.getLexer()->readChar(), '(');
    EXPECT_EQ(parser.getLexer()->readChar(), 0x02);
    EXPECT_EQ(Describe(*parser.getObject(&v)), "cmd:EI");
    v.clear();
    EXPECT_EQ(Describe(*parser.getObject(&v)), "cmd:Q");
    v.clear();
}

TEST(ObjParser, StreamWithRightLength) {
    EngineMessages msgs;
    const std::string in = "<< /Length 10 >>\nstream\r\n0123456789\nendstream\nendobj 5";
    EXPECT_EQ(Objects(in, true), (std::vector<std::string>{"stream{0123456789}", "cmd:endobj", "5"}));
    EXPECT_TRUE(msgs.all().empty()) << msgs.joined();
    // Without allowing streams the dictionary comes back alone.
    EXPECT_EQ(Objects(in, false)[0], "<< /Length 10 >>");
}

struct LengthCase {
    const char *what;
    std::string input;
    std::string data;
    std::vector<std::string> messages;
};

TEST(ObjParser, WrongLengthEndsAtRealEndstream) {
    const std::string data = "0123456789ABCDEFGHIJ";
    const std::vector<LengthCase> cases = {
        {"10 too short",
         "<< /Length 10 >>\nstream\n" + data + "\nendstream\nendobj\n",
         data + "\n",
         {"Missing 'endstream'"}},
        {"endstream inside the line",
         "<< /Length 10 >>\nstream\n" + data + " endstream\nendobj\n",
         data + " ",
         {"Missing 'endstream'"}},
        {"too long",
         "<< /Length 30 >>\nstream\n" + data + "\nendstream\nendobj\n2 0 obj\n(pad pad pad)\nendobj\n",
         data + "\n",
         {"Missing 'endstream'"}},
        {"next object header",
         "<< /Length 3 >>\nstream\n" + data + "\n2 0 obj\n(pad pad pad)\nendobj\n",
         data + "\n",
         {"Missing 'endstream'"}},
        {"no Length",
         "<< >>\nstream\n" + data + "\nendstream\nendobj\n" + std::string(200, ' ') + "x",
         data + "\n",
         {"Bad 'Length' attribute in stream", "Missing 'endstream'"}},
        {"Length not a number",
         "<< /Length /Big >>\nstream\n" + data + "\nendstream\nendobj\n" + std::string(200, ' ') + "x",
         data + "\n",
         {"Bad 'Length' attribute in stream", "Missing 'endstream'"}},
        {"negative Length",
         "<< /Length -4 >>\nstream\n" + data + "\nendstream\nendobj\n" + std::string(200, ' ') + "x",
         data + "\n",
         {"Bad 'Length' attribute in stream", "Missing 'endstream'"}},
        {"indirect Length without a table",
         "<< /Length 3 0 R >>\nstream\n" + data + "\nendstream\n" + std::string(200, ' ') + "x",
         data + "\n",
         {"Bad 'Length' attribute in stream", "Missing 'endstream'"}},
        {"white space before endstream", "<< /Length 20 >>\nstream\n" + data + "\r\n \t endstream", data, {}},
    };
    for (const LengthCase &c : cases) {
        EngineMessages msgs;
        std::vector<std::string> objs = Objects(c.input, true);
        ASSERT_FALSE(objs.empty()) << c.what;
        EXPECT_EQ(objs[0], "stream{" + c.data + "}") << c.what;
        std::vector<std::string> got;
        for (const auto &m : msgs.all()) got.push_back(m.text);
        EXPECT_EQ(got, c.messages) << c.what;
        if (c.what == std::string("10 too short")) {
            EXPECT_EQ(objs.size() > 1 ? objs[1] : "", "cmd:endobj");
        }
    }
}

TEST(ObjParser, IndirectLengthAndFilters) {
    TextXRef xref;
    xref.objects[3] = "20";
    xref.objects[4] = "/ASCIIHexDecode";
    xref.objects[6] = "21";
    EngineMessages msgs;
    const std::string in = "<< /Length 3 0 R >>\nstream\n0123456789ABCDEFGHIJ\nendstream\n"
                           "<< /Length 6 0 R /Filter 4 0 R >>\nstream\n4142434445464748494a>\nendstream\n";
    EXPECT_EQ(Objects(in, true, &xref),
              (std::vector<std::string>{"stream{0123456789ABCDEFGHIJ}", "stream{ABCDEFGHIJ}"}));
    EXPECT_TRUE(msgs.all().empty()) << msgs.joined();
}

// A Length that refers to its own object, or a loop of several stream
// objects, ends with an error instead of recursing.
TEST(ObjParser, LengthLoopsEnd) {
    // Padding keeps the guessed length of 100 short of the data's end, so
    // the real end is searched for.
    const std::string body = "\nstream\n0123456789\nendstream\nendobj\n" + std::string(200, ' ') + "x";
    struct LoopCase {
        const char *what;
        std::map<int, std::string> objects;
        const char *data;     // what the first object's stream reads
        const char *message;  // how the loop is cut
        int maxFetches;
    };
    auto fanOut = [&] {
        // Every level refers to the next fifty times: without a bound the
        // work would multiply by fifty per level.
        std::map<int, std::string> m;
        for (int i = 10; i < 16; ++i) {
            std::string filters;
            for (int k = 0; i < 15 && k < 50; ++k) filters += std::to_string(i + 1) + " 0 R ";
            m[i] = "<< /Length 10 /Filter [" + filters + "] >>" + body;
        }
        return m;
    };
    auto chain = [&] {
        // 2 -> 3 -> ... -> 60 -> 2: more streams than may nest.
        std::map<int, std::string> m;
        for (int i = 2; i <= 60; ++i) m[i] = "<< /Length " + std::to_string(i == 60 ? 2 : i + 1) + " 0 R >>" + body;
        return m;
    };
    const char *loop = "Loop detected in stream objects";
    const char *tooMany = "Too many nested stream objects";
    const std::vector<LoopCase> cases = {
        {"own object", {{5, "<< /Length 5 0 R >>" + body}}, "0123456789\n", loop, 10},
        {"two objects",
         {{5, "<< /Length 6 0 R >>" + body}, {6, "<< /Length 5 0 R >>" + body}},
         "0123456789\n",
         loop,
         10},
        {"every entry",
         {{5, "<< /Length 5 0 R /Filter 5 0 R /DecodeParms 5 0 R /DP 5 0 R /F 5 0 R >>" + body}},
         "0123456789\n",
         loop,
         10},
        // Bad filter names make the data read as empty.
        {"filter array", {{5, "<< /Length 5 0 R /Filter [5 0 R 5 0 R 5 0 R 5 0 R] >>" + body}}, "", loop, 10},
        {"long chain", chain(), "0123456789\n", tooMany, 20},
        {"fan-out", fanOut(), "", tooMany, (ObjParser::kMaxNestedStreams + 1) * 50 + 50},
    };
    for (const LoopCase &c : cases) {
        TextXRef xref;
        xref.objects = c.objects;
        const int first = xref.objects.begin()->first;
        EngineMessages msgs;
        PDFValue v;
        xref.fetch(first, 0, &v, 0);
        EXPECT_TRUE(v.isStream()) << c.what;
        if (v.isStream()) {
            EXPECT_EQ(ReadAll(v.getStream(), 0), c.data) << c.what;
        }
        v.clear();
        EXPECT_TRUE(msgs.has(c.message)) << c.what << ": " << msgs.joined();
        EXPECT_LE(xref.fetches, c.maxFetches) << c.what;
        EXPECT_LE(xref.deepest, 4 * ObjParser::kMaxStreamNesting) << c.what;
    }
}

TEST(ObjParser, DataStartsOnTheLineAfterStream) {
    const std::string in = "<< /Length 4 >>\nstream\nabcd\nendstream";
    ObjParser parser(nullptr, std::make_unique<TokenLexer>(nullptr, MemOver(in)), true);
    PDFValue v;
    parser.getObject(&v);
    ASSERT_TRUE(v.isStream());
    EXPECT_EQ(v.getStream()->getBaseStream()->getStart(), 23);
    v.clear();
}

// RC4 is its own inverse: running the decrypting stream over plaintext
// gives the enciphered bytes.
std::string Rc4For(const std::string &plain, const uint8_t *key, int keyLength, int num, int gen) {
    DecryptStream s(MemOver(plain), key, DecryptStream::AlgRC4, keyLength, num, gen);
    return ReadAll(&s, 0);
}

TEST(ObjParser, DeciphersStringsAndStreams) {
    const uint8_t key[5] = {1, 2, 3, 4, 5};
    const std::string secret = "attack at dawn";
    const std::string enc = Rc4For(secret, key, 5, 7, 0);
    std::string hex;
    for (unsigned char ch : enc) {
        char b[3];
        snprintf(b, sizeof b, "%02X", ch);
        hex += b;
    }
    const std::string in =
        "[<" + hex + "> /Name] << /Length " + std::to_string(enc.size()) + " >>\nstream\n" + enc + "\nendstream\n";
    ObjParser parser(nullptr, std::make_unique<TokenLexer>(nullptr, MemOver(in)), true);
    PDFValue v;
    parser.getObject(&v, false, key, DecryptStream::AlgRC4, 5, 7, 0, 0);
    EXPECT_EQ(Describe(v), "[(" + secret + ") /Name]");
    v.clear();
    parser.getObject(&v, false, key, DecryptStream::AlgRC4, 5, 7, 0, 0);
    EXPECT_EQ(Describe(v), "stream{" + secret + "}");
    v.clear();
}

}  // namespace
