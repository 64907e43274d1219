#include "content/ContentLexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/DynString.h"
#include "core/MemStream.h"
#include "support/engine/EngineMessages.h"
#include "support/engine/StreamTestSupport.h"

using namespace tavro::test;

namespace {

// A content value: one stream, or an array of streams when parts has more
// than one element.
PDFValue Content(const std::vector<std::string> &parts) {
    PDFValue v;
    if (parts.size() == 1) {
        v.initStream(MakeMemStream(parts[0]));
        return v;
    }
    v.initArray(nullptr);
    for (const std::string &p : parts) {
        PDFValue s;
        s.initStream(MakeMemStream(p));
        v.arrayAppend(s);
    }
    return v;
}

// Every object and operator of the content, operators as "cmd:word".
std::string LexAll(const std::vector<std::string> &parts, bool whole) {
    tavro::ScopedValue content;
    content.get() = Content(parts);
    ContentLexer lexer(nullptr, &content.get(), whole);
    std::string out;
    for (;;) {
        PDFValue v;
        int tag = lexer.readObject(&v, 0);
        if (tag == pdfEOF) break;
        if (!out.empty()) out += ' ';
        out += tag == pdfCmd ? std::string("cmd:") + lexer.getToken() : Describe(v);
        v.clear();
    }
    return out;
}

}  // namespace

TEST(ContentLexer, Tokens) {
    struct Case {
        const char *in;
        const char *out;
    } cases[] = {
        {"1.5.5", "1.5 0.5"},
        {"0.1234567891", "0.123456789"},
        {"-.5 -3 - 007", "-0.5 -3 0 7"},
        {"+.5 +3 +07 +", "0.5 3 7 cmd:+"},
        {"4294967297", "1"},  // the integer part wraps through 32 bits
        {"/A#20B /A#G1 /#41", "/A B /A#G1 /A"},
        {"true false null +x", "true false null cmd:+x"},
        {"(a(b)c\\n\\101\\\nd\\q)", "(a(b)c\nAdq)"},
        {"<41 4 2> <414>", "(AB) (A@)"},
        {"[1 [2] /x] << /K [3] /L << >> >>", "[1 [2] /x] << /K [3] /L << >> >>"},
        {"[1 q 2]", "[1 null 2]"},
        {"% comment\n BT%x\rET", "cmd:BT cmd:ET"},
    };
    for (const Case &c : cases) EXPECT_EQ(LexAll({c.in}, true), c.out) << c.in;
}

TEST(ContentLexer, Errors) {
    struct Case {
        const char *in;
        const char *out;
        const char *message;
    } cases[] = {
        {"(abc", "(abc)", "Unterminated string"},
        {"<41", "(A)", "Unterminated hex string"},
        {"<4x1>", "(A)", "Illegal character <78> in hex string"},
        {"/A#4x", "/A@", "Illegal digit in hex char in name"},
        {"1.2-3", "1.23", "Badly formatted number"},
        {"{", "error", "Illegal character '{'"},
        {"> 1", "error 1", "Illegal character '>'"},
        {"<< 1 2 /K 3 >>", "<< /K 3 >>", "Dictionary key must be a name object"},
        {"<< /K 1", "<< /K 1 >>", "End of file inside dictionary"},
    };
    for (const Case &c : cases) {
        EngineMessages log;
        EXPECT_EQ(LexAll({c.in}, true), c.out) << c.in;
        EXPECT_TRUE(log.has(c.message)) << c.in << ": " << log.joined();
    }
    // A key followed by an operator ends the dictionary there.
    EXPECT_EQ(LexAll({"<< /K /V /L Tj 1"}, true), "<< /K /V >> 1");
}

TEST(ContentLexer, StreamsOfAnArrayAreSeparatedByALineFeed) {
    for (bool whole : {true, false}) {
        // The separator ends an operator split over two streams, keeps a
        // split string going, and never joins numbers.
        EXPECT_EQ(LexAll({"1 2 B", "T (ab", "c) 3", "4"}, whole), "1 2 cmd:B cmd:T (ab\nc) 3 4") << whole;
    }
    // Positions count the separators of whole mode.
    tavro::ScopedValue content;
    content.get() = Content({"q", "Q"});
    ContentLexer lexer(nullptr, &content.get(), true);
    PDFValue v;
    lexer.readObject(&v, 0);
    lexer.readObject(&v, 0);
    EXPECT_EQ(lexer.getPosition(), 3);
}

TEST(ContentLexer, StreamingModeCrossesItsWindow) {
    // Operators and a long string spanning several refills of the window.
    std::string big(3 * ContentLexer::kBlockSize, 'x');
    std::string content = "q (" + big + ") Tj Q";
    tavro::ScopedValue v;
    v.get() = Content({content});
    ContentLexer lexer(nullptr, &v.get(), false);
    PDFValue args[ContentLexer::kMaxOperands + 1];
    int n = 0;
    EXPECT_STREQ(lexer.readOperation(args, &n), "q");
    EXPECT_STREQ(lexer.readOperation(args, &n), "Tj");
    ASSERT_EQ(n, 1);
    EXPECT_EQ(args[0].getString()->getLength(), static_cast<int>(big.size()));
    args[0].clear();
    EXPECT_STREQ(lexer.readOperation(args, &n), "Q");
    EXPECT_EQ(lexer.readOperation(args, &n), nullptr);
}

