// Runs the tavro-edit program: incremental saves of the real files that
// other programs wrote, and its edits and error exits.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PngFile.h"
#include "support/Corpus.h"
#include "support/DataDirectory.h"
#include "support/Fixtures.h"
#include "support/ImageCompare.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/engine/FilterTestEncoders.h"
#include "support/engine/TiffTestEncoder.h"

using namespace tavro::test;

namespace {

int RunEdit(std::initializer_list<std::string_view> args, std::string *out) {
    std::string cmd = CommandLine({TAVRO_EDIT_PATH});
    for (std::string_view a : args) cmd += " " + ShellQuote(a);
    return RunTool(cmd + " 2>&1", out);
}

std::string Bytes(const std::string &path) {
    std::string s;
    ReadFileBytes(path, &s);
    return s;
}

// qpdf's warning and error lines, without the file name they start with.
int QpdfProblemCount(const std::string &path) {
    std::string out;
    RunTool(CommandLine({"qpdf", "--check", path}) + " 2>&1", &out);
    int n = 0;
    for (size_t p = 0; (p = out.find("WARNING", p)) != std::string::npos; ++p) ++n;
    for (size_t p = 0; (p = out.find("ERROR", p)) != std::string::npos; ++p) ++n;
    return n;
}

TEST(TavroEditCorpusReference, EditsTheRealFilesIncrementally) {
    REQUIRE_TOOL("qpdf", "mutool", "xmllint");
    REQUIRE_CORPUS();
    const std::vector<std::string> files = CorpusPdfFiles();
    TempDir dir;
    int edited = 0;
    for (const std::string &in : files) {
        const std::string out = dir.file("out.pdf");
        std::string log;
        if (RunEdit({in, out, "--info", "Title=Edited by tavro-edit"}, &log) != 0) {
            // Only documents that open (no password known here) are edited.
            EXPECT_FALSE(CorpusFileShouldOpen(in)) << in << ": " << log;
            EXPECT_NE(log.find("cannot open the document"), std::string::npos) << in << ": " << log;
            continue;
        }
        ++edited;
        const std::string original = Bytes(in);
        EXPECT_EQ(Bytes(out).compare(0, original.size(), original), 0) << in;
        EXPECT_LE(QpdfProblemCount(out), QpdfProblemCount(in)) << in;
        std::string info;
        RunTool(CommandLine({"mutool", "show", out, "trailer/Info"}) + " 2>/dev/null", &info);
        EXPECT_NE(info.find("/Title (Edited by tavro-edit)"), std::string::npos) << in << ": " << info;
        std::string xml;
        EXPECT_EQ(RunTool(CommandLine({"mutool", "show", "-b", out, "Root/Metadata"}) +
                              " 2>/dev/null | xmllint --noout - 2>&1",
                          &xml),
                  0)
            << in << ": " << xml;
    }
    EXPECT_GT(edited, 0);
}

// "name=value" of the form fields whose widgets lie on pages first..last
// (qpdf's form listing), sorted.
std::vector<std::string> FieldsOnPages(const std::string &path, int first, int last) {
    std::string json;
    RunTool(CommandLine({"qpdf", "--json", "--json-key=acroform", path}) + " 2>/dev/null", &json);
    // The keys of a field come sorted: fullname, ..., pageposfrom1, ..., value.
    static const std::regex field(
        "\"fullname\": (\"[^\"]*\")[^{}]*?\"pageposfrom1\": ([0-9]+)[^{}]*?\"value\": (\"[^\"]*\"|[a-z0-9]+)");
    std::vector<std::string> fields;
    for (std::sregex_iterator it(json.begin(), json.end(), field), end; it != end; ++it) {
        const int page = std::stoi((*it)[2]);
        if (page >= first && page <= last) fields.push_back((*it)[1].str() + "=" + (*it)[3].str());
    }
    std::sort(fields.begin(), fields.end());
    return fields;
}

// Page n drawn by our renderer.
bool OurRendering(const std::string &pdf, int page, int dpi, RgbImage *out, std::string *error) {
    TempDir dir;
    const std::string png = dir.file("page.png");
    if (RunTool(
            CommandLine({TAVRO_RENDER_PATH, "-r", std::to_string(dpi), "-p", std::to_string(page), "-o", png, pdf}) +
                " 2>&1",
            error) != 0)
        return false;
    tavro::PngImage image;
    if (!tavro::ReadPngRgb(png, &image, error)) return false;
    out->width = image.width;
    out->height = image.height;
    out->pixels = std::move(image.pixels);
    return true;
}

TEST(TavroEditCorpusReference, InsertsPagesOfRealFiles) {
    REQUIRE_TOOL("qpdf", "mutool");
    REQUIRE_CORPUS();
    const std::string corpus = CorpusFolder();
    struct Case {
        const char *file;
        int first, last;
    };
    const Case cases[] = {
        {"py-pdf-sample-files/004-pdflatex-4-pages_pdflatex-4-pages.pdf", 2, 4},
        {"py-pdf-sample-files/010-pdflatex-forms_pdflatex-forms.pdf", 1, 1},
        {"py-pdf-sample-files/012-libreoffice-form_libreoffice-form.pdf", 1, 1},
    };
    constexpr int kDpi = 36;
    for (const Case &c : cases) {
        const std::string source = corpus + "/" + c.file;
        TempDir dir;
        const std::string in = dir.writeFile("in.pdf", PdfBuilder::minimalDocument(2, ""));
        const std::string out = dir.file("out.pdf");
        const std::string range = std::to_string(c.first) + "-" + std::to_string(c.last);
        std::string log;
        ASSERT_EQ(RunEdit({in, out, "--insert-pages", source, range, "1"}, &log), 0) << c.file << ": " << log;
        EXPECT_EQ(RunTool(CommandLine({"qpdf", "--check", out}) + " 2>&1", &log), 0) << c.file << ": " << log;
        const int count = c.last - c.first + 1;
        ASSERT_EQ(RunTool(CommandLine({"qpdf", "--show-npages", out}), &log), 0);
        EXPECT_EQ(std::stoi(log), 2 + count) << c.file;
        // Page 2 on are the inserted ones, drawn as their sources are.
        for (int k = 0; k < count; ++k) {
            const int page = 2 + k, from = c.first + k;
            const std::string name = std::string("insert-") + std::to_string(&c - cases) + "-" + std::to_string(page);
            RgbImage copied, original;
            std::string error;
            ASSERT_TRUE(MutoolRenderRgb(out, page, kDpi, &copied, &error)) << error;
            ASSERT_TRUE(MutoolRenderRgb(source, from, kDpi, &original, &error)) << error;
            ComparisonResult r = CompareWithReference(copied, original, ImageTolerance{}, name + "-mutool");
            EXPECT_TRUE(r.ok) << c.file << " page " << from << ": " << r.message;
            ASSERT_TRUE(OurRendering(out, page, kDpi, &copied, &error)) << error;
            ASSERT_TRUE(OurRendering(source, from, kDpi, &original, &error)) << error;
            r = CompareWithReference(copied, original, ImageTolerance{}, name + "-ours");
            EXPECT_TRUE(r.ok) << c.file << " page " << from << ": " << r.message;
        }
        // The fields keep their values and widgets.
        EXPECT_EQ(FieldsOnPages(out, 2, 1 + count), FieldsOnPages(source, c.first, c.last)) << c.file;
        std::string form;
        RunTool(CommandLine({"mutool", "show", out, "Root/AcroForm"}) + " 2>&1", &form);
        if (!FieldsOnPages(source, c.first, c.last).empty()) {
            EXPECT_NE(form.find("/Fields"), std::string::npos) << c.file << ": " << form;
        }
    }
}

// mutool's outline listing without the link targets: one line per item,
// "-" open, "+" closed, "|" without kids, a tab per level.
std::string OutlineListing(const std::string &path) {
    std::string out, listing;
    RunTool(CommandLine({"mutool", "show", path, "outline"}) + " 2>&1", &out);
    for (size_t at = 0; at < out.size();) {
        const size_t end = std::min(out.find('\n', at), out.size());
        const std::string line = out.substr(at, end - at);
        const size_t hash = line.rfind("\t#");
        listing += line.substr(0, hash) + "\n";
        at = end + 1;
    }
    return listing;
}

TEST(TavroEditCorpusReference, EditsTheOutlinesOfRealFiles) {
    REQUIRE_TOOL("qpdf", "mutool");
    REQUIRE_CORPUS();
    const std::string corpus = CorpusFolder();
    struct Case {
        const char *file;
        std::vector<std::string> edits;
        const char *listing;
    };
    const Case cases[] = {
        {"py-pdf-sample-files/006-pdflatex-outline_pdflatex-outline.pdf",
         {"--outline-add", "New", "3", "--outline-add", "Kid", "1", "--under", "2", "--outline-move", "1", "10"},
         "-\t\"Bar\"\n|\t\t\"Kid\"\n|\t\"Baz\"\n|\t\"Foo\"\n|\t\"Bar\"\n|\t\"Baz\"\n|\t\"Foo\"\n|\t\"Bar\"\n|"
         "\t\"Baz\"\n"
         "|\t\"Foo\"\n|\t\"New\"\n"},
        // Fifth moves to the front of Tenth, which is then deleted with
        // its kids; Fourth stays open and Seventh closed.
        {"py-pdf-sample-files/014-outlines_mistitled_outlines_example.pdf",
         {"--outline-move", "1.3.1", "2.1", "--outline-delete", "2", "--outline-add", "\u00dcn\u00efcode", "2",
          "--under", "1.3"},
         nullptr},
    };
    for (const Case &c : cases) {
        const std::string source = corpus + "/" + c.file;
        TempDir dir;
        const std::string out = dir.file("out.pdf");
        std::string cmd = CommandLine({TAVRO_EDIT_PATH, source, out});
        for (const std::string &e : c.edits) cmd += " " + ShellQuote(e);
        std::string log;
        ASSERT_EQ(RunTool(cmd + " 2>&1", &log), 0) << c.file << ": " << log;
        EXPECT_EQ(RunTool(CommandLine({"qpdf", "--check", out}) + " 2>&1", &log), 0) << c.file << ": " << log;
        const std::string listing = OutlineListing(out);
        if (c.listing) {
            EXPECT_EQ(listing, c.listing) << c.file;
            continue;
        }
        // The 014 outline, from the listing of the source with the edits
        // applied by hand.
        std::string expected = OutlineListing(source);
        auto cut = [&](const std::string &from, const std::string &to) {
            const size_t a = expected.find(from), b = expected.find(to);
            ASSERT_NE(a, std::string::npos);
            ASSERT_NE(b, std::string::npos);
            expected.erase(a, b - a);
        };
        cut("|\t\t\t\"Fifth\"", "|\t\t\t\"Sixth\"");
        cut("-\t\"Tenth\"", "+\t\"Fifteenth\"");
        const std::string sixth = "|\t\t\t\"Sixth\"\n";
        expected.insert(expected.find(sixth) + sixth.size(), "|\t\t\t\"\u00dcn\u00efcode\"\n");
        EXPECT_EQ(listing, expected) << c.file;
    }
    std::string log;
    const std::string file = corpus + "/" + cases[1].file;
    EXPECT_EQ(RunEdit({file, "/dev/null", "--outline-delete", "1.9"}, &log), 1) << log;
    EXPECT_EQ(RunEdit({file, "/dev/null", "--outline-move", "1", "1.2"}, &log), 1) << "below itself: " << log;
}

TEST(TavroEditCorpusReference, AttachesFilesToARealFile) {
    REQUIRE_TOOL("qpdf");
    REQUIRE_CORPUS();
    const std::string corpus = CorpusFolder();
    const std::string source = corpus + "/py-pdf-sample-files/025-attachment_with-attachment.pdf";
    TempDir dir;
    const std::string a = dir.writeFile("a.txt", "the first file\n"),
                      b = dir.writeFile("b.txt", std::string(70000, 'b')), c = dir.writeFile("c.txt", ""),
                      image = dir.writeFile("image.png", "not the image\n");
    const std::string out = dir.file("out.pdf");
    std::string log;
    ASSERT_EQ(RunEdit({source, out, "--attach", a, "--attach", c, "--attach", b, "--attach", image}, &log), 0) << log;
    EXPECT_EQ(RunTool(CommandLine({"qpdf", "--check", out}) + " 2>&1", &log), 0) << log;
    ASSERT_EQ(RunTool(CommandLine({"qpdf", "--list-attachments", out}), &log), 0);
    EXPECT_TRUE(std::regex_match(log, std::regex("a\\.txt -> .*\nb\\.txt -> .*\nc\\.txt -> .*\nimage\\(1\\)\\.png -> "
                                                 ".*\nimage\\.png -> .*\n")))
        << log;
    struct Attached {
        const char *name;
        std::string path;
    };
    for (const Attached &f :
         {Attached{"a.txt", a}, Attached{"b.txt", b}, Attached{"c.txt", c}, Attached{"image(1).png", image}}) {
        std::string shown;
        EXPECT_EQ(RunTool(CommandLine({"qpdf", std::string("--show-attachment=") + f.name, out}), &shown), 0);
        EXPECT_EQ(shown, Bytes(f.path)) << f.name;
    }
    // Extracted and removed by index (a.txt, b.txt, ...).
    const std::string second = dir.file("second.pdf"), extracted = dir.file("extracted.bin");
    ASSERT_EQ(RunEdit({out, second, "--extract", "1", extracted, "--remove-attachment", "0"}, &log), 0) << log;
    EXPECT_EQ(Bytes(extracted), Bytes(b));
    ASSERT_EQ(RunEdit({second, "--attachments"}, &log), 0);
    EXPECT_EQ(log.substr(0, log.find('\n')), "0\tb.txt\tb.txt\t70000") << log;
    EXPECT_EQ(RunEdit({second, "--remove-attachment", "9"}, &log), 1) << log;
}

TEST(TavroEdit, PrivateDataDirectoryAndErrors) {
    TempDir dir;
    const std::string pdf = PdfBuilder::minimalDocument(1, "");
    const std::string in = dir.writeFile("in.pdf", WithDataDirectory(pdf, {"tags"}, {"ColoredBookmark:{0}"}));
    const std::string data = dir.writeFile("data.xml", "<fields><f name=\"a\">1</f></fields>");
    std::string out;
    ASSERT_EQ(RunEdit({in, dir.file("with-data.pdf"), "--put-data", data}, &out), 0) << out;
    ASSERT_EQ(RunEdit({dir.file("with-data.pdf"), "--get-data", dir.file("back.xml")}, &out), 0) << out;
    EXPECT_EQ(Bytes(dir.file("back.xml")), Bytes(data));
    ASSERT_EQ(RunEdit({in, "--data-dir"}, &out), 0) << out;
    EXPECT_NE(out.find("ColoredBookmark " + std::to_string(DataBlockOffset(Bytes(in), "tags")) + " 4"),
              std::string::npos)
        << out;
    // In place, then the record chains on the next save.
    const std::string before = Bytes(in);
    ASSERT_EQ(RunEdit({in, "--info", "Author=A", "--remove-thumbnails"}, &out), 0) << out;
    EXPECT_EQ(Bytes(in).compare(0, before.size(), before), 0);
    EXPECT_GT(Bytes(in).size(), before.size());

    EXPECT_EQ(RunEdit({dir.file("missing.pdf"), "--info", "Title=x"}, &out), 1);
    EXPECT_NE(out.find("error:"), std::string::npos) << out;
    EXPECT_EQ(RunEdit({in, dir.file("no/such/folder/out.pdf"), "--info", "Title=x"}, &out), 1);
    EXPECT_NE(out.find("cannot save"), std::string::npos) << out;
    EXPECT_EQ(RunEdit({in, "--get-data", dir.file("none.xml")}, &out), 1);
    EXPECT_EQ(RunEdit({in, "--bogus"}, &out), 2);
    // Errors go to standard error, never into what a script reads.
    std::string stdoutOnly;
    EXPECT_EQ(RunTool(CommandLine({TAVRO_EDIT_PATH, dir.file("missing.pdf"), "--info", "Title=x"}) + " 2>/dev/null",
                      &stdoutOnly),
              1);
    EXPECT_EQ(stdoutOnly, "");
    // A comb count without the one-line flag would be ignored: refused.
    const std::string unchanged = Bytes(in);
    EXPECT_EQ(RunEdit({in, dir.file("comb.pdf"), "--text", "1", "10,10,100,30", "1234", "--comb", "4"}, &out), 1);
    EXPECT_NE(out.find("--flags 32"), std::string::npos) << out;
    EXPECT_EQ(Bytes(in), unchanged);
    EXPECT_EQ(RunEdit({in, dir.file("comb.pdf"), "--text", "1", "10,10,100,30", "1234", "--comb", "4", "--flags", "32"},
                      &out),
              0)
        << out;
}

}  // namespace

