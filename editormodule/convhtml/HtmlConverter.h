#pragma once
// Our HTML converter behind libConvHtml.so's functions: a PDF page becomes
// one XHTML file of its words over its picture, rendered by our engine into
// the image folder beside it. The document stays open between the pages of
// one conversion; Clear closes it and ends the engine.
#include <memory>
#include <string>

class CPDFBook;

namespace tavro {

class HtmlConverter {
public:
    // programFolder: where the engine finds its Resource folder.
    explicit HtmlConverter(std::string programFolder);
    ~HtmlConverter();
    HtmlConverter(const HtmlConverter &) = delete;
    HtmlConverter &operator=(const HtmlConverter &) = delete;

    void SetHeader(std::string header) { header_ = std::move(header); }
    // Page `page` of pdfPath into htmlFolder as page_N.xhtml with
    // image/page_N.jpg, at scale percent of 72 dpi; an HtmlErrorCode.
    int ConvertPage(const std::string &pdfPath, const std::string &htmlFolder, int page, double scale);
    void Clear();

    // The names of a page's files inside the HTML folder.
    static std::string PageFileName(int page);
    static std::string PictureName(int page);

private:
    bool Open(const std::string &pdfPath);

    std::string programFolder_;
    std::string header_;
    bool engineStarted_ = false;
    std::unique_ptr<CPDFBook> book_;
    std::string bookPath_;
};

}  // namespace tavro
