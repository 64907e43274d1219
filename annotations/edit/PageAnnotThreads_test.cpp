// The annotation worker builds a page's missing appearances while the
// user-interface thread edits the same page: both go through the document
// lock (run under ThreadSanitizer by `make tsan`).
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "annotations/edit/PageAnnotEditor.h"
#include "document/EngineDocument.h"
#include "support/annotations/AnnotEditFixture.h"
#include "support/engine/TestEngineConfig.h"

using namespace tavro::test;

TEST(PageAnnotThreads, RebuildOnAWorkerWhileEditing) {
    TestEngineConfig engine;  // the font tables of appearance text
    engine.load("");
    constexpr int kAnnots = 24;
    std::string annots = "[";
    std::vector<std::string> objects;
    for (int i = 0; i < kAnnots; ++i) {
        annots += std::to_string(5 + i) + " 0 R ";
        const double x = 20 + (i % 6) * 90, y = 100 + (i / 6) * 120;
        const char *kind = i % 3 == 0 ? "Square" : i % 3 == 1 ? "Circle" : "Ink";
        objects.push_back("<< /Type /Annot /Subtype /" + std::string(kind) + " /Rect [" + std::to_string(x) + " " +
                          std::to_string(y) + " " + std::to_string(x + 60) + " " + std::to_string(y + 60) +
                          "] /C [1 0 0] /InkList [[" + std::to_string(x) + " " + std::to_string(y) + " " +
                          std::to_string(x + 50) + " " + std::to_string(y + 50) + "]] >>");
    }
    annots += "]";
    // The document lock the book gives every document it opens (it
    // outlives the document).
    std::recursive_mutex documentLock;
    EditorFixture f({annots, ""}, objects);
    ASSERT_TRUE(f.session);
    f.session->doc->setDocumentLock(&documentLock);

    std::atomic<bool> stop{false};
    std::atomic<int> passes{0};
    std::thread worker([&] {
        while (!stop) {
            f.editor.RebuildAppearancesInRect(1);
            f.editor.RebuildAppearancesInRect(2);
            ++passes;
        }
    });
    int edits = 0;
    for (int round = 0; round < 20; ++round) {
        tavro::AnnotPageSelection page(f.editor, 1);
        ASSERT_EQ(page.count(), kAnnots);
        for (int i = 0; i < kAnnots; ++i) {
            edits += f.editor.SetColor(i, 0, round / 20.0, 1);
            edits += f.editor.SetOpacity(i, 0.5 + round / 40.0);
            if (i % 4 == 0) edits += f.editor.MoveAnnot(i, 1, 0);
        }
        f.editor.Changes();
    }
    stop = true;
    worker.join();
    EXPECT_GT(passes.load(), 0);
    EXPECT_EQ(edits, 20 * (2 * kAnnots + kAnnots / 4));
}
