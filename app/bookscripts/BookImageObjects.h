#pragma once
// New objects of a book's document from outside: images from files or
// bitmaps, attached files, and pages of other PDF files as forms. Each
// goes through the book's update editor and incremental writer and exists
// in two forms where callers need them: the new object (its number), or an
// editor handle of the unfinished stream for a following editing call
// (image stamps, file-attachment annotations). A partly written stream is
// always aborted: no half object reaches the document. 0 on failure.
#include <cstddef>
#include <cstdint>
#include <string>

class CEncoder;
class CPDFBook;

namespace plat {
class Bitmap;
}

namespace tavro {

// Files are copied into streams in blocks of this size.
constexpr size_t kFileCopyBlock = 40960;
// Copies the file into the chain (the caller's); false when the file
// cannot be read or the chain refused a block (nothing more is put then).
bool CopyFileIntoStream(const std::string &path, CEncoder *chain);

// A ".jpg" file (any letter case) of 24-bit colour is kept as it is (DCT
// data); any other picture is stored from its pixels as AddImageFromBitmap
// stores them. A file the drawing layer cannot read (TIFF) goes through the
// image-file writer of stamps.
int32_t AddImageFromFile(CPDFBook &book, const std::string &path);
int32_t AddImageHandleFromFile(CPDFBook &book, const std::string &path);
// 1 and 8-bit indexed bitmaps keep their depth and palette; 32-bit ARGB
// becomes RGB with its alpha as an 8-bit soft mask; every other format RGB.
int32_t AddImageFromBitmap(CPDFBook &book, plat::Bitmap &bitmap);
int32_t AddImageHandleFromBitmap(CPDFBook &book, plat::Bitmap &bitmap);

// The file as a document attachment under its name (the part after the
// last "/"), with its size and creation and modification times: the new
// embedded file stream's object number.
int32_t AttachFile(CPDFBook &book, const std::string &path);
// The embedded-file stream of the file, as a handle.
int32_t NewEmbeddedFileHandle(CPDFBook &book, const std::string &path);

// Page `page` of the PDF file as a form XObject: its object number; rect
// receives its crop box and rotate its rotation when given.
int32_t ImportPageAsForm(CPDFBook &book, const std::string &path, int page, double *rect, int *rotate);

}  // namespace tavro
