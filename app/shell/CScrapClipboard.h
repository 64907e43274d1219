#pragma once
// The scrap clipboard format "TAVRO_PRO": a content fragment (a PDF file
// the scrap layer wrote) with the rectangle it was cut from. One item is
// four doubles (left, top, right, bottom), the file's length as a double,
// then the file's bytes.
#include <string>

namespace plat {
class Window;
}

class CScrapClipboard {
public:
    // The format's registered name.
    static const char kFormat[];
    // Bytes before the file: the rectangle and the length.
    static constexpr size_t kHeaderSize = 40;

    // Puts the fragment file with its rectangle on the clipboard; false
    // when the file cannot be read or the clipboard refuses.
    static bool Put(plat::Window *owner, const double rect[4], const std::string &fragmentPath);
    // Writes the clipboard's fragment to the target file and gives its
    // rectangle. False, writing nothing, when there is no item or it is
    // malformed (any program can offer the format): shorter than the
    // header, or a length that is negative, not finite or beyond the bytes.
    static bool Get(plat::Window *owner, double rect[4], const std::string &targetPath);
};
