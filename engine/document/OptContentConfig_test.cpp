#include "document/OptContentConfig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/DynStringPtr.h"
#include "core/PtrList.h"
#include "core/XRefTable.h"
#include "support/PdfBuilder.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/engine/EngineMessages.h"
#include "support/engine/ResourceTestDoc.h"

using namespace tavro::test;

namespace {

// The one page of the test documents, out of the way of their objects.
constexpr int kPageNum = 100;
const char *kPage = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>";

// A document with groups 3 ("A"), 4 ("B"), 5 ("C") and 6 ("Print only",
// print state OFF) and the given default configuration entries; further
// objects start at 7.
struct LayerDoc {
    explicit LayerDoc(const std::string &defaultConfig, const std::vector<std::string> &more = {}) {
        PdfBuilder b;
        b.addObject("<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [3 0 R 4 0 R 5 0 R 6 0 R 1 0 R] /D << " +
                    defaultConfig + " >> >> >>");
        b.addObject("<< /Type /Pages /Kids [100 0 R] /Count 1 >>");
        b.addObject("<< /Type /OCG /Name (A) >>");
        b.addObject("<< /Type /OCG /Name (B) >>");
        b.addObject("<< /Type /OCG /Name (C) >>");
        b.addObject("<< /Type /OCG /Name (Print only) /Usage << /Print << /PrintState /OFF >> "
                    "/View << /ViewState /ON >> >> >>");
        for (const std::string &body : more) b.addObject(body);
        b.addObjectAt(kPageNum, 0, kPage);
        b.setTrailer("Root", "1 0 R");
        doc = OpenPdfBytes(b.build());
    }
    OptContentConfig *config() const { return doc->getOptContentConfig(); }
    OptContentGroup *group(int num) const { return config()->findGroup(num, 0); }
    // The membership of object num (or of a direct value given as text).
    OptContentMembership *membership(int num) const {
        PDFValue ref = RefValue(num);
        return config()->getMembership(&ref);
    }
    std::unique_ptr<EngineDocument> doc;
};

std::string Str(const DynString *s) { return s ? s->toStdString() : "(null)"; }

}  // namespace

TEST(OptContentConfig, GroupsStartOnUnlessListedOff) {
    EngineMessages log;
    LayerDoc d("/ON [3 0 R] /OFF [4 0 R 99 0 R 5]");
    ASSERT_TRUE(d.doc->isOk());
    OptContentConfig *c = d.config();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(d.doc->getXRef()->getOptContentConfig(), c);
    // Object 1 (the catalog) is no group: "Missing or invalid Name in OCG".
    EXPECT_EQ(c->getGroupCount(), 4);
    EXPECT_TRUE(log.has("Missing or invalid Name in OCG"));
    EXPECT_TRUE(log.has("Invalid OCG reference in OFF array in default viewing OCCD"));
    EXPECT_TRUE(d.group(3)->getState());
    EXPECT_FALSE(d.group(4)->getState());
    EXPECT_TRUE(d.group(5)->getState());
    EXPECT_EQ(Str(d.group(6)->getName()), "Print only");
    EXPECT_EQ(d.group(6)->getPrintState(), OptContentGroup::usageOff);
    EXPECT_EQ(d.group(6)->getViewState(), OptContentGroup::usageOn);
    EXPECT_EQ(d.group(6)->getExportState(), OptContentGroup::usageUnset);
    EXPECT_EQ(c->findGroup(7, 0), nullptr);

    c->setAllOn();
    EXPECT_TRUE(d.group(4)->getState());
    d.group(3)->setState(false);
    c->resetToDefault(d.doc.get());
    EXPECT_TRUE(d.group(3)->getState());
    EXPECT_FALSE(d.group(4)->getState());
}

TEST(OptContentConfig, MissingDefaultConfigurationIsReported) {
    PdfBuilder b;
    b.addObject("<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [3 0 R] >> >>");
    b.addObject("<< /Type /Pages /Kids [100 0 R] /Count 1 >>");
    b.addObject("<< /Type /OCG /Name (A) >>");
    b.addObjectAt(kPageNum, 0, kPage);
    b.setTrailer("Root", "1 0 R");
    EngineMessages log;
    auto doc = OpenPdfBytes(b.build());
    ASSERT_NE(doc->getOptContentConfig(), nullptr);
    EXPECT_TRUE(log.has("Missing or invalid default viewing OCCD"));
    EXPECT_EQ(doc->getOptContentConfig()->getGroupCount(), 1);
    ASSERT_NE(doc->getOptContentConfig()->getOrder(), nullptr);
    EXPECT_EQ(doc->getOptContentConfig()->getOrder()->getKidCount(), 0);
}

