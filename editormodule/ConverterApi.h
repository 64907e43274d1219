#pragma once
// The converter libraries of Save As Type, outside the system: their file
// names in the host program's folder and the functions looked up in them.
// Paths are UTF-8 (8-bit) or UTF-16 (wide), never cut.
#include <cstdint>

namespace tavro {

constexpr const char *kConvHtmlLibrary = "libConvHtml.so";
constexpr const char *kHwpLibrary = "libTavro2HWP.so";
constexpr const char *kOfficeLibrary = "libConvOffice.so";

// The HTML converter's error record: its first integer is the error code.
struct HtmlErrorRecord {
    int32_t code = 0;
    int32_t reserved[7] = {};
};

// Our HTML converter's codes.
enum HtmlErrorCode : int32_t {
    kHtmlOk = 0,
    kHtmlBadArguments = 1,  // a null path, a page below 1, a scale not above 0
    kHtmlCannotOpen = 2,    // the PDF file does not open (without a password)
    kHtmlNoSuchPage = 3,
    kHtmlBadFolder = 4,  // the HTML folder or its image folder is missing, a link or not a folder
    kHtmlPictureFailed = 5,
    kHtmlWriteFailed = 6,  // the page file could not be written, or a link stands in its place
};

// The page header the host hands SetHtmlHeader: every page file starts
// with it (the converter uses it too when none was given).
inline constexpr char kHtmlPageHeader[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE html>\n"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"ko\">\n"
    "<head>\n"
    "<meta charset=\"UTF-8\"/>\n"
    "<style type=\"text/css\">\n"
    "body { margin: 0px; font-family: Gothic; background-color: transparent; background-image: none; }\n"
    "div.base { }\n"
    "div.pos { }\n"
    "</style>\n"
    "</head>\n";

}  // namespace tavro

extern "C" {
// The page header (8-bit text) every page file starts with.
typedef void (*SetHtmlHeaderFn)(const char *header);
// Page `page` of the PDF file as one XHTML file in htmlFolder, its picture
// in htmlFolder/image; 0 on success, else error->code says why.
typedef int (*PDFtoHTMLFn)(const char *pdfPath, const char *htmlFolder, int page, float scale, int reserved1,
                           int reserved2, float reserved3, int reserved4, tavro::HtmlErrorRecord *error);
typedef void (*SetHtmlClearMemoryFn)();
// 1 when the HWP file was written.
typedef int (*Pdf2HwpAFn)(const char *pdfPath, const char *hwpPath, int reserved1, int reserved2);
// 1 when the Office file (type 1 Word, 2 PowerPoint, 3 Excel) was written.
typedef int (*Pdf2OfficeWFn)(const char16_t *pdfPath, const char16_t *officePath, int type, int firstPage,
                             int lastPage);
}
