// tavro-annot's model options end to end: the models of a page made by
// mutool (every kind of the loader's table) and of the annotated corpus
// files are printed, created on blank pages, printed again and compared;
// the printed documents are well-formed for xmllint; a page of models is
// drawn over white.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "PngFile.h"
#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"

using tavro::test::CommandLine;
using tavro::test::RunTool;

namespace {

// Geometry comes back through the annotation's rectangle and appearance:
// within a point.
constexpr double kGeometryTolerance = 1.0;

// Makes one page with an annotation of each kind through mutool's script
// interface: colour (200, 100, 1), opacity 0.57, contents and author.
const char *const kMutoolScript = R"JS(
var doc = new PDFDocument();
doc.insertPage(-1, doc.addPage([0, 0, 600, 800], 0, null, ""));
var p = doc.loadPage(0);
var kinds = ["Text", "FreeText", "Line", "Square", "Circle", "Polygon", "PolyLine", "Highlight", "Underline",
             "Squiggly", "StrikeOut", "Redact", "Stamp", "Caret", "Ink", "FileAttachment", "Sound"];
for (var i = 0; i < kinds.length; ++i) {
  var a = p.createAnnotation(kinds[i]);
  var y = 760 - i * 44;
  try { a.setRect([50, y - 30, 250, y]); } catch (e) {}
  try { a.setColor([0.784, 0.392, 0.004]); } catch (e) {}
  try { a.setOpacity(0.57); } catch (e) {}
  a.setContents("contents " + kinds[i]);
  a.setAuthor("Mu");
  if (kinds[i] == "Line") a.setLine([60, y - 25], [240, y - 5]);
  if (kinds[i] == "Ink") a.setInkList([[[60, y - 25], [150, y - 5], [240, y - 25]]]);
  if (kinds[i] == "Polygon" || kinds[i] == "PolyLine") a.setVertices([[60, y - 25], [150, y - 5], [240, y - 25]]);
  if (["Highlight", "Underline", "Squiggly", "StrikeOut", "Redact"].indexOf(kinds[i]) >= 0)
    a.setQuadPoints([[50, y, 250, y, 50, y - 30, 250, y - 30]]);
  a.update();
}
doc.save(scriptArgs[0]);
)JS";

struct PrintedModel {
    std::map<std::string, std::string> attributes;  // of the Annotation element
    std::string author, subject, contents;
    std::vector<double> bbox;
    std::vector<double> boxes;     // of markups: x1, y1, hx, hy, vx, vy each
    std::vector<double> geometry;  // of shapes: their box or points
};

double NumberAttribute(xmlNodePtr e, const char *key) {
    xmlChar *v = xmlGetProp(e, BAD_CAST key);
    const double d = v ? std::strtod(reinterpret_cast<const char *>(v), nullptr) : 0;
    xmlFree(v);
    return d;
}

// The shape's own numbers below e: a Rectangle's or Ellipse's box, every
// Point of a line, polyline or ink.
void ReadGeometry(xmlNodePtr e, std::vector<double> *out) {
    for (xmlNodePtr c = e->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        if (xmlStrcmp(c->name, BAD_CAST "Rectangle") == 0 || xmlStrcmp(c->name, BAD_CAST "Ellipse") == 0) {
            for (const char *key : {"x1", "y1", "x2", "y2"}) out->push_back(NumberAttribute(c, key));
        } else if (xmlStrcmp(c->name, BAD_CAST "Point") == 0) {
            for (const char *key : {"x", "y"}) out->push_back(NumberAttribute(c, key));
        } else {
            ReadGeometry(c, out);
        }
    }
}

std::string Child(xmlNodePtr e, const char *name) {
    for (xmlNodePtr c = e->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && xmlStrcmp(c->name, BAD_CAST name) == 0) {
            xmlChar *t = xmlNodeGetContent(c);
            std::string s = t ? reinterpret_cast<const char *>(t) : "";
            xmlFree(t);
            return s;
        }
    return {};
}