TEST(ContentLexer, BadContentObjects) {
    EngineMessages log;
    PDFValue bad = Content({"q", "Q"});
    PDFValue num;
    bad.arrayAppend(*num.initInt(3));
    {
        ContentLexer lexer(nullptr, &bad, true);
        EXPECT_FALSE(lexer.isUsable());
    }
    EXPECT_EQ(log.count("Invalid object type for content stream"), 1);
    // Streaming mode skips what is not a stream silently.
    log.clear();
    {
        ContentLexer lexer(nullptr, &bad, false);
        EXPECT_TRUE(lexer.isUsable());
    }
    EXPECT_TRUE(log.all().empty());
    bad.clear();
}

TEST(ContentLexer, LongTokensAndDeepNesting) {
    EngineMessages log;
    std::string op(200, 'z');
    EXPECT_EQ(LexAll({op}, true), "cmd:" + std::string(127, 'z'));
    EXPECT_TRUE(log.has("Command token too long"));
    // Names have no limit.
    std::string name(300, 'n');
    EXPECT_EQ(LexAll({"/" + name}, true), "/" + name);

    // Levels beyond 500 are not built: their brackets reach the caller.
    std::string deep;
    for (int i = 0; i < 501; ++i) deep += "[";
    deep += "1";
    for (int i = 0; i < 501; ++i) deep += "]";
    std::string lexed = LexAll({deep}, true);
    EXPECT_EQ(lexed.substr(lexed.size() - 5), "cmd:]");
    size_t stray = 0;
    for (size_t p = lexed.find("cmd:]"); p != std::string::npos; p = lexed.find("cmd:]", p + 1)) ++stray;
    EXPECT_EQ(stray, 1u);
}

TEST(ContentLexer, OperandCapAndErrorLimit) {
    EngineMessages log;
    std::string many;
    for (int i = 0; i < 40; ++i) many += "1 ";
    many += "w";
    tavro::ScopedValue v;
    v.get() = Content({many});
    ContentLexer lexer(nullptr, &v.get(), true);
    PDFValue args[ContentLexer::kMaxOperands + 1];
    int n = -1;
    EXPECT_EQ(lexer.readOperation(args, &n), nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(log.count("Too many args in content stream"), 1);

    log.clear();
    std::string junk;
    for (int i = 0; i < 120; ++i) junk += ") q ";
    tavro::ScopedValue j;
    j.get() = Content({junk});
    ContentLexer lexer2(nullptr, &j.get(), true);
    int operations = 0;
    while (lexer2.readOperation(args, &n)) {
        for (int i = 0; i < n; ++i) args[i].clear();
        ++operations;
    }
    // The 101st error gives up before its operator.
    EXPECT_EQ(operations, 100);
    EXPECT_EQ(log.count("Too many errors - giving up on this content stream"), 1);
}

TEST(ContentLexer, InlineImageDictionary) {
    struct Case {
        const char *in;
        const char *data;  // the decoded data read to the end
        bool hasLength;
    } cases[] = {
        {"/W 2 /H 1 ID \nab EI", "\nab EI", false},
        {"/W 2 /L 3 ID\r\nEIxEI", "EIx", true},
        {"/W 2 /Length 2 /L 9 ID abc", "ab", true},
        {"/F /AHx ID 4142>", "AB", false},
    };
    for (const Case &c : cases) {
        tavro::ScopedValue v;
        v.get() = Content({c.in});
        ContentLexer lexer(nullptr, &v.get(), true);
        bool hasLength = false;
        Stream *s = lexer.readInlineImage(&hasLength);
        ASSERT_NE(s, nullptr) << c.in;
        EXPECT_EQ(hasLength, c.hasLength) << c.in;
        EXPECT_TRUE(s->getBaseStream()->isInlineData());
        PDFValue inl;
        s->getDict()->getResolved("Inline", &inl);
        EXPECT_TRUE(inl.isBool() && inl.getBool());
        EXPECT_EQ(ReadAll(s, 0), c.data) << c.in;
        delete s;
    }
    EngineMessages log;
    tavro::ScopedValue v;
    v.get() = Content({"/W 2 3 /H"});
    ContentLexer lexer(nullptr, &v.get(), true);
    bool hasLength = true;
    EXPECT_EQ(lexer.readInlineImage(&hasLength), nullptr);
    EXPECT_TRUE(log.has("Inline image dictionary key must be a name object"));
    EXPECT_TRUE(log.has("End of file in inline image"));
}
