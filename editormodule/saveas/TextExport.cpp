#include "editormodule/saveas/TextExport.h"

#include <algorithm>
#include <cstdio>

#include "base/ReplacedFile.h"
#include "base/Utf16.h"
#include "book/CPDFBook.h"

namespace tavro {

namespace {

// Copying's CR LF line breaks as the LF of text files here.
std::string Utf8Lines(const std::u16string &text) {
    std::u16string lines;
    lines.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
        lines += text[i];
    }
    return plat::Utf16ToUtf8(lines);
}

}  // namespace

bool SaveTextFile(CPDFBook &book, const std::string &target, int first, int last) {
    if (!book.IsOpen() || target.empty()) return false;
    first = std::max(first, 1);
    last = std::min(last, book.m_pageCount);
    plat::ReplacedFile file;
    FILE *out = file.Open(target.c_str());
    if (!out) return false;
    for (int page = first; page <= last; ++page) {
        const std::string text = Utf8Lines(book.GetPageText(page));
        if (fwrite(text.data(), 1, text.size(), out) != text.size()) {
            file.Discard();
            return false;
        }
    }
    return file.Commit();
}

}  // namespace tavro