std::vector<PrintedModel> Parse(const std::string &xml) {
    std::vector<PrintedModel> out;
    xmlDocPtr d = xmlReadMemory(xml.data(), int(xml.size()), nullptr, nullptr, XML_PARSE_NONET);
    if (!d) return out;
    for (xmlNodePtr e = xmlDocGetRootElement(d)->children; e; e = e->next) {
        if (e->type != XML_ELEMENT_NODE) continue;
        PrintedModel m;
        for (xmlAttrPtr a = e->properties; a; a = a->next) {
            xmlChar *v = xmlNodeListGetString(d, a->children, 1);
            m.attributes[reinterpret_cast<const char *>(a->name)] = v ? reinterpret_cast<const char *>(v) : "";
            xmlFree(v);
        }
        m.author = Child(e, "Author");
        m.subject = Child(e, "Subject");
        m.contents = Child(e, "Contents");
        for (xmlNodePtr c = e->children; c; c = c->next)
            for (xmlNodePtr list = c->children; list; list = list->next)
                for (xmlNodePtr box = list->children; box; box = box->next)
                    if (box->type == XML_ELEMENT_NODE && xmlStrcmp(box->name, BAD_CAST "Rect2") == 0)
                        for (const char *key : {"x1", "y1", "hx", "hy", "vx", "vy"})
                            m.boxes.push_back(NumberAttribute(box, key));
        if (m.boxes.empty()) ReadGeometry(e, &m.geometry);
        for (const char *p = m.attributes["bbox"].c_str(); *p;) {
            char *end = nullptr;
            m.bbox.push_back(std::strtod(p, &end));
            p = *end == ',' ? end + 1 : end;
            if (end == p && *p) break;
        }
        out.push_back(m);
    }
    xmlFreeDoc(d);
    return out;
}