TEST(OptContentConfig, MembershipPolicies) {
    LayerDoc d("", {
                       "<< /Type /OCMD /OCGs [3 0 R 4 0 R] /P /AnyOn >>",   // 7
                       "<< /Type /OCMD /OCGs [3 0 R 4 0 R] /P /AnyOff >>",  // 8
                       "<< /Type /OCMD /OCGs [3 0 R 4 0 R] /P /AllOn >>",   // 9
                       "<< /Type /OCMD /OCGs [3 0 R 4 0 R] /P /AllOff >>",  // 10
                       "<< /Type /OCMD >>",                                 // 11
                       "<< /Type /OCMD /OCGs 5 0 R >>",                     // 12
                       "<< /Type /OCMD /OCGs [1 0 R 5 0 R 42] >>",          // 13
                   });
    struct Case {
        int num;
        bool bothOn, oneOn, bothOff;
    };
    const std::vector<Case> cases = {
        {7, true, true, false},   {8, false, true, true}, {9, true, false, false},
        {10, false, false, true}, {11, true, true, true}, {3, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.num);
        OptContentMembership *m = d.membership(c.num);
        ASSERT_NE(m, nullptr);
        d.group(3)->setState(true);
        d.group(4)->setState(true);
        EXPECT_EQ(m->isVisible(), c.bothOn);
        d.group(4)->setState(false);
        EXPECT_EQ(m->isVisible(), c.oneOn);
        d.group(3)->setState(false);
        EXPECT_EQ(m->isVisible(), c.bothOff);
        m->release();
    }
    // A single group named without an array; an array keeps only groups.
    for (int num : {12, 13}) {
        OptContentMembership *m = d.membership(num);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->getGroups().size(), 1u);
        d.group(5)->setState(false);
        EXPECT_FALSE(m->isVisible());
        m->release();
    }
    // Not optional content at all.
    EXPECT_EQ(d.membership(2), nullptr);
}

TEST(OptContentConfig, MembershipsOfObjectsAreShared) {
    LayerDoc d("", {"<< /Type /OCMD /OCGs [3 0 R] >>", "<< /Type /OCG /Name (Unlisted) >>"});  // 7, 8
    OptContentMembership *a = d.membership(7);
    OptContentMembership *b = d.membership(7);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->getRefCount(), 3);  // the configuration's and two callers'
    a->release();
    b->release();
    // A direct OCMD is made anew each time and not kept.
    PDFValue direct = ParseObjectText("<< /Type /OCMD /OCGs [3 0 R] >>", d.doc->getXRef());
    OptContentMembership *c = d.config()->getMembership(&direct);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getRefCount(), 1);
    c->release();
    direct.clear();
    // A group that OCGs does not list joins the configuration.
    const int before = d.config()->getGroupCount();
    OptContentMembership *u = d.membership(8);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(d.config()->getGroupCount(), before + 1);
    EXPECT_NE(d.group(8), nullptr);
    u->release();
}

TEST(OptContentConfig, VisibilityExpressions) {
    std::string deep = "[/Not 3 0 R]";
    for (int i = 0; i < 60; ++i) deep = "[/Not " + deep + "]";
    LayerDoc d("", {
                       "<< /Type /OCMD /VE [/Not 3 0 R] >>",                              // 7
                       "<< /Type /OCMD /VE [/And 3 0 R [/Or 4 0 R 5 0 R]] >>",            // 8
                       "<< /Type /OCMD /VE [/Not] /OCGs [3 0 R] >>",                      // 9
                       "<< /Type /OCMD /VE [/Xor 3 0 R] >>",                              // 10
                       "<< /Type /OCMD /VE " + deep + " >>",                              // 11
                       "<< /Type /OCMD /VE [/Or 13 0 R 13 0 R] >>",                       // 12
                       "[/And 13 0 R 13 0 R 13 0 R 13 0 R 13 0 R 13 0 R 13 0 R 13 0 R]",  // 13: wide and self-naming
                   });
    OptContentGroup *a = d.group(3), *b = d.group(4), *c = d.group(5);
    {
        OptContentMembership *m = d.membership(7);
        a->setState(false);
        EXPECT_TRUE(m->isVisible());
        a->setState(true);
        EXPECT_FALSE(m->isVisible());
        m->release();
    }
    {
        OptContentMembership *m = d.membership(8);
        b->setState(false);
        c->setState(false);
        EXPECT_FALSE(m->isVisible());
        c->setState(true);
        EXPECT_TRUE(m->isVisible());
        a->setState(false);
        EXPECT_FALSE(m->isVisible());
        m->release();
    }
    for (int num : {9, 10}) {
        SCOPED_TRACE(num);
        EngineMessages log;
        OptContentMembership *m = d.membership(num);
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(log.has("Invalid optional content visibility expression"));
        // Neither groups nor expression: visible whatever the groups say.
        EXPECT_EQ(m->getVisExpr(), nullptr);
        EXPECT_TRUE(m->getGroups().empty());
        a->setState(false);
        EXPECT_TRUE(m->isVisible());
        m->release();
    }
    for (int num : {11, 12}) {
        SCOPED_TRACE(num);
        EngineMessages log;
        OptContentMembership *m = d.membership(num);
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(log.has("Loop detected in optional content visibility expression")) << log.joined();
        m->release();
    }
}

