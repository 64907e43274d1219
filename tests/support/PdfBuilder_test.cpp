#include "support/PdfBuilder.h"

#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <regex>

using namespace tavro::test;

namespace {

// An independent reader of the cross-reference data the builder wrote, so
// the tests don't take the builder's word for its offsets.
struct XEntry {
    int type;
    uint64_t f2, f3;
};
struct Section {
    bool stream = false;
    std::string dict;
    std::map<int, XEntry> entries;
};

long IntAfter(const std::string &text, const std::string &key, long dflt = -1) {
    std::smatch m;
    if (std::regex_search(text, m, std::regex("/" + key + R"(\s+(\d+))"))) return std::stol(m[1]);
    return dflt;
}

std::vector<long> ArrayAfter(const std::string &text, const std::string &key) {
    std::smatch m;
    std::vector<long> v;
    if (std::regex_search(text, m, std::regex("/" + key + R"(\s*\[([\d\s]*)\])"))) {
        std::string inner = m[1];
        static const std::regex number(R"(\d+)");
        for (std::sregex_iterator it(inner.begin(), inner.end(), number), end; it != end; ++it)
            v.push_back(std::stol(it->str()));
    }
    return v;
}

bool ReadXrefStream(const std::string &pdf, long at, Section *sec, std::string *err) {
    size_t s = pdf.find("stream\n", static_cast<size_t>(at));
    if (s == std::string::npos) {
        *err = "no stream at " + std::to_string(at);
        return false;
    }
    sec->stream = true;
    sec->dict = pdf.substr(static_cast<size_t>(at), s - static_cast<size_t>(at));
    long len = IntAfter(sec->dict, "Length");
    std::string data = pdf.substr(s + 7, static_cast<size_t>(len));
    if (sec->dict.find("/FlateDecode") != std::string::npos) {
        std::string raw;
        if (!Inflate(data, &raw)) {
            *err = "bad flate data";
            return false;
        }
        data = raw;
    }
    std::vector<long> w = ArrayAfter(sec->dict, "W");
    std::vector<long> index = ArrayAfter(sec->dict, "Index");
    if (index.empty()) index = {0, IntAfter(sec->dict, "Size")};
    size_t cols = static_cast<size_t>(w[0] + w[1] + w[2]);
    if (IntAfter(sec->dict, "Predictor", 1) >= 10) {
        std::string plain;
        std::string prev(cols, '\0');
        for (size_t r = 0; r + cols + 1 <= data.size(); r += cols + 1) {
            if (data[r] != 2) {
                *err = "unexpected predictor row type";
                return false;
            }
            for (size_t c = 0; c < cols; ++c) prev[c] = static_cast<char>(prev[c] + data[r + 1 + c]);
            plain += prev;
        }
        data = plain;
    }
    size_t pos = 0;
    for (size_t i = 0; i + 1 < index.size(); i += 2) {
        for (long k = 0; k < index[i + 1]; ++k) {
            uint64_t f[3] = {1, 0, 0};
            for (int j = 0; j < 3; ++j) {
                if (w[j] == 0) continue;
                f[j] = 0;
                for (long b = 0; b < w[j]; ++b) f[j] = (f[j] << 8) | static_cast<unsigned char>(data.at(pos++));
            }
            sec->entries[static_cast<int>(index[i] + k)] = {static_cast<int>(f[0]), f[1], f[2]};
        }
    }
    if (pos != data.size()) {
        *err = "xref stream size mismatch";
        return false;
    }
    return true;
}

// Sections from the newest back along /Prev.
bool ReadXref(const std::string &pdf, std::vector<Section> *out, std::string *err) {
    size_t sx = pdf.rfind("startxref");
    if (sx == std::string::npos) {
        *err = "no startxref";
        return false;
    }
    long at = std::stol(pdf.substr(sx + 9));
    for (int guard = 0; at >= 0 && guard < 32; ++guard) {
        Section sec;
        if (pdf.compare(static_cast<size_t>(at), 5, "xref\n") == 0) {
            size_t pos = static_cast<size_t>(at) + 5;
            while (pdf.compare(pos, 7, "trailer") != 0) {
                size_t nl = pdf.find('\n', pos);
                long first = 0, count = 0;
                if (std::sscanf(pdf.substr(pos, nl - pos).c_str(), "%ld %ld", &first, &count) != 2) {
                    *err = "bad subsection header";
                    return false;
                }
                pos = nl + 1;
                for (long k = 0; k < count; ++k, pos += 20) {
                    std::string line = pdf.substr(pos, 20);
                    if (line.size() != 20 || line.substr(18) != " \n") {
                        *err = "entry not 20 bytes";
                        return false;
                    }
                    sec.entries[static_cast<int>(first + k)] = {
                        line[17] == 'n' ? 1 : 0, std::stoull(line.substr(0, 10)), std::stoull(line.substr(11, 5))};
                }
            }
            sec.dict = pdf.substr(pos, pdf.find("startxref", pos) - pos);
            long stm = IntAfter(sec.dict, "XRefStm");
            if (stm >= 0) {
                Section hidden;
                if (!ReadXrefStream(pdf, stm, &hidden, err)) return false;
                for (const auto &kv : hidden.entries) sec.entries[kv.first] = kv.second;
            }
        } else if (!ReadXrefStream(pdf, at, &sec, err)) {
            return false;
        }
        at = IntAfter(sec.dict, "Prev");
        out->push_back(std::move(sec));
    }
    return true;
}

// Every in-use entry of every section names the start of "N G obj", and
// every compressed entry names an object stream that is in use.
void ExpectOffsetsPointAtObjects(const std::string &pdf) {
    std::vector<Section> sections;
    std::string err;
    ASSERT_TRUE(ReadXref(pdf, &sections, &err)) << err;
    ASSERT_FALSE(sections.empty());
    for (size_t i = 0; i < sections.size(); ++i) {
        for (const auto &[num, e] : sections[i].entries) {
            if (e.type == 1) {
                std::string head = std::to_string(num) + " " + std::to_string(e.f3) + " obj";
                EXPECT_EQ(pdf.compare(e.f2, head.size(), head), 0)
                    << "section " << i << " object " << num << " offset " << e.f2;
            } else if (e.type == 2) {
                auto stm = sections[i].entries.find(static_cast<int>(e.f2));
                bool found = stm != sections[i].entries.end() && stm->second.type == 1;
                for (size_t j = i + 1; !found && j < sections.size(); ++j) {
                    auto old = sections[j].entries.find(static_cast<int>(e.f2));
                    found = old != sections[j].entries.end() && old->second.type == 1;
                }
                EXPECT_TRUE(found) << "object " << num << " in stream " << e.f2;
            }
        }
    }
}

const char *kContent = "BT /F1 24 Tf 72 700 Td (Hello) Tj ET";

struct Variant {
    const char *name;
    std::function<void(PdfBuilder &)> make;
    int object;            // an object whose final body is checked
    const char *expected;  // text that body must contain
};

const Variant kVariants[] = {
    {"classic",
     [](PdfBuilder &b) {
         b.addPageTree(2, kContent);
         b.setTrailer("Info", std::to_string(b.addObject("<< /Title (T) >>")) + " 0 R");
         b.setTrailer("ID", "[<0123456789ABCDEF0123456789ABCDEF> <0123456789ABCDEF0123456789ABCDEF>]");
     },
     7, "/Title (T)"},
    {"xref-stream",
     [](PdfBuilder &b) {
         b.setXRefForm(PdfBuilder::XRefForm::Stream);
         b.addPageTree(1, kContent);
     },
     2, "/Count 1"},
    {"xref-stream-predictor-odd-widths",
     [](PdfBuilder &b) {
         b.setXRefForm(PdfBuilder::XRefForm::Stream);
         b.usePredictor(true);
         b.setXRefWidths(1, 3, 1);
         b.addPageTree(3, kContent);
     },
     2, "/Count 3"},
    {"xref-stream-uncompressed",
     [](PdfBuilder &b) {
         b.setXRefForm(PdfBuilder::XRefForm::Stream);
         b.compressStructures(false);
         b.addCompressedObject("<< /Unused true >>");
         b.addPageTree(1, kContent);
     },
     1, "/Unused true"},
    {"object-streams",
     [](PdfBuilder &b) {
         b.setXRefForm(PdfBuilder::XRefForm::Stream);
         b.setObjectsPerStream(2);
         int contents = b.addStream("", kContent, true);
         int font = b.addCompressedObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
         b.addCompressedObjectAt(10, "<< /Type /Catalog /Pages 11 0 R >>");
         b.addCompressedObjectAt(11, "<< /Type /Pages /Kids [12 0 R] /Count 1 >>");
         b.addCompressedObjectAt(12, "<< /Type /Page /Parent 11 0 R /MediaBox [0 0 612 792] "
                                     "/Resources << /Font << /F1 " +
                                         std::to_string(font) + " 0 R >> >> /Contents " + std::to_string(contents) +
                                         " 0 R >>");
         b.setTrailer("Root", "10 0 R");
     },
     12, "/Type /Page"},
    {"hybrid",
     [](PdfBuilder &b) {
         b.setXRefForm(PdfBuilder::XRefForm::Hybrid);
         b.addPageTree(1, kContent);
         b.setTrailer("Info", std::to_string(b.addCompressedObject("<< /Title (Hidden) >>")) + " 0 R");
     },
     6, "/Title (Hidden)"},
    {"incremental-classic",
     [](PdfBuilder &b) {
         b.addPageTree(1, kContent);
         b.beginUpdate();
         b.addStreamAt(4, 0, "", "BT /F1 12 Tf 72 72 Td (Updated) Tj ET");
         b.setTrailer("Info", std::to_string(b.addObject("<< /Producer (update) >>")) + " 0 R");
     },
     4, "(Updated)"},
    {"incremental-mixed",
     [](PdfBuilder &b) {
         b.addPageTree(2, kContent);
         int extra = b.addObject("<< /Extra 1 >>");
         b.beginUpdate();
         b.setXRefForm(PdfBuilder::XRefForm::Stream);
         b.addCompressedObjectAt(2, "<< /Type /Pages /Kids [5 0 R] /Count 1 >>");
         b.addCompressedObject("<< /Added 2 >>");
         b.beginUpdate();
         b.setXRefForm(PdfBuilder::XRefForm::Table);
         b.freeObject(extra, 1);
         b.addObjectAt(6, 0, "null");
     },
     2, "/Count 1"},
};

void PrintTo(const Variant &v, std::ostream *os) { *os << v.name; }

class BuilderVariant : public ::testing::TestWithParam<Variant> {};

TEST_P(BuilderVariant, OffsetsPointAtObjects) {
    PdfBuilder b;
    GetParam().make(b);
    std::string pdf = b.build();
    EXPECT_EQ(pdf.rfind("%%EOF\n"), pdf.size() - 6);
    ExpectOffsetsPointAtObjects(pdf);
    EXPECT_EQ(b.build(), pdf) << "build() must be repeatable";
}

using BuilderVariantReference = BuilderVariant;

TEST_P(BuilderVariantReference, ReferenceToolsAcceptIt) {
    REQUIRE_TOOL("qpdf", "mutool");
    PdfBuilder b;
    GetParam().make(b);
    TempDir dir;
    std::string path = dir.writeFile("v.pdf", b.build());
    ASSERT_FALSE(path.empty());

    std::string out;
    EXPECT_EQ(RunTool(CommandLine({"qpdf", "--check", path}) + " 2>&1", &out), 0) << out;
    EXPECT_NE(out.find("No syntax or stream encoding errors"), std::string::npos) << out;

    std::string obj = std::to_string(GetParam().object);
    ASSERT_EQ(RunTool(CommandLine({"qpdf", "--show-object=" + obj, "--filtered-stream-data", path}), &out), 0);
    EXPECT_NE(out.find(GetParam().expected), std::string::npos) << out;

    // mutool reports repairs on stderr; a sound file gives none.
    std::string err;
    ASSERT_EQ(RunTool(CommandLine({"mutool", "show", "-b", path, obj}) + " 2>&1", &err), 0);
    EXPECT_NE(err.find(GetParam().expected), std::string::npos) << err;
    EXPECT_EQ(err.find("error"), std::string::npos) << err;
    EXPECT_EQ(err.find("warning"), std::string::npos) << err;
}

std::string VariantName(const ::testing::TestParamInfo<Variant> &caseInfo) {
    std::string n = caseInfo.param.name;
    for (char &c : n)
        if (c == '-') c = '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(Forms, BuilderVariant, ::testing::ValuesIn(kVariants), VariantName);
INSTANTIATE_TEST_SUITE_P(Forms, BuilderVariantReference, ::testing::ValuesIn(kVariants), VariantName);

TEST(PdfBuilder, UpdateSectionsChainAndCarryTrailer) {
    PdfBuilder b;
    b.addPageTree(1, kContent);
    b.setTrailer("ID", "[<AA> <AA>]");
    b.beginUpdate();
    b.addObjectAt(20, 0, "(late)");
    std::string pdf = b.build();

    std::vector<Section> sections;
    std::string err;
    ASSERT_TRUE(ReadXref(pdf, &sections, &err)) << err;
    ASSERT_EQ(sections.size(), 2u);
    // The update lists only what it changed, and /Size covers the highest number.
    EXPECT_EQ(sections[0].entries.size(), 1u);
    EXPECT_EQ(IntAfter(sections[0].dict, "Size"), 21);
    EXPECT_NE(sections[0].dict.find("/Root 1 0 R"), std::string::npos);
    EXPECT_NE(sections[0].dict.find("/ID [<AA> <AA>]"), std::string::npos);
    EXPECT_EQ(IntAfter(sections[0].dict, "Prev"), IntAfter(pdf, "Prev"));
    EXPECT_EQ(IntAfter(sections[1].dict, "Prev"), -1);
    EXPECT_EQ(b.offsetOf(20), static_cast<long>(pdf.find("20 0 obj")));
    EXPECT_EQ(b.startXRef(), static_cast<long>(pdf.rfind("\nxref\n") + 1));
}

TEST(PdfBuilder, StreamLengthAndFlate) {
    std::string data(5000, 'x');
    data += "end\n";
    PdfBuilder b;
    int plain = b.addStream("/Type /Test", data);
    int packed = b.addStream("", data, true);
    std::string pdf = b.build();

    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        pdf, m, std::regex(std::to_string(plain) + R"( 0 obj\n<< /Type /Test /Length (\d+) >>\nstream\n)")));
    EXPECT_EQ(std::stoul(m[1]), data.size());
    EXPECT_EQ(pdf.compare(static_cast<size_t>(m.position(0) + m.length(0)), data.size() + 10, data + "\nendstream"), 0);