class AnnotModelsToolTest : public ::testing::Test {
protected:
    std::string Models(const std::string &pdf) {
        std::string out;
        EXPECT_EQ(RunTool(CommandLine({TAVRO_ANNOT_PATH, "--models", pdf}), &out), 0) << pdf;
        return out;
    }
    // Printed models, created on blank pages and printed again.
    void RoundTrip(const std::string &first, int pages) {
        const std::string xml = dir.writeFile("models.xml", first);
        std::string out;
        EXPECT_EQ(RunTool(CommandLine({"xmllint", "--noout", xml}) + " 2>&1", &out), 0) << out;
        tavro::test::PdfBuilder b;
        b.addObject("<< /Type /Catalog /Pages 2 0 R >>");
        std::string kids;
        for (int i = 0; i < pages; ++i) kids += std::to_string(3 + i) + " 0 R ";
        b.addObject("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
        for (int i = 0; i < pages; ++i) b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 850] >>");
        b.setTrailer("Root", "1 0 R");
        const std::string blank = dir.writeFile("blank.pdf", b.build()), made = dir.file("made.pdf");
        ASSERT_EQ(RunTool(CommandLine({TAVRO_ANNOT_PATH, blank, "-o", made, "--create-models", xml}) + " 2>&1", &out),
                  0)
            << out;
        EXPECT_EQ(tavro::test::QpdfProblems(made), "");
        const std::vector<PrintedModel> before = Parse(first), after = Parse(Models(made));
        ASSERT_EQ(before.size(), after.size());
        ASSERT_FALSE(before.empty());
        for (size_t i = 0; i < before.size(); ++i) {
            SCOPED_TRACE(before[i].attributes.at("type"));
            for (const char *key : {"type", "page", "color", "opacity", "ctime", "mtime", "name"})
                EXPECT_EQ(before[i].attributes.at(key), after[i].attributes.at(key)) << key;
            EXPECT_EQ(before[i].author, after[i].author);
            EXPECT_EQ(before[i].subject, after[i].subject);
            EXPECT_EQ(before[i].contents, after[i].contents);
            // The rectangle round a markup or a shape is its producer's choice
            // of margin: their parallelograms, boxes and points compare.
            const auto geometry = [](const PrintedModel &m) -> const std::vector<double> & {
                return !m.boxes.empty() ? m.boxes : !m.geometry.empty() ? m.geometry : m.bbox;
            };
            const std::vector<double> &expected = geometry(before[i]);
            const std::vector<double> &actual = geometry(after[i]);
            ASSERT_EQ(expected.size(), actual.size());
            ASSERT_GE(expected.size(), 4u);
            for (size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(expected[k], actual[k], kGeometryTolerance) << k;
        }
    }

    tavro::test::TempDir dir;
};

using AnnotModelsToolReferenceTest = AnnotModelsToolTest;

TEST_F(AnnotModelsToolReferenceTest, MutoolPageOfEveryKind) {
    REQUIRE_TOOL("mutool", "qpdf", "xmllint");
    const std::string script = dir.writeFile("make.js", kMutoolScript), pdf = dir.file("mutool.pdf");
    std::string out;
    ASSERT_EQ(RunTool(CommandLine({"mutool", "run", script, pdf}) + " 2>/dev/null", &out), 0);
    const std::vector<PrintedModel> models = Parse(Models(pdf));
    std::vector<std::string> types;
    for (const PrintedModel &m : models) types.push_back(m.attributes.at("type"));
    // Text, FreeText, Line, Square, Circle, Polygon (plain), PolyLine,
    // Highlight, Underline, Squiggly (plain), StrikeOut, Redact, Stamp, Caret
    // (plain), Ink, FileAttachment, Sound; pop-ups get none.
    EXPECT_EQ(types, (std::vector<std::string>{"2", "10", "3", "6", "7", "0", "4", "1", "5", "0", "9", "13", "11", "0",
                                               "8", "12", "17"}));
    for (const PrintedModel &m : models) {
        const std::string type = m.attributes.at("type");
        EXPECT_EQ(m.author, "Mu") << type;
        EXPECT_EQ(m.contents.rfind("contents ", 0), 0u) << type;
        // mutool keeps colour and opacity in C and CA for these.
        if (type == "1" || type == "3" || type == "6" || type == "8") {
            EXPECT_EQ(m.attributes.at("color"), "200,100,1") << type;
            EXPECT_EQ(m.attributes.at("opacity"), "57") << type;
        }
    }
    // The kinds the writer creates come back the same (plain models have
    // no kind to create).
    const std::string printed = Models(pdf);
    xmlDocPtr d = xmlReadMemory(printed.data(), int(printed.size()), nullptr, nullptr, XML_PARSE_NONET);
    ASSERT_TRUE(d);
    for (xmlNodePtr e = xmlDocGetRootElement(d)->children, next = nullptr; e; e = next) {
        next = e->next;
        xmlChar *type = e->type == XML_ELEMENT_NODE ? xmlGetProp(e, BAD_CAST "type") : nullptr;
        if (type && xmlStrcmp(type, BAD_CAST "0") == 0) {
            xmlUnlinkNode(e);
            xmlFreeNode(e);
        }
        xmlFree(type);
    }
    xmlChar *mem = nullptr;
    int size = 0;
    xmlDocDumpMemory(d, &mem, &size);
    const std::string creatable(reinterpret_cast<char *>(mem), size_t(size));
    xmlFree(mem);
    xmlFreeDoc(d);
    RoundTrip(creatable, 1);
}

using AnnotModelsToolCorpusTest = AnnotModelsToolTest;

using AnnotModelsToolCorpusReferenceTest = AnnotModelsToolTest;

TEST_F(AnnotModelsToolCorpusReferenceTest, AnnotatedCorpusFilesRoundTrip) {
    REQUIRE_TOOL("qpdf", "xmllint");
    REQUIRE_CORPUS();
    const std::vector<std::string> files = tavro::test::CorpusPdfFiles();
    int tried = 0;
    for (const std::string &path : files) {
        const std::string base = path.substr(path.find_last_of('/') + 1);
        if (base != "024-annotations_annotated_pdf.pdf" && base != "PDF-2.0-UTF-8-string-and-annotation.pdf") continue;
        SCOPED_TRACE(base);
        RoundTrip(Models(path), 1);
        ++tried;
    }
    EXPECT_EQ(tried, 2);
}

TEST_F(AnnotModelsToolCorpusTest, DrawsAPageOfModels) {
    REQUIRE_CORPUS();
    const std::string pdf =
        tavro::test::CorpusFolder().empty()
            ? std::string()
            : tavro::test::CorpusFolder() + "/py-pdf-sample-files/024-annotations_annotated_pdf.pdf";
    const std::string png = dir.file("models.png");
    std::string out;
    ASSERT_EQ(RunTool(CommandLine({TAVRO_ANNOT_PATH, pdf, "--draw", "1", "-r", "72", "-o", png}) + " 2>&1", &out), 0)
        << out;
    tavro::PngImage image;
    ASSERT_TRUE(tavro::ReadPngRgb(png, &image));
    EXPECT_EQ(image.width, 595);
    // The highlight (yellow) shows; of dark pixels only the note's tiny
    // icon, not the page's text (thousands).
    int yellow = 0, dark = 0;
    for (size_t i = 0; i + 2 < image.pixels.size(); i += 3) {
        const uint8_t r = image.pixels[i], g = image.pixels[i + 1], b = image.pixels[i + 2];
        if (r > 200 && g > 200 && b < 100) ++yellow;
        if (r < 60 && g < 60 && b < 60) ++dark;
    }
    EXPECT_GT(yellow, 1000);
    EXPECT_LT(dark, 50);
    EXPECT_NE(RunTool(CommandLine({TAVRO_ANNOT_PATH, pdf, "--draw", "7", "-r", "72", "-o", png}) + " 2>&1", &out), 0);
}

}  // namespace