TEST(OptContentConfig, OrderTree) {
    LayerDoc d("/Order [3 0 R [4 0 R 5 0 R] [(Printing) 6 0 R]]");
    OCOrderNode *root = d.config()->getOrder();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getLabel(), nullptr);
    // Group A with B and C below it, then the labelled node.
    ASSERT_EQ(root->getKidCount(), 2);
    OCOrderNode *first = root->getKid(0);
    EXPECT_EQ(first->getGroup(), d.group(3));
    EXPECT_EQ(Str(first->getLabel()), "A");
    ASSERT_EQ(first->getKidCount(), 2);
    EXPECT_EQ(first->getKid(0)->getGroup(), d.group(4));
    EXPECT_EQ(first->getKid(1)->getGroup(), d.group(5));
    OCOrderNode *labelled = root->getKid(1);
    EXPECT_EQ(Str(labelled->getLabel()), "Printing");
    EXPECT_EQ(labelled->getGroup(), nullptr);
    ASSERT_EQ(labelled->getKidCount(), 1);
    EXPECT_EQ(labelled->getKid(0)->getGroup(), d.group(6));
}

TEST(OptContentConfig, OrderLoopsAreReported) {
    EngineMessages log;
    LayerDoc d("/Order 7 0 R", {"[3 0 R 7 0 R]"});
    EXPECT_TRUE(log.has("Loop detected in optional content order")) << log.joined();
    EXPECT_NE(d.config()->getOrder(), nullptr);
}

TEST(OptContentConfig, UsageApplications) {
    LayerDoc d("/AS [<< /Event /Print /Category [/Print] /OCGs [6 0 R 3 0 R] >> "
               "<< /Event /View /Category [/Zoom] /OCGs [6 0 R] >> "
               "<< /Event /Export /Category [/Export /Other] /OCGs [4 0 R] >> "
               "<< /Category [/View] >>]");
    EXPECT_EQ(d.config()->getUsageApps().size(), 3u);
    d.config()->applyUsage("Print");
    EXPECT_FALSE(d.group(6)->getState());
    EXPECT_TRUE(d.group(3)->getState());  // no print state: stays on
    d.config()->applyUsage("View");
    EXPECT_TRUE(d.group(6)->getState());
    // An unknown category turns its groups off.
    d.config()->applyUsage("Export");
    EXPECT_FALSE(d.group(4)->getState());
}

TEST(OptContentConfig, SavedAndRestoredStates) {
    LayerDoc d("/OFF [4 0 R]");
    const tavro::DynStringPtr bits(d.config()->saveStates());
    ASSERT_EQ(bits->getLength(), 1);
    EXPECT_EQ(uint8_t(bits->getCString()[0]), 0xb0);  // on, off, on, on
    d.config()->setAllOn();
    d.config()->restoreStates(bits.get());
    EXPECT_FALSE(d.group(4)->getState());
    EXPECT_TRUE(d.group(5)->getState());

    // Ten groups need two bytes; one byte restores the first eight only.
    std::vector<std::string> more;
    std::string refs;
    for (int i = 0; i < 6; ++i) {
        more.push_back("<< /Type /OCG /Name (G" + std::to_string(i) + ") >>");
        refs += std::to_string(7 + i) + " 0 R ";
    }
    PdfBuilder b;
    std::string all = "3 0 R 4 0 R 5 0 R 6 0 R " + refs;
    b.addObject("<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [" + all + "] /D << >> >> >>");
    b.addObject("<< /Type /Pages /Kids [100 0 R] /Count 1 >>");
    for (int i = 0; i < 4; ++i) b.addObject("<< /Type /OCG /Name (L" + std::to_string(i) + ") >>");
    for (const std::string &m : more) b.addObject(m);
    b.addObjectAt(kPageNum, 0, kPage);
    b.setTrailer("Root", "1 0 R");
    auto doc = OpenPdfBytes(b.build());
    OptContentConfig *c = doc->getOptContentConfig();
    ASSERT_EQ(c->getGroupCount(), 10);
    const tavro::DynStringPtr ten(c->saveStates());
    EXPECT_EQ(ten->getLength(), 2);
    EXPECT_EQ(uint8_t(ten->getCString()[1]), 0xc0);
    const tavro::DynStringPtr zero(DynString::fromBytes("\0", 1));
    c->restoreStates(zero.get());
    EXPECT_FALSE(c->getGroup(7)->getState());
    EXPECT_TRUE(c->getGroup(8)->getState());
}

TEST(OptContentConfig, DocumentsWithoutLayersAndReloading) {
    auto doc = OpenPdfBytes(PdfBuilder::minimalDocument(1, "q Q"));
    ASSERT_TRUE(doc->isOk());
    OptContentConfig *c = doc->getOptContentConfig();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getGroupCount(), 0);
    const tavro::DynStringPtr bits(c->saveStates());
    EXPECT_EQ(bits->getLength(), 0);
    OptContentConfig *again = doc->reloadOptionalContent();
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(doc->getXRef()->getOptContentConfig(), again);
}