    size_t at = static_cast<size_t>(b.offsetOf(packed));
    std::string head = pdf.substr(at, pdf.find("stream\n", at) - at);
    EXPECT_NE(head.find("/Filter /FlateDecode"), std::string::npos);
    size_t start = pdf.find("stream\n", at) + 7;
    std::string raw = pdf.substr(start, static_cast<size_t>(IntAfter(head, "Length")));
    EXPECT_EQ(pdf.compare(start + raw.size(), 10, "\nendstream"), 0);
    std::string back;
    ASSERT_TRUE(Inflate(raw, &back));
    EXPECT_EQ(back, data);
}

TEST(PdfBuilderReference, MinimalDocumentHasItsPages) {
    REQUIRE_TOOL("qpdf");
    std::string pdf = PdfBuilder::minimalDocument(3, kContent);
    ExpectOffsetsPointAtObjects(pdf);
    TempDir dir;
    std::string path = dir.writeFile("m.pdf", pdf);
    std::string out;
    EXPECT_EQ(RunTool(CommandLine({"qpdf", "--check", path}) + " 2>&1", &out), 0) << out;
    ASSERT_EQ(RunTool(CommandLine({"qpdf", "--show-npages", path}), &out), 0);
    EXPECT_EQ(out, "3\n");
}