namespace {

// The rows top..bottom of an image.
RgbImage Band(const RgbImage &image, int top, int bottom) {
    RgbImage band;
    band.width = image.width;
    band.height = bottom - top;
    band.pixels.assign(image.pixels.begin() + ptrdiff_t(top) * image.width * 3,
                       image.pixels.begin() + ptrdiff_t(bottom) * image.width * 3);
    return band;
}

// Outlined glyphs of the embedded font programs a file holds.
int OutlinedGlyphs(const TempDir &dir, const std::string &pdf) {
    std::string log;
    RunTool("cd " + ShellQuote(dir.path()) + " && rm -f font-*.ttf && mutool extract " + ShellQuote(pdf) + " 2>&1",
            &log);
    RunTool("cd " + ShellQuote(dir.path()) + " && for f in font-*.ttf; do ttx -q -t glyf -o - \"$f\"; done", &log);
    int n = 0;
    const std::regex glyph("<TTGlyph name=\"[^\"]+\"[^/>]*>");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), glyph); it != std::sregex_iterator(); ++it) ++n;
    return n;
}

}  // namespace

// A save the system refuses part-way (here a file-size limit, as a full
// disk would) says why, names the path and what became of the file there,
// for the edit tool's incremental and compacted saves and the write tool.
TEST(TavroEdit, AFailedSaveNamesTheSystemsReasonAndWhatWasKept) {
    TempDir dir;
    const std::string in = dir.writeFile("in.pdf", PdfBuilder::minimalDocument(1, std::string(40000, ' ')));
    const std::string kept = dir.writeFile("kept.pdf", "old bytes");
    struct Case {
        std::string tool;
        std::vector<std::string> args;
        const char *says;
    } cases[] = {
        {TAVRO_EDIT_PATH, {in, dir.file("new.pdf"), "--info", "Title=x"}, "; no file was written"},
        {TAVRO_EDIT_PATH, {in, kept, "--info", "Title=x"}, "; the file there is unchanged"},
        {TAVRO_EDIT_PATH, {in, dir.file("compact.pdf"), "--rewrite"}, "; no file was written"},
        // Kept unfiltered: the compressed page would fit under the limit.
        {TAVRO_WRITE_PATH, {in, dir.file("written.pdf"), "--keep-streams"}, "; no file was written"},
    };
    for (const Case &c : cases) {
        // Writes past 8 KiB fail with EFBIG instead of ending the process.
        std::string cmd = "trap '' XFSZ; ulimit -f 16; exec " + ShellQuote(c.tool);
        for (const std::string &a : c.args) cmd += " " + ShellQuote(a);
        std::string out;
        EXPECT_EQ(RunTool(CommandLine({"sh", "-c", cmd}) + " 2>&1", &out), 1) << cmd;
        EXPECT_NE(out.find(c.args[1]), std::string::npos) << out;
        EXPECT_NE(out.find("(" + std::string(std::strerror(EFBIG)) + ")"), std::string::npos) << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
    }
    EXPECT_EQ(Bytes(kept), "old bytes");
    for (const auto &entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find(".tavro-save-"), std::string::npos) << entry.path();
}

