#pragma once
// Opening test documents from bytes, for the document model's tests.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/MemStream.h"
#include "core/ObjParser.h"
#include "core/PDFValue.h"
#include "core/TokenLexer.h"
#include "document/EngineDocument.h"
#include "document/LinkAction.h"
#include "support/PdfBuilder.h"
#include "support/TempDir.h"

namespace tavro::test {

// Writes bytes to name in dir and opens the file.
inline std::unique_ptr<EngineDocument> OpenPdfFile(const TempDir &dir, const std::string &bytes,
                                                   const char *name = "doc.pdf", const char *password = nullptr) {
    const std::string path = dir.writeFile(name, bytes);
    const tavro::DynStringPtr pw = password ? tavro::MakeDynString(password) : nullptr;
    auto doc = std::make_unique<EngineDocument>(DynString::fromCStr(path.c_str()), pw.get(), pw.get(), nullptr);
    return doc;
}

// Opens bytes held in memory (a document without a file).
inline std::unique_ptr<EngineDocument> OpenPdfBytes(const std::string &bytes) {
    char *copy = static_cast<char *>(malloc(bytes.size() + 1));
    memcpy(copy, bytes.data(), bytes.size());
    PDFValue noDict;
    noDict.initNull();
    auto *stream = new MemStream(copy, 0, int(bytes.size()), noDict, true);
    return std::make_unique<EngineDocument>(stream, nullptr);
}

// The bytes of a string, "<null>" for none.
inline std::string TextOf(const DynString *s) { return s ? s->toStdString() : "<null>"; }
inline std::string TextOf(const tavro::DynStringPtr &s) { return TextOf(s.get()); }

// ASCII text as a UTF-16BE text string with the FE FF mark.
inline std::string Utf16BE(const std::string &ascii) {
    std::string s = "\xFE\xFF";
    for (char c : ascii) {
        s += '\0';
        s += c;
    }
    return s;
}

// A text as a PDF hex string of its UTF-16BE units after the FE FF mark.
inline std::string Utf16HexString(const std::u16string &text) {
    std::string hex = "<FEFF";
    char unit[8];
    for (char16_t c : text) {
        snprintf(unit, sizeof unit, "%04X", unsigned(c));
        hex += unit;
    }
    return hex + ">";
}

// Parses PDF source text ("<< /S /GoTo /D [0 /Fit] >>") into out, with
// references bound to xref (may be null).
inline PDFValue *ParseValueText(XRefTable *xref, const std::string &text, PDFValue *out) {
    char *copy = static_cast<char *>(malloc(text.size() + 1));
    memcpy(copy, text.data(), text.size());
    PDFValue noDict;
    noDict.initNull();
    auto stream = std::make_unique<MemStream>(copy, 0, int(text.size()), noDict, true);
    // The lexer takes over the stream, the parser the lexer.
    ObjParser parser(xref, std::make_unique<TokenLexer>(xref, std::move(stream)), false);
    return parser.getObject(out);
}

using ActionPtr = tavro::LinkActionPtr;

// An action parsed from PDF source text as an annotation's A would be.
inline ActionPtr ParseActionText(EngineDocument *doc, const std::string &text) {
    tavro::ScopedValue v;
    ParseValueText(doc->getXRef(), text, &v);
    return ActionPtr(LinkAction::Parse(doc, &v.get(), nullptr, nullptr, 0));
}

// A document of `pages` pages: catalog 1, Pages 2, font 3, contents 4 and
// page k as object 4 + k; objects the test adds take numbers after them.
// build() gives the catalog the extra entries.
struct PagedDocBuilder {
    PdfBuilder b;
    explicit PagedDocBuilder(int pages) { b.addPageTree(pages, "0 0 m 10 10 l S"); }
    static int pageObj(int k) { return 4 + k; }
    static std::string pageRef(int k) { return std::to_string(pageObj(k)) + " 0 R"; }
    std::string build(const std::string &catalogExtra = "") {
        b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R " + catalogExtra + " >>");
        return b.build();
    }
};

}  // namespace tavro::test
