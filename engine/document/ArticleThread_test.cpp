#include "document/ArticleThread.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/DynString.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/engine/EngineMessages.h"

using tavro::test::EngineMessages;
using tavro::test::OpenPdfBytes;
using tavro::test::PagedDocBuilder;

namespace {

std::string Bead(int next, int page, const std::string &rect = "[10 20 5 1]") {
    return "<< /Type /Bead /R " + rect + (next ? " /N " + std::to_string(next) + " 0 R" : "") + " /P " +
           (page ? PagedDocBuilder::pageRef(page) : "99 0 R") + " >>";
}

TEST(ArticleThreads, BeadsRingsAndBrokenBeads) {
    // Objects 1-7 are a three-page document; threads from 8 on.
    PagedDocBuilder p(3);
    // Thread 8: the usual ring 9 -> 10 -> 11 -> 9, the middle bead on no page.
    p.b.addObject("<< /I << /Title (Story) /Author /Name /Subject (S) >> /F 9 0 R >>");
    p.b.addObject(Bead(10, 1));
    p.b.addObject(Bead(11, 0));
    p.b.addObject(Bead(9, 3));
    // Thread 12: one bead without N. Thread 14: a chain that loops back to
    // its second bead. Thread 17: no good bead.
    p.b.addObject("<< /F 13 0 R >>");
    p.b.addObject(Bead(0, 2, "[0 0 1]"));  // 13: bad rectangle
    p.b.addObject("<< /F 15 0 R >>");      // 14
    p.b.addObject(Bead(16, 1));            // 15
    p.b.addObject(Bead(16, 2));            // 16 -> itself
    p.b.addObject("<< /F 7 0 R >>");       // 17: F is a page
    const std::string threads = "/Threads [8 0 R << /F 9 0 R >> 12 0 R 14 0 R 17 0 R]";
    EngineMessages msgs;
    auto doc = OpenPdfBytes(p.build(threads));
    ASSERT_TRUE(doc->isOk());
    ArticleThreadList list(doc->getCatalog()->getThreads(), doc->getCatalog());
    ASSERT_EQ(list.getCount(), 2) << msgs.joined();

    ArticleThread *story = list.getThread(0);
    EXPECT_EQ(story->ref, (ObjRef{8, 0}));
    EXPECT_EQ(story->getInfo("Title")->toStdString(), "Story");
    EXPECT_EQ(story->getInfo("Author"), nullptr);
    EXPECT_EQ(story->getInfo("Subject")->toStdString(), "S");
    ASSERT_EQ(story->getBeadCount(), 2);
    const ArticleBead *b = story->getBead(0);
    EXPECT_EQ(b->pageNum, 1);
    EXPECT_EQ(b->ref, (ObjRef{9, 0}));
    EXPECT_EQ(b->thread, story);
    EXPECT_EQ(b->x1, 5);
    EXPECT_EQ(b->y1, 1);
    EXPECT_EQ(b->x2, 10);
    EXPECT_EQ(b->y2, 20);
    EXPECT_EQ(story->getBead(1)->pageNum, 3);

    ArticleThread *looping = list.getThread(1);
    EXPECT_EQ(looping->ref, (ObjRef{14, 0}));
    EXPECT_EQ(looping->getBeadCount(), 2);
    // Beads 10 and 17 (a page, no R or P), 13 (bad rectangle).
    EXPECT_EQ(msgs.count("Bad page number for bead"), 2) << msgs.joined();
    EXPECT_EQ(msgs.count("Bad bounding box for bead"), 2);
    EXPECT_EQ(msgs.count("Bad bead reference for article"), 2);
    EXPECT_EQ(msgs.count("Loop detected in article bead chain"), 1);
}

}  // namespace