TEST(TavroEditCorpusReference, WritesKoreanTextAsAnEmbeddedSubset) {
    REQUIRE_TOOL("qpdf", "mutool", "ttx");
    REQUIRE_CORPUS();
    const std::string corpus = CorpusFolder();
    TempDir dir;
    const std::string in = corpus + "/py-pdf-sample-files/001-trivial_minimal-document.pdf";
    const std::string first = dir.file("first.pdf"), second = dir.file("second.pdf"), both = dir.file("both.pdf");
    const std::string text = "안녕하세요, 세계 Hello", more = "두 번째 줄 Hello";
    std::string log;
    ASSERT_EQ(RunEdit({in, first, "--text", "1", "50,600,500,650", text, "--font", "NanumGothic", "--mode", "2",
                       "--size", "20"},
                      &log),
              0)
        << log;
    RunTool(CommandLine({"mutool", "info", first}) + " 2>&1", &log);
    EXPECT_TRUE(std::regex_search(log, std::regex("Type0 '[A-Z]{6}\\+NanumGothic' Identity-H"))) << log;
    RunTool(CommandLine({"mutool", "draw", "-q", "-o", "/dev/null", first}) + " 2>&1 | grep -v 'ICC support'", &log);
    EXPECT_EQ(log, "");
    EXPECT_EQ(QpdfProblemCount(first), 0);
    RunTool(CommandLine({"mutool", "draw", "-q", "-F", "txt", first}) + " 2>/dev/null", &log);
    EXPECT_NE(log.find("\n" + text + "\n"), std::string::npos) << log;
    RunTool(CommandLine({TAVRO_RENDER_PATH, "--text", first}) + " 2>&1", &log);
    EXPECT_NE(log.find(text), std::string::npos) << log;
    // Outlines for the 11 characters other than the space, and .notdef.
    EXPECT_EQ(OutlinedGlyphs(dir, first), 12);

    RgbImage ours, theirs, after;
    std::string error;
    ASSERT_TRUE(OurRendering(first, 1, 72, &ours, &error)) << error;
    ASSERT_TRUE(MutoolRenderRgb(first, 1, 72, &theirs, &error)) << error;
    // Edges of anti-aliased text differ between the two renderers, the
    // page's own text as much as ours.
    const ImageTolerance textEdges{2.0, 64, 0.01};
    ComparisonResult r = CompareWithReference(ours, theirs, textEdges, "korean-text");
    EXPECT_TRUE(r.ok) << r.message;

    // A second text after reopening takes the font over: the first text
    // stays as it was drawn and extracted.
    ASSERT_EQ(RunEdit({first, second, "--text", "1", "50,500,500,550", more, "--font", "NanumGothic", "--mode", "2",
                       "--size", "20"},
                      &log),
              0)
        << log;
    RunTool(CommandLine({"mutool", "info", second}) + " 2>&1", &log);
    EXPECT_TRUE(std::regex_search(log, std::regex("Type0 '[A-Z]{6}\\+NanumGothic' Identity-H"))) << log;
    EXPECT_EQ(QpdfProblemCount(second), 0);
    RunTool(CommandLine({"mutool", "draw", "-q", "-F", "txt", second}) + " 2>/dev/null", &log);
    EXPECT_NE(log.find("\n" + text + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\n" + more + "\n"), std::string::npos) << log;
    ASSERT_TRUE(MutoolRenderRgb(second, 1, 72, &after, &error)) << error;
    const int top = theirs.height - 660, bottom = theirs.height - 590;
    const ImageDifference d = CompareImages(Band(theirs, top, bottom), Band(after, top, bottom), 1);
    EXPECT_EQ(d.max, 0);
    // The font grew by the new characters: 두 번 째 줄 and the Latin ones.
    EXPECT_EQ(OutlinedGlyphs(dir, second), 16);

    // Two texts in one session share the font.
    ASSERT_EQ(RunEdit({in,       both,          "--text", "1",  "50,600,500,650", text, "--font",         "NanumGothic",
                       "--mode", "2",           "--size", "20", "--text",         "1",  "50,500,500,550", more,
                       "--font", "NanumGothic", "--mode", "2",  "--size",         "20"},
                      &log),
              0)
        << log;
    RunTool(CommandLine({"mutool", "draw", "-q", "-F", "txt", both}) + " 2>/dev/null", &log);
    EXPECT_NE(log.find("\n" + text + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\n" + more + "\n"), std::string::npos) << log;
    RunTool(CommandLine({"mutool", "info", both}) + " 2>&1", &log);
    const std::regex nanum("NanumGothic' Identity-H");
    EXPECT_EQ(std::distance(std::sregex_iterator(log.begin(), log.end(), nanum), std::sregex_iterator()), 1) << log;
}

namespace {

// The file's objects as qpdf writes them uncompressed.
std::string QdfText(const TempDir &dir, const std::string &path) {
    const std::string qdf = dir.file("qdf.pdf");
    std::string log;
    if (RunTool(CommandLine({"qpdf", "--qdf", "--object-streams=disable", path, qdf}) + " 2>&1", &log) != 0) return "";
    return Bytes(qdf);
}

}  // namespace

TEST(TavroEditReference, FlattensAndBurnsInAnnotations) {
    REQUIRE_TOOL("qpdf");
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(3, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [4 0 R 5 0 R 6 0 R 7 0 R] >>");
    b.addObjectAt(4, 0, "<< /Type /Annot /Subtype /Square /Rect [100 100 150 150] /AP << /N 8 0 R >> >>");
    b.addObjectAt(5, 0, "<< /Type /Annot /Subtype /Text /Rect [150 10 170 30] /Contents (kept note) >>");
    b.addObjectAt(6, 0, "<< /Type /Annot /Subtype /Redact /Rect [0 0 50 50] /AP << /N 8 0 R >> >>");
    b.addObjectAt(7, 0, "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /Contents (secret note) >>");
    b.addStreamAt(8, 0, "/Type /XObject /Subtype /Form /BBox [0 0 10 10]", "0 g 0 0 10 10 re f");
    b.setTrailer("Root", "1 0 R");
    TempDir dir;
    const std::string in = dir.writeFile("in.pdf", b.build());
    const std::string flat = dir.file("flat.pdf"), burnt = dir.file("burnt.pdf");
    std::string log;
    ASSERT_EQ(RunEdit({in, flat, "--flatten", "Square;Circle"}, &log), 0) << log;
    EXPECT_EQ(QpdfProblems(flat), "");
    std::string text = QdfText(dir, flat);
    EXPECT_EQ(text.find("/Subtype /Square"), std::string::npos);
    EXPECT_NE(text.find("/Subtype /Redact"), std::string::npos) << "only the kinds named";
    ASSERT_EQ(RunEdit({in, burnt, "--remove-under-redactions", "--burn-in"}, &log), 0) << log;
    EXPECT_EQ(QpdfProblems(burnt), "");
    text = QdfText(dir, burnt);
    EXPECT_EQ(text.find("secret note"), std::string::npos);
    EXPECT_EQ(text.find("/Subtype /Redact"), std::string::npos);
    EXPECT_NE(text.find("kept note"), std::string::npos);
    const std::string saved = Bytes(burnt);
    EXPECT_EQ(saved.find("%%EOF", saved.find("%%EOF") + 1), std::string::npos) << "one revision only";
}

TEST(TavroEditReference, CarriesAnnotationsAsFdf) {
    REQUIRE_TOOL("qpdf");
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(3, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [4 0 R] >>");
    b.addObjectAt(4, 0, "<< /Type /Annot /Subtype /Square /Rect [10 10 50 50] /NM (sq) /Contents (carried) >>");
    b.setTrailer("Root", "1 0 R");
    PdfBuilder empty;
    empty.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
    empty.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    empty.addObjectAt(3, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
    empty.setTrailer("Root", "1 0 R");
    TempDir dir;
    const std::string in = dir.writeFile("in.pdf", b.build()), target = dir.writeFile("target.pdf", empty.build());
    const std::string fdf = dir.file("out.fdf"), out = dir.file("out.pdf");
    const std::string before = Bytes(in);
    std::string log;
    ASSERT_EQ(RunEdit({in, "--export-fdf", fdf}, &log), 0) << log;
    EXPECT_NE(log.find("1 annotations exported"), std::string::npos) << log;
    EXPECT_EQ(Bytes(in), before) << "exporting leaves the document alone";
    ASSERT_EQ(RunEdit({target, out, "--import-fdf", fdf}, &log), 0) << log;
    EXPECT_NE(log.find("1 annotations imported"), std::string::npos) << log;
    EXPECT_EQ(QpdfProblems(out), "");
    EXPECT_NE(QdfText(dir, out).find("(carried)"), std::string::npos);
    EXPECT_NE(RunEdit({target, out, "--import-fdf", dir.file("missing.fdf")}, &log), 0);
}

TEST(TavroEditReference, AppliesRedactionsForGood) {
    REQUIRE_TOOL("qpdf", "mutool");
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(3, 0,
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Annots [6 0 R 7 0 R] "
                  "/Resources << /Font << /F1 5 0 R >> >> >>");
    b.addStreamAt(4, 0, "",
                  "BT /F1 12 Tf 20 110 Td (Secret words) Tj ET BT /F1 12 Tf 20 20 Td (Public words) Tj ET "
                  "BT /F1 12 Tf 20 160 Td (Erased words) Tj ET");
    b.addObjectAt(5, 0, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    b.addObjectAt(6, 0, "<< /Type /Annot /Subtype /Redact /Rect [10 100 150 130] /OverlayText (gone) >>");
    b.addObjectAt(7, 0, "<< /Type /Annot /Subtype /Text /Rect [30 105 40 115] /Contents (note on it) >>");
    b.setTrailer("Root", "1 0 R");
    TempDir dir;
    const std::string in = dir.writeFile("in.pdf", b.build()), out = dir.file("out.pdf");
    std::string log;
    ASSERT_EQ(
        RunEdit({in, out, "--apply-redactions", "--redact", "1", "10,150,150,180", "--fill", "255,255,255"}, &log), 0)
        << log;
    EXPECT_EQ(QpdfProblems(out), "");
    std::string text;
    RunTool(CommandLine({"mutool", "draw", "-q", "-F", "txt", "-o", "-", out}) + " 2>/dev/null", &text);
    EXPECT_EQ(text.find("Secret"), std::string::npos) << text;
    EXPECT_EQ(text.find("Erased"), std::string::npos) << text;
    EXPECT_NE(text.find("Public words"), std::string::npos) << text;
    EXPECT_NE(text.find("gone"), std::string::npos) << "the mark's overlay text is burnt in: " << text;
    const std::string qdf = QdfText(dir, out);
    for (const char *gone : {"Secret", "Erased", "note on it", "/Subtype /Redact"})
        EXPECT_EQ(qdf.find(gone), std::string::npos) << gone;
    const std::string saved = Bytes(out);
    EXPECT_EQ(saved.find("%%EOF", saved.find("%%EOF") + 1), std::string::npos) << "one revision only";
    EXPECT_NE(RunEdit({in, out, "--redact", "1", "10,20,30"}, &log), 0) << "four numbers a box";
}

// A mark whose QuadPoints run round the box (the order other tools write)
// burns in as the whole box, never as a bow tie.
TEST(TavroEditReference, MarksWithQuadPointsRunningRoundBurnInWhole) {
    REQUIRE_TOOL("mutool");
    if (!HaveTool("mutool")) GTEST_SKIP() << "mutool is not installed";
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(3, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Annots [5 0 R] >>");
    b.addStreamAt(4, 0, "", "1 0 0 rg 0 0 200 200 re f");
    b.addObjectAt(5, 0,
                  "<< /Type /Annot /Subtype /Redact /Rect [10 10 110 110] /IC [0 0 1] "
                  "/QuadPoints [10 110 110 110 110 10 10 10] >>");
    b.setTrailer("Root", "1 0 R");
    TempDir dir;
    const std::string in = dir.writeFile("in.pdf", b.build()), out = dir.file("out.pdf");
    std::string log;
    ASSERT_EQ(RunEdit({in, out, "--apply-redactions"}, &log), 0) << log;
    RgbImage page;
    std::string error;
    ASSERT_TRUE(MutoolRenderRgb(out, 1, 72, &page, &error)) << error;
    auto blue = [&](int x, int y) {
        const uint8_t *p = &page.pixels[(size_t(200 - y) * page.width + size_t(x)) * 3];
        return p[2] > 200 && p[0] < 60;
    };
    for (const auto &[x, y] : {std::pair{60, 105}, {60, 15}, {15, 60}, {105, 60}, {60, 60}})
        EXPECT_TRUE(blue(x, y)) << x << "," << y;
    EXPECT_FALSE(blue(150, 150));
}

// A region goes the way a mark goes: the free text, the note with its
// pop-up, the link and the text field meeting it leave the file with their
// strings; those beside it stay.
TEST(TavroEditReference, RegionRedactionTakesTheAnnotationsAndFieldsInIt) {
    REQUIRE_TOOL("qpdf", "mutool");
    if (!HaveTool("qpdf") || !HaveTool("mutool")) GTEST_SKIP() << "qpdf or mutool is not installed";
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R 11 0 R] >> >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(3, 0,
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R "
                  "/Annots [6 0 R 7 0 R 8 0 R 9 0 R 10 0 R 11 0 R 12 0 R] /Resources << /Font << /F1 5 0 R >> >> >>");
    b.addStreamAt(4, 0, "", "BT /F1 12 Tf 20 110 Td (Secret words) Tj ET BT /F1 12 Tf 20 20 Td (Public words) Tj ET");
    b.addObjectAt(5, 0, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    b.addObjectAt(6, 0,
                  "<< /Type /Annot /Subtype /FreeText /Rect [20 140 120 160] /Contents (Boxed secret) "
                  "/DA (/Helv 10 Tf 0 g) >>");
    b.addObjectAt(7, 0,
                  "<< /Type /Annot /Subtype /Text /Rect [130 140 140 150] /Contents (Noted secret) /Popup 8 0 R >>");
    b.addObjectAt(8, 0, "<< /Type /Annot /Subtype /Popup /Rect [150 10 195 60] /Parent 7 0 R /Open true >>");
    b.addObjectAt(
        9, 0,
        "<< /Type /Annot /Subtype /Link /Rect [20 100 100 125] /A << /S /URI /URI (https://secret.example/) >> >>");
    b.addObjectAt(10, 0,
                  "<< /Type /Annot /Subtype /Widget /FT /Tx /T (inside) /V (Typed secret) /Rect [110 100 180 125] "
                  "/DA (/Helv 10 Tf 0 g) /P 3 0 R >>");
    b.addObjectAt(11, 0,
                  "<< /Type /Annot /Subtype /Widget /FT /Tx /T (outside) /V (Open value) /Rect [20 40 140 60] "
                  "/DA (/Helv 10 Tf 0 g) /P 3 0 R >>");
    b.addObjectAt(12, 0, "<< /Type /Annot /Subtype /Text /Rect [20 70 30 80] /Contents (Kept note) >>");
    b.setTrailer("Root", "1 0 R");
    TempDir dir;
    const std::string in = dir.writeFile("in.pdf", b.build()), out = dir.file("out.pdf");
    std::string log;
    ASSERT_EQ(RunEdit({in, out, "--redact", "1", "10,95,190,170", "--apply-redactions"}, &log), 0) << log;
    EXPECT_EQ(QpdfProblems(out), "");
    std::string text;
    RunTool(CommandLine({"mutool", "draw", "-q", "-F", "txt", "-o", "-", out}) + " 2>/dev/null", &text);
    const std::string qdf = QdfText(dir, out);
    for (const char *gone :
         {"Secret words", "Boxed secret", "Noted secret", "secret.example", "Typed secret", "(inside)", "/Popup"}) {
        EXPECT_EQ(qdf.find(gone), std::string::npos) << gone;
        EXPECT_EQ(text.find(gone), std::string::npos) << gone << ": " << text;
    }
    EXPECT_NE(text.find("Public words"), std::string::npos) << text;
    for (const char *kept : {"Open value", "Kept note", "Public words"})
        EXPECT_NE(qdf.find(kept), std::string::npos) << kept;
}

// A text field under a redaction mark leaves the form with its value;
// the field beside the mark stays.
TEST(TavroEditReference, AppliedRedactionsTakeTheFieldsUnderThem) {
    REQUIRE_TOOL("qpdf", "mutool");
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [6 0 R 7 0 R] >> >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(3, 0,
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R "
                  "/Annots [5 0 R 6 0 R 7 0 R] >>");
    b.addStreamAt(4, 0, "", "");
    b.addObjectAt(5, 0, "<< /Type /Annot /Subtype /Redact /Rect [10 100 150 130] >>");
    b.addObjectAt(6, 0,
                  "<< /Type /Annot /Subtype /Widget /FT /Tx /T (hidden) /V (Secret value) /Rect [20 105 140 125] "
                  "/P 3 0 R >>");
    b.addObjectAt(7, 0,
                  "<< /Type /Annot /Subtype /Widget /FT /Tx /T (shown) /V (Open value) /Rect [20 20 140 40] "
                  "/P 3 0 R >>");
    b.setTrailer("Root", "1 0 R");
    TempDir dir;
    const std::string in = dir.writeFile("in.pdf", b.build()), out = dir.file("out.pdf");
    std::string log;
    ASSERT_EQ(RunEdit({in, out, "--apply-redactions"}, &log), 0) << log;
    EXPECT_EQ(QpdfProblems(out), "");
    const std::string qdf = QdfText(dir, out);
    EXPECT_EQ(qdf.find("Secret value"), std::string::npos);
    EXPECT_EQ(qdf.find("(hidden)"), std::string::npos);
    EXPECT_NE(qdf.find("Open value"), std::string::npos);
    std::string fields;
    RunTool(CommandLine({"mutool", "show", out, "Root/AcroForm/Fields"}) + " 2>&1", &fields);
    EXPECT_EQ(std::count(fields.begin(), fields.end(), 'R'), 1) << fields;
    EXPECT_EQ(fields.find("null"), std::string::npos) << "the field left the form: " << fields;
}

// Rich free text, a pen field placed and removed again, and merged page
// contents, each saved as an update of a real file.
TEST(TavroEditCorpusReference, RichTextPenFieldsAndMergedContents) {
    REQUIRE_TOOL("qpdf", "mutool");
    REQUIRE_CORPUS();
    const std::string corpus = CorpusFolder();
    TempDir dir;
    const std::string in = corpus + "/py-pdf-sample-files/001-trivial_minimal-document.pdf";
    const std::string rich = dir.file("rich.pdf"), pen = dir.file("pen.pdf"), removed = dir.file("removed.pdf"),
                      merged = dir.file("merged.pdf");
    std::string log;
    ASSERT_EQ(RunEdit({in, rich, "--rich-text", "1", "50,600,400,700",
                       "<body style=\"font-size:14pt;font-family:Helvetica\"><p>Rich <b>bold</b> text</p></body>"},
                      &log),
              0)
        << log;
    EXPECT_EQ(QpdfProblemCount(rich), 0);
    RunTool(CommandLine({"mutool", "draw", "-q", "-F", "txt", rich}) + " 2>/dev/null", &log);
    EXPECT_NE(log.find("Rich bold text"), std::string::npos) << log;

    tavro::PngImage image;
    image.width = 8, image.height = 4;
    image.pixels.assign(size_t(image.width * image.height * 3), 0);
    const std::string png = dir.file("pen.png");
    ASSERT_TRUE(tavro::WritePng(png, image));
    ASSERT_EQ(RunEdit({rich, pen, "--pen-image", "1", png, "100,100", "--opacity", "0.5"}, &log), 0) << log;
    EXPECT_EQ(QpdfProblemCount(pen), 0);
    RgbImage before, withPen, after, mergedImage;
    std::string error;
    ASSERT_TRUE(MutoolRenderRgb(rich, 1, 72, &before, &error)) << error;
    ASSERT_TRUE(MutoolRenderRgb(pen, 1, 72, &withPen, &error)) << error;
    EXPECT_GT(CompareImages(before, withPen, 1).max, 0);
    ASSERT_EQ(RunEdit({pen, removed, "--remove-pen-fields", "1", "PenField1"}, &log), 0) << log;
    EXPECT_NE(RunEdit({removed, dir.file("again.pdf"), "--remove-pen-fields", "1"}, &log), 0);
    EXPECT_EQ(QpdfProblemCount(removed), 0);
    ASSERT_TRUE(MutoolRenderRgb(removed, 1, 72, &after, &error)) << error;
    EXPECT_EQ(CompareImages(before, after, 1).max, 0);
    ASSERT_EQ(RunEdit({removed, merged, "--merge-contents", "1"}, &log), 0) << log;
    EXPECT_EQ(QpdfProblemCount(merged), 0);
    ASSERT_TRUE(MutoolRenderRgb(merged, 1, 72, &mergedImage, &error)) << error;
    EXPECT_EQ(CompareImages(before, mergedImage, 1).max, 0);
}

// Pages and page areas of real files written out, an empty page added and
// an image placed, each checked by qpdf and drawn as the source.
TEST(TavroEditCorpusReference, ExportsPagesAndAreasAndAddsPages) {
    REQUIRE_TOOL("qpdf", "mutool");
    REQUIRE_CORPUS();
    const std::string corpus = CorpusFolder();
    TempDir dir;
    const std::string in = corpus + "/py-pdf-sample-files/004-pdflatex-4-pages_pdflatex-4-pages.pdf";
    const std::string pages = dir.file("pages.pdf"), area = dir.file("area.pdf"), blank = dir.file("blank.pdf");
    std::string log;
    ASSERT_EQ(RunEdit({in, "--export-pages", "3-4,1", pages}, &log), 0) << log;
    EXPECT_EQ(QpdfProblemCount(pages), 0);
    ASSERT_EQ(RunTool(CommandLine({"qpdf", "--show-npages", pages}), &log), 0);
    EXPECT_EQ(std::stoi(log), 3);
    constexpr int kDpi = 36;
    const int from[3] = {3, 4, 1};
    for (int k = 0; k < 3; ++k) {
        RgbImage exported, original;
        std::string error;
        ASSERT_TRUE(MutoolRenderRgb(pages, k + 1, kDpi, &exported, &error)) << error;
        ASSERT_TRUE(MutoolRenderRgb(in, from[k], kDpi, &original, &error)) << error;
        const ComparisonResult r =
            CompareWithReference(exported, original, ImageTolerance{}, "export-pages-" + std::to_string(k + 1));
        EXPECT_TRUE(r.ok) << "page " << from[k] << ": " << r.message;
    }

    ASSERT_EQ(RunEdit({in, "--export-area", "1", "100,500,400,720", area, "--margin", "2"}, &log), 0) << log;
    EXPECT_EQ(QpdfProblemCount(area), 0);
    std::string box;
    RunTool(CommandLine({"mutool", "info", area}) + " 2>&1", &box);
    EXPECT_NE(box.find("98 498 402 722"), std::string::npos) << box;

    ASSERT_EQ(RunEdit({in, blank, "--blank-page", "0", "--blank-page", "99"}, &log), 0) << log;
    EXPECT_EQ(QpdfProblemCount(blank), 0);
    ASSERT_EQ(RunTool(CommandLine({"qpdf", "--show-npages", blank}), &log), 0);
    EXPECT_EQ(std::stoi(log), 6);
    RunTool(CommandLine({"mutool", "draw", "-q", "-F", "txt", "-o", "-", blank, "1,6"}) + " 2>/dev/null", &log);
    EXPECT_EQ(log.find_first_not_of(" \n\f"), std::string::npos) << "the added pages are empty: " << log;

    // An image object placed into a rectangle of a page.
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(3, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>");
    b.addStreamAt(4, 0, "", "");
    b.addStreamAt(5, 0, "/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
                  std::string(2, '\0'));
    b.setTrailer("Root", "1 0 R");
    const std::string small = dir.writeFile("small.pdf", b.build()), placed = dir.file("placed.pdf");
    ASSERT_EQ(RunEdit({small, placed, "--place", "1", "5", "0,0,100,100"}, &log), 0) << log;
    EXPECT_EQ(QpdfProblemCount(placed), 0);
    RgbImage drawn;
    std::string error;
    ASSERT_TRUE(MutoolRenderRgb(placed, 1, 72, &drawn, &error)) << error;
    auto dark = [&](int x, int y) { return drawn.pixels[(size_t(200 - y) * drawn.width + size_t(x)) * 3] < 60; };
    EXPECT_TRUE(dark(50, 50)) << "inside the placed image (0 25 to 100 75)";
    EXPECT_FALSE(dark(50, 90)) << "above it";
    EXPECT_NE(RunEdit({small, placed, "--place", "1", "4", "0,0,100,100"}, &log), 0) << "a content stream";
    EXPECT_NE(RunEdit({in, "--export-area", "1", "0,0,10", area}, &log), 0) << "four numbers a box";
}

// The picture of the given size among those mutool extracts from a file
// (width 0 when there is none): object numbers change in a rewrite.
tavro::PngImage ExtractedPicture(const TempDir &dir, const std::string &pdf, int width, int height) {
    static int runs = 0;
    const std::string folder = dir.file("extracted-" + std::to_string(++runs));
    tavro::PngImage found;
    std::string log;
    if (mkdir(folder.c_str(), 0700) != 0 ||
        RunTool("cd " + ShellQuote(folder) + " && " + CommandLine({"mutool", "extract", pdf}) + " 2>&1", &log) != 0)
        return found;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        tavro::PngImage image;
        if (entry.path().extension() == ".png" && tavro::ReadPngRgb(entry.path(), &image) && image.width == width &&
            image.height == height)
            found = std::move(image);
    }
    return found;
}

// One page holding what a redaction must take out: text in two fonts, in a
// form, in a hidden layer and behind a replacement text, a structure Alt,
// a drawing, Flate, JPEG and CCITT images (the Flate one shared with page
// 2) and an inline mask whose rows end mid-byte, a thumbnail and a filled
// text field under a mark; resources inherited from the page tree. After
// the marks are applied nothing of it is left in the file, the area shows
// the mark's fill, and what lies outside the mark, page 2 included, draws
// as before.
TEST(TavroEditReference, AppliedRedactionsLeaveNothingBehind) {
    REQUIRE_TOOL("qpdf", "mutool", "tiffcp");
    // A JPEG of a colour ramp and a CCITT G4 checkerboard, each crossing
    // the mark's upper edge.
    constexpr int kJpegSide = 32, kFaxWidth = 48, kFaxHeight = 24;
    JpegSpec jpeg;
    jpeg.width = jpeg.height = kJpegSide;
    jpeg.quality = 95;
    std::vector<unsigned char> ramp;
    for (int y = 0; y < kJpegSide; ++y)
        for (int x = 0; x < kJpegSide; ++x) ramp.insert(ramp.end(), {uint8_t(x * 8), uint8_t(y * 8), 100});
    std::string faxRows;
    for (int y = 0; y < kFaxHeight; ++y)
        for (int byte = 0; byte < kFaxWidth / 8; ++byte) faxRows.push_back(char((y / 4) % 2 ? 0xF0 : 0x0F));
    const std::string g4 = EncodeFax(kFaxWidth, kFaxHeight, faxRows, "g4");
    ASSERT_FALSE(g4.empty());
    PdfBuilder b;
    b.addObjectAt(1, 0,
                  "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [13 0 R] >> /StructTreeRoot 14 0 R "
                  "/OCProperties << /OCGs [12 0 R] /D << /OFF [12 0 R] >> >> >>");
    b.addObjectAt(2, 0,
                  "<< /Type /Pages /Kids [3 0 R 16 0 R] /Count 2 /Resources << /Font << /F1 5 0 R /F2 6 0 R >> "
                  "/XObject << /Fm1 7 0 R /Im1 8 0 R /Im2 17 0 R /Im3 18 0 R >> /Properties << /L1 12 0 R >> >> "
                  ">>");
    b.addObjectAt(3, 0,
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Thumb 9 0 R "
                  "/Annots [10 0 R 13 0 R] /StructParents 0 >>");
    b.addStreamAt(4, 0, "",
                  "/P << /MCID 0 >> BDC BT /F1 12 Tf 20 110 Td (Secretone) Tj ET EMC "
                  "BT /F2 12 Tf 20 20 Td (Public words) Tj ET q /Fm1 Do Q "
                  "/Span << /ActualText (Actualsecret) >> BDC BT /F1 12 Tf 100 115 Td (xy) Tj ET EMC "
                  "/OC /L1 BDC BT /F1 12 Tf 120 105 Td (Hiddensecret) Tj ET EMC "
                  "1 0 0 rg 50 105 m 60 125 l 70 105 l f q 40 0 0 20 150 93 cm /Im1 Do Q "
                  "q 12 0 0 4 60 112 cm BI /IM true /W 12 /H 2 ID \xF0\x0F\xAA\x55 EI Q "
                  "q 32 0 0 32 100 120 cm /Im2 Do Q q 48 0 0 24 20 125 cm /Im3 Do Q");
    b.addObjectAt(5, 0, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    b.addObjectAt(6, 0, "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>");
    b.addStreamAt(7, 0, "/Type /XObject /Subtype /Form /BBox [0 0 200 200]",
                  "BT /F1 10 Tf 30 120 Td (Formsecret) Tj ET BT /F1 10 Tf 30 60 Td (Formpublic) Tj ET");
    std::string samples;
    for (int i = 0; i < 8 * 4; ++i) samples += char(0x20 + i);
    b.addStreamAt(8, 0, "/Type /XObject /Subtype /Image /Width 8 /Height 4 /ColorSpace /DeviceGray /BitsPerComponent 8",
                  samples, true);
    b.addStreamAt(9, 0, "/Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8", "Thmb");
    b.addObjectAt(10, 0, "<< /Type /Annot /Subtype /Redact /Rect [10 100 190 130] /IC [0 0 1] >>");
    b.addObjectAt(12, 0, "<< /Type /OCG /Name (Layer) >>");
    b.addObjectAt(13, 0,
                  "<< /Type /Annot /Subtype /Widget /FT /Tx /T (field) /V (Fieldsecret) /Rect [20 102 90 112] "
                  "/P 3 0 R >>");
    b.addObjectAt(14, 0, "<< /Type /StructTreeRoot /K [15 0 R] /ParentTree << /Nums [0 [15 0 R]] >> >>");
    b.addObjectAt(15, 0, "<< /Type /StructElem /S /P /P 14 0 R /Pg 3 0 R /K 0 /Alt (Altsecret) >>");
    b.addObjectAt(16, 0,
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 19 0 R "
                  "/Resources << /XObject << /Im1 8 0 R >> >> >>");
    b.addStreamAt(17, 0,
                  "/Type /XObject /Subtype /Image /Width 32 /Height 32 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
                  "/Filter /DCTDecode",
                  EncodeJpeg(jpeg, ramp));
    b.addStreamAt(18, 0,
                  "/Type /XObject /Subtype /Image /Width 48 /Height 24 /ColorSpace /DeviceGray /BitsPerComponent 1 "
                  "/Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 48 /Rows 24 /BlackIs1 true >>",
                  g4);
    b.addStreamAt(19, 0, "", "q 160 0 0 80 20 60 cm /Im1 Do Q");
    b.setTrailer("Root", "1 0 R");
    TempDir dir;
    const std::string in = dir.writeFile("in.pdf", b.build()), out = dir.file("out.pdf");
    std::string log;
    RgbImage before, after, secondBefore, secondAfter;
    ASSERT_TRUE(MutoolRenderRgb(in, 1, 72, &before, &log)) << log;
    ASSERT_TRUE(MutoolRenderRgb(in, 2, 72, &secondBefore, &log)) << log;
    ASSERT_EQ(RunEdit({in, out, "--apply-redactions"}, &log), 0) << log;
    EXPECT_EQ(QpdfProblems(out), "");
    ASSERT_TRUE(MutoolRenderRgb(out, 1, 72, &after, &log)) << log;
    ASSERT_TRUE(MutoolRenderRgb(out, 2, 72, &secondAfter, &log)) << log;
    EXPECT_EQ(secondAfter.pixels, secondBefore.pixels) << "the page sharing the image";
    // At 72 dpi a pixel is a point: the mark covers x 10..190 and rows
    // 70..100 from the top. Inside it every pixel is the fill; outside, two
    // pixels clear of its edge (where the mark's own outline was drawn),
    // every pixel is as it was, the JPEG's within its re-encoding.
    ASSERT_EQ(after.width, before.width);
    ASSERT_EQ(after.height, before.height);
    constexpr int kEdge = 2, kJpegTolerance = 16;
    for (int y = 0; y < after.height; ++y)
        for (int x = 0; x < after.width; ++x) {
            const uint8_t *now = after.at(x, y), *was = before.at(x, y);
            if (x >= 10 + kEdge && x < 190 - kEdge && y >= 70 + kEdge && y < 100 - kEdge) {
                ASSERT_TRUE(now[0] == 0 && now[1] == 0 && now[2] == 255) << x << "," << y;
            } else if (x < 10 - kEdge || x >= 190 + kEdge || y < 70 - kEdge || y >= 100 + kEdge) {
                const bool inJpeg = x >= 100 && x < 132 && y >= 48 && y < 80;
                for (int c = 0; c < 3; ++c)
                    ASSERT_NEAR(now[c], was[c], inJpeg ? kJpegTolerance : 0) << x << "," << y << " channel " << c;
            }
        }
    const std::string qdf = QdfText(dir, out);
    for (const char *gone : {"Secretone", "Formsecret", "Actualsecret", "Hiddensecret", "Fieldsecret", "Altsecret",
                             "/Thumb", "Thmb", "/Subtype /Redact"})
        EXPECT_EQ(qdf.find(gone), std::string::npos) << gone;
    for (const char *kept : {"Public words", "Formpublic", "/MCID 0"})
        EXPECT_NE(qdf.find(kept), std::string::npos) << kept;
    const std::string saved = Bytes(out);
    EXPECT_EQ(saved.find("%%EOF", saved.find("%%EOF") + 1), std::string::npos) << "one revision only";
    // The images the mark crosses were rewritten: neither old stream's
    // coded data is left (the JPEG's tail: its tables are the encoder's
    // standard ones), and the checkerboard's rows under the mark (its
    // bottom five of 24: the page's 125..130) are the covered value while
    // the others are as they were.
    const std::string jpegBytes = EncodeJpeg(jpeg, ramp);
    EXPECT_EQ(saved.find(jpegBytes.substr(jpegBytes.size() - 66, 64)), std::string::npos);
    EXPECT_EQ(saved.find(g4), std::string::npos);
    const tavro::PngImage faxBefore = ExtractedPicture(dir, in, kFaxWidth, kFaxHeight);
    const tavro::PngImage fax = ExtractedPicture(dir, out, kFaxWidth, kFaxHeight);
    ASSERT_EQ(faxBefore.width, kFaxWidth) << "the checkerboard was not extracted";
    ASSERT_EQ(fax.width, kFaxWidth) << "the redacted checkerboard was not extracted";
    constexpr int kCoveredRows = 5;
    const size_t stride = size_t(kFaxWidth) * 3;
    const uint8_t covered = fax.pixels[(kFaxHeight - 1) * stride];
    for (int y = 0; y < kFaxHeight; ++y)
        for (int x = 0; x < kFaxWidth; ++x) {
            const size_t at = y * stride + size_t(x) * 3;
            EXPECT_EQ(fax.pixels[at], y >= kFaxHeight - kCoveredRows ? covered : faxBefore.pixels[at]) << x << "," << y;
        }
    // Both readers of the text find the words outside the mark only.
    for (const std::string &reader : {CommandLine({"mutool", "draw", "-q", "-F", "txt", "-o", "-", out}),
                                      CommandLine({TAVRO_RENDER_PATH, "--text", out})}) {
        RunTool(reader + " 2>/dev/null", &log);
        EXPECT_EQ(log.find("ecret"), std::string::npos) << reader << ": " << log;
        EXPECT_NE(log.find("Public words"), std::string::npos) << reader << ": " << log;
        EXPECT_NE(log.find("Formpublic"), std::string::npos) << reader << ": " << log;
    }
}
