// The loader and writer on real files: every corpus file that opens gets
// its models once; the annotated ones are written back model by model,
// saved as an update that qpdf finds clean, and load again the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "annotations/load/AnnotWriter.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "gdiplus/GpGraphics.h"
#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/book/AnnotModelBook.h"

namespace {

struct Summary {
    int type, page;
    uint32_t color;
    int opacity;
    std::u16string name, author, subject, contents;
    int64_t created, modified;
    bool operator==(const Summary &o) const {
        return type == o.type && page == o.page && color == o.color && opacity == o.opacity && name == o.name &&
               author == o.author && subject == o.subject && contents == o.contents && created == o.created &&
               modified == o.modified;
    }
};

class AnnotCorpusReferenceTest : public tavro::test::AnnotModelBookTest {
protected:
    std::vector<Summary> Summaries() {
        std::vector<Summary> out;
        for (CTavroAnnotation *m : Models())
            out.push_back({m->type, m->page, m->color, m->opacity, m->name, m->author, m->subject, m->contents,
                           m->creationTime, m->modificationTime});
        return out;
    }
};

std::string Base(const std::string &path) { return path.substr(path.find_last_of('/') + 1); }

TEST_F(AnnotCorpusReferenceTest, ModelsOfEveryFile) {
    REQUIRE_TOOL("qpdf");
    REQUIRE_CORPUS();
    const std::vector<std::string> corpusFiles = tavro::test::CorpusPdfFiles();
    int annotated = 0;
    for (const std::string &path : corpusFiles) {
        SCOPED_TRACE(path);
        if (!Open(path)) {
            EXPECT_FALSE(tavro::test::CorpusFileShouldOpen(path)) << "does not open";
            continue;
        }
        const std::vector<Summary> first = Summaries();
        // A second load adds nothing.
        EXPECT_EQ(manager()->LoadPageModels(0), 0);
        const std::string base = Base(path);
        if (base == "024-annotations_annotated_pdf.pdf") {
            ASSERT_EQ(first.size(), 3u);
            EXPECT_EQ(first[0].type, kAnnotStickyNote);
            EXPECT_EQ(first[1].type, kAnnotHighlight);
            EXPECT_EQ(first[2].type, kAnnotInk);
            EXPECT_EQ(first[2].author, u"Lucas");
        } else if (base == "PDF-2.0-UTF-8-string-and-annotation.pdf") {
            ASSERT_EQ(first.size(), 1u);
            EXPECT_EQ(first[0].type, kAnnotHighlight);
            EXPECT_EQ(first[0].contents,
                      u"\u0E44\u0E2E\u0E44\u0E25\u0E15\u0E4C\u0E02\u0E49\u0E2D\u0E04\u0E27\u0E32\u0E21");
        }
        if (first.empty()) continue;
        ++annotated;
        // Every model written back into its annotation, saved, reloaded.
        for (CTavroAnnotation *m : Models()) EXPECT_GT(WriteModel(*manager(), editor(), m, 1, 1), 0) << m->type;
        const std::string saved = Save();
        ASSERT_FALSE(saved.empty());
        EXPECT_EQ(tavro::test::QpdfProblems(saved), "");
        ASSERT_TRUE(Open(saved));
        EXPECT_EQ(Summaries(), first);
    }
    EXPECT_GE(annotated, 2);
}

}  // namespace