// Each kind of damage does what it says, and qpdf sees a damaged file: it
// recovers (exit 3) where a trailer dictionary survives, and gives up (exit 2)
// where none does.
TEST(PdfBuilderReference, Damage) {
    REQUIRE_TOOL("qpdf");
    struct Case {
        const char *name;
        PdfBuilder::XRefForm form;
        std::function<void(PdfBuilder &)> damage;
        std::function<void(const std::string &, const PdfBuilder &)> check;
        int qpdfExit;
    };
    using F = PdfBuilder::XRefForm;
    const Case cases[] = {
        {"offsets-table", F::Table, [](PdfBuilder &b) { b.corruptXrefOffsets(); },
         [](const std::string &pdf, const PdfBuilder &b) {
             std::vector<Section> s;
             std::string err;
             ASSERT_TRUE(ReadXref(pdf, &s, &err)) << err;
             EXPECT_EQ(s[0].entries.at(1).f2, static_cast<uint64_t>(b.offsetOf(1) + 3));
         },
         3},
        {"offsets-stream", F::Stream, [](PdfBuilder &b) { b.corruptXrefOffsets(-2); },
         [](const std::string &pdf, const PdfBuilder &b) {
             std::vector<Section> s;
             std::string err;
             ASSERT_TRUE(ReadXref(pdf, &s, &err)) << err;
             EXPECT_EQ(s[0].entries.at(2).f2, static_cast<uint64_t>(b.offsetOf(2) - 2));
         },
         3},
        {"no-xref-table", F::Table, [](PdfBuilder &b) { b.dropXref(); },
         [](const std::string &pdf, const PdfBuilder &b) {
             EXPECT_EQ(pdf.find("xref\n"), pdf.find("startxref\n") + 5);
             EXPECT_EQ(b.startXRef(), static_cast<long>(pdf.find("trailer")));
         },
         3},
        {"no-xref-stream", F::Stream, [](PdfBuilder &b) { b.dropXref(); },
         [](const std::string &pdf, const PdfBuilder &) { EXPECT_EQ(pdf.find("/XRef"), std::string::npos); }, 2},
        {"wrong-startxref", F::Table, [](PdfBuilder &b) { b.setStartXRef(17); },
         [](const std::string &pdf, const PdfBuilder &b) {
             EXPECT_EQ(pdf.substr(pdf.size() - 19), "startxref\n17\n%%EOF\n");
             EXPECT_EQ(pdf.compare(static_cast<size_t>(b.startXRef()), 5, "xref\n"), 0);
         },
         3},
        {"truncated", F::Table,
         [](PdfBuilder &b) {
             b.replaceAll("Hello", "Bye");
             b.truncate(b.build().size() - 40);
         },
         [](const std::string &pdf, const PdfBuilder &) {
             EXPECT_EQ(pdf.find("Hello"), std::string::npos);
             EXPECT_NE(pdf.find("(Bye)"), std::string::npos);
             EXPECT_EQ(pdf.find("%%EOF"), std::string::npos);
         },
         2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder b;
        b.setXRefForm(c.form);
        b.addPageTree(1, kContent);
        c.damage(b);
        std::string pdf = b.build();
        c.check(pdf, b);
        TempDir dir;
        std::string path = dir.writeFile("d.pdf", pdf);
        std::string out;
        EXPECT_EQ(RunTool(CommandLine({"qpdf", "--check", path}) + " 2>&1", &out), c.qpdfExit) << out;
    }
}

}  // namespace
