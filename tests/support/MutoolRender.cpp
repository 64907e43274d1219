#include "support/MutoolRender.h"

#include <sstream>

#include "support/Fixtures.h"
#include "support/PdfBuilder.h"
#include "support/TempDir.h"

namespace tavro::test {

namespace {

// Gray pixels of a binary PGM ("P5" with maximum 255).
bool ReadPgm(const std::string &bytes, GrayImage *out) {
    std::istringstream in(bytes);
    std::string magic;
    int maxValue = 0;
    in >> magic >> out->width >> out->height >> maxValue;
    in.get();
    if (magic != "P5" || maxValue != 255 || out->width <= 0 || out->height <= 0) return false;
    out->pixels.resize(static_cast<size_t>(out->width) * out->height);
    in.read(reinterpret_cast<char *>(out->pixels.data()), static_cast<std::streamsize>(out->pixels.size()));
    return static_cast<bool>(in);
}

}  // namespace

bool MutoolGrayPage(const std::string &content, int pageWidth, int pageHeight, int dpi, GrayImage *out,
                    std::string *error) {
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(3, 0,
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(pageWidth) + " " +
                      std::to_string(pageHeight) + "] /Contents 4 0 R >>");
    b.addStreamAt(4, 0, "", content);
    b.setTrailer("Root", "1 0 R");
    TempDir dir;
    const std::string pdf = dir.writeFile("page.pdf", b.build());
    return !pdf.empty() && MutoolGrayFile(pdf, 1, dpi, out, error);
}

bool MutoolGrayFile(const std::string &pdf, int page, int dpi, GrayImage *out, std::string *error) {
    TempDir dir;
    const std::string pgm = dir.file("page.pgm");
    const std::string res = std::to_string(dpi);
    if (RunTool(CommandLine({"mutool", "draw", "-q", "-r", res, "-c", "gray", "-o", pgm, pdf, std::to_string(page)}) +
                    " 2>&1",
                error) != 0)
        return false;
    std::string bytes;
    if (!ReadFileBytes(pgm, &bytes) || !ReadPgm(bytes, out)) {
        *error += "no readable rendering";
        return false;
    }
    return true;
}

}  // namespace tavro::test
