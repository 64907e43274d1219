#include "core/TokenLexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/DynString.h"
#include "core/MemStream.h"
#include "support/engine/EngineMessages.h"
#include "support/engine/StreamTestSupport.h"

namespace {

using tavro::test::Describe;
using tavro::test::EngineMessages;
using tavro::test::MemOver;

// Every token up to and without the end.
std::vector<std::string> Tokens(const std::string &input) {
    TokenLexer lexer(nullptr, MemOver(input));
    std::vector<std::string> out;
    for (int guard = 0; guard < 1000; ++guard) {
        PDFValue t;
        lexer.nextToken(&t);
        bool end = t.isEOF();
        if (!end) out.push_back(Describe(t));
        t.clear();
        if (end) break;
    }
    return out;
}

struct LexCase {
    std::string input;
    std::vector<std::string> tokens;
    std::string message;  // one message expected, or none
};

TEST(TokenLexer, EdgeCases) {
    const std::string letters130(130, 'k');
    const std::string longName(300, 'n');
    const std::vector<LexCase> cases = {
        // literal strings
        {"(a(b)c)", {"(a(b)c)"}, ""},
        {"(x\\101y)", {"(xAy)"}, ""},
        {"(a\\\nb)", {"(ab)"}, ""},
        {"(a\\\r\nb)", {"(ab)"}, ""},
        {"(a\\\rb)", {"(ab)"}, ""},
        {"(\\n\\r\\t\\b\\f)", {"(\n\r\t\b\f)"}, ""},
        {"(\\)\\(\\\\\\q)", {"()(\\q)"}, ""},
        {"(\\0053)",
         {"(\x05"
          "3)"},
         ""},
        {"(\\777)", {"(\xff)"}, ""},
        {"(\\7x)", {"(\x07x)"}, ""},
        {"(abc", {"(abc)"}, "Unterminated string"},
        {"(abc\\", {"(abc)"}, "Unterminated string"},
        // hexadecimal strings
        {"<41 42 4>", {"(AB\x40)"}, ""},
        {"<>", {"()"}, ""},
        {"<4G>", {"(\x40)"}, "Illegal character <47> in hex string"},
        {"<414", {"(A\x40)"}, "Unterminated hex string"},
        // names
        {"/A#42", {"/AB"}, ""},
        {"/A#4 /B", {"/A#4", "/B"}, "Illegal digit in hex char in name"},
        {"/Im#1 7 0 R", {"/Im#1", "7", "0", "cmd:R"}, "Illegal digit in hex char in name"},
        {"/A#1/B#4G", {"/A#1", "/B#4G"}, "Illegal digit in hex char in name | Illegal digit in hex char in name"},
        {"/A#", {"/A#"}, ""},
        {"/A#G", {"/A#G"}, ""},
        {"/A#00B", {"/A"}, ""},
        {"/", {"/"}, ""},
        {"/" + longName, {"/" + longName}, ""},
        {"/a/b(c)", {"/a", "/b", "(c)"}, ""},
        // numbers
        {"12 0 R", {"12", "0", "cmd:R"}, ""},
        {"-.5", {"-0.5"}, ""},
        {"1.-5", {"1.5"}, "Badly formatted number"},
        {"3.14159265358979", {"3.141592653"}, ""},
        {"- x", {"0", "cmd:x"}, ""},
        {". 5.", {"0.0", "5.0"}, ""},
        {"-12 +3 +.5 +0.", {"-12", "3", "0.5", "0.0"}, ""},
        {"+ +x", {"cmd:+", "cmd:+x"}, ""},
        {"5-3", {"5", "-3"}, ""},
        {"-2147483648 2147483647", {"-2147483648", "2147483647"}, ""},
        {"2147483648", {"2147483648.0"}, ""},
        {"99999999999999999999", {"1e+20"}, ""},
        // keywords and delimiters
        {"true false null", {"true", "false", "null"}, ""},
        {letters130, {"cmd:" + letters130.substr(0, 127), "cmd:kk"}, "Command token too long"},
        {"<< >> [ ]", {"cmd:<<", "cmd:>>", "cmd:[", "cmd:]"}, ""},
        {"<<>>[]", {"cmd:<<", "cmd:>>", "cmd:[", "cmd:]"}, ""},
        {")", {"error"}, "Illegal character ')'"},
        {"{", {"error"}, "Illegal character '{'"},
        {"}", {"error"}, "Illegal character '}'"},
        {"> 1", {"error", "1"}, "Illegal character '>'"},
        {"abc/def", {"cmd:abc", "/def"}, ""},
        // white space and comments
        {"% comment\r7", {"7"}, ""},
        {"%only", {}, ""},
        {std::string("\0\t\n\f\r 8", 7), {"8"}, ""},
    };
    for (const LexCase &c : cases) {
        EngineMessages msgs;
        EXPECT_EQ(Tokens(c.input), c.tokens) << "input: " << c.input;
        if (c.message.empty())
            EXPECT_TRUE(msgs.all().empty()) << "input: " << c.input << " gave " << msgs.joined();
        else
            EXPECT_EQ(msgs.joined(), c.message) << "input: " << c.input;
    }
}

TEST(TokenLexer, MessageCategories) {
    EngineMessages msgs;
    Tokens("1.-5 )");
    ASSERT_EQ(msgs.all().size(), 2u);
    EXPECT_EQ(msgs.all()[0].category, errSyntaxWarning);
    EXPECT_EQ(msgs.all()[1].category, errSyntaxError);
    EXPECT_GE(msgs.all()[1].position, 0);
}

TEST(TokenLexer, StringsLongerThanTheTokenBuffer) {
    std::string body;
    for (int i = 0; i < 1000; ++i) body += static_cast<char>('a' + i % 26);
    EXPECT_EQ(Tokens("(" + body + ")"), std::vector<std::string>{"(" + body + ")"});
    std::string hex;
    for (char ch : body) {
        char b[3];
        snprintf(b, sizeof b, "%02x", static_cast<unsigned char>(ch));
        hex += b;
    }
    EXPECT_EQ(Tokens("<" + hex + ">"), std::vector<std::string>{"(" + body + ")"});
}

TEST(TokenLexer, CharacterClasses) {
    for (int c = 0; c < 256; ++c) {
        bool white = c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32;
        EXPECT_EQ(IsPDFWhitespace(c), white) << c;
    }
    EXPECT_FALSE(IsPDFWhitespace(-1));
    for (char d : std::string("%()/<>[]{}")) EXPECT_EQ(PDFCharClass[static_cast<unsigned char>(d)], 2) << d;
}

// Strings and comments run on into the next stream of an array; names,
// numbers and keywords end at a stream boundary.
TEST(TokenLexer, StreamArrays) {
    const std::string a = "(ab 12 /Na % x";
    const std::string b = "\n34 me) 56";
    const std::string c = "78";
    auto run = [&](const std::vector<const std::string *> &parts) {
        PDFValue arr;
        arr.initArray(nullptr);
        for (const std::string *p : parts) {
            PDFValue s;
            s.initStream(MemOver(*p));
            arr.arrayAppend(s);
        }
        PDFValue notStream;
        notStream.initInt(3);
        arr.getArray()->insert(1, notStream);  // passed over
        TokenLexer lexer(nullptr, arr.getArray());
        arr.clear();
        std::vector<std::string> out;
        for (PDFValue t; !lexer.nextToken(&t)->isEOF(); t.clear()) out.push_back(Describe(t));
        EXPECT_EQ(lexer.getPos(), -1);
        EXPECT_EQ(lexer.readChar(), -1);
        return out;
    };
    EXPECT_EQ(run({&a, &b, &c}), (std::vector<std::string>{"(ab 12 /Na % x\n34 me)", "56", "78"}));
    const std::string d = "12 /Na % x";
    EXPECT_EQ(run({&d, &b}), (std::vector<std::string>{"12", "/Na", "34", "cmd:me", "error", "56"}));
}

TEST(TokenLexer, PeekStaysInTheCurrentStream) {
    const std::string one = "x";
    TokenLexer lexer(nullptr, MemOver(one));
    EXPECT_EQ(lexer.peekChar(), 'x');
    EXPECT_EQ(lexer.getPos(), 0);
    EXPECT_EQ(lexer.readChar(), 'x');
    EXPECT_EQ(lexer.peekChar(), -1);
    EXPECT_NE(lexer.getStream(), nullptr);
    EXPECT_EQ(lexer.readChar(), -1);
    EXPECT_EQ(lexer.getStream(), nullptr);
}

}  // namespace
