#include "content/GfxExtGState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/GfxXObject.h"
#include "support/engine/EngineMessages.h"
#include "support/engine/ResourceTestDoc.h"

using namespace tavro::test;
using tavro::ExtGStatePtr;

namespace {

// Object 2 is the state; further objects follow.
struct StateDoc {
    explicit StateDoc(const std::string &entries, const std::vector<std::string> &more = {})
        : builder(BuilderWithCatalog()) {
        builder.addObject("<< " + entries + " >>");
        for (const std::string &m : more) {
            const size_t split = m.find("stream:");
            if (split == std::string::npos)
                builder.addObject(m);
            else
                builder.addStream(m.substr(0, split), m.substr(split + 7));
        }
        doc = std::make_unique<XRefTestDoc>(builder);
    }
    ExtGStatePtr parse(int num = 2) {
        PDFValue ref = RefValue(num);
        return ExtGStatePtr(GfxExtGState::parse(&ref, doc->xref));
    }
    PdfBuilder builder;
    std::unique_ptr<XRefTestDoc> doc;
};

const char *kGroup = "/Subtype /Form /BBox [0 0 1 1] /Group << /S /Transparency /CS /DeviceRGB >> stream:";

}  // namespace

TEST(GfxExtGState, EveryEntryAndItsBit) {
    StateDoc d("/Type /ExtGState /LW 2.5 /LC 1 /LJ 2 /ML 4 /D [[3 1] 2] /FL 1.7 /Font [3 0 R 12] /BM /Screen "
               "/ca 0.5 /CA 1.5 /op false /OP true /OPM 1 /SA true /RI /Perceptual /HT /Default",
               {"<< /Type /Font >>"});
    ExtGStatePtr s = d.parse();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getEntries(), 0x3fffu);
    EXPECT_EQ(s->getLineWidth(), 2.5);
    EXPECT_EQ(s->getLineCap(), 1);
    EXPECT_EQ(s->getLineJoin(), 2);
    EXPECT_EQ(s->getMiterLimit(), 4);
    ASSERT_EQ(s->getDashCount(), 2);
    EXPECT_EQ(s->getDashArray()[0], 3);
    EXPECT_EQ(s->getDashPhase(), 2);
    EXPECT_EQ(s->getFlatness(), 1);
    EXPECT_TRUE(s->getFontRef()->isRef());
    EXPECT_EQ(s->getFontSize(), 12);
    EXPECT_EQ(s->getBlendMode(), blendScreen);
    EXPECT_EQ(s->getFillOpacity(), 0.5);
    EXPECT_EQ(s->getStrokeOpacity(), 1);  // limited to 1
    EXPECT_FALSE(s->getFillOverprint());
    EXPECT_TRUE(s->getStrokeOverprint());
    EXPECT_EQ(s->getOverprintMode(), 1);
    EXPECT_TRUE(s->getStrokeAdjust());

    // Nothing set: the defaults and no bits.
    StateDoc empty("/Type /ExtGState");
    ExtGStatePtr e = empty.parse();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->getEntries(), 0u);
    EXPECT_EQ(e->getMiterLimit(), 10);
    EXPECT_EQ(e->getFillOpacity(), 1);
}

TEST(GfxExtGState, EntriesThatAreNotSet) {
    struct Case {
        const char *entries;
        uint32_t bits;
        int blend;
    };
    const std::vector<Case> cases = {
        {"/BM [/Foo /Multiply /Screen]", egsBlendMode, blendMultiply},
        {"/BM [5 /Multiply]", 0, blendNormal},
        {"/BM /Foo", 0, blendNormal},
        {"/BM /Compatible", egsBlendMode, blendNormal},
        {"/D [[] 0]", 0, blendNormal},
        {"/D [[1 2]]", 0, blendNormal},
        {"/Font [(F) 12]", 0, blendNormal},
        {"/LC 1.5 /LW /x /SA 1", 0, blendNormal},
        // OP alone sets both overprint flags.
        {"/OP true", egsStrokeOverprint | egsFillOverprint, blendNormal},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entries);
        StateDoc d(c.entries);
        ExtGStatePtr s = d.parse();
        ASSERT_TRUE(s);
        EXPECT_EQ(s->getEntries(), c.bits);
        EXPECT_EQ(s->getBlendMode(), c.blend);
    }
    StateDoc op("/OP true");
    EXPECT_TRUE(op.parse()->getFillOverprint());
    // Not a dictionary: nothing.
    StateDoc notDict("", {"42"});
    EXPECT_FALSE(notDict.parse(3));
}

TEST(GfxExtGState, TransferFunctions) {
    const std::string ramp = "<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>";
    struct Case {
        std::string entries;
        bool bit;
        int functions;
    };
    const std::vector<Case> cases = {
        {"/TR " + ramp, true, 1},
        {"/TR /Identity", true, 0},
        {"/TR2 /Default /TR " + ramp, true, 0},
        {"/TR2 null /TR " + ramp, true, 1},
        {"/TR [" + ramp + " /Identity " + ramp + " " + ramp + "]", true, 4},
        {"/TR [" + ramp + " 5 " + ramp + " " + ramp + "]", false, 0},
        {"/TR [" + ramp + "]", false, 0},
        {"/TR 5", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entries);
        StateDoc d(c.entries);
        ExtGStatePtr s = d.parse();
        ASSERT_TRUE(s);
        EXPECT_EQ(s->has(egsTransfer), c.bit);
        int n = 0;
        for (int i = 0; i < 4; ++i) n += s->getTransfer(i) != nullptr;
        EXPECT_EQ(n, c.functions);
    }
}

TEST(GfxExtGState, SoftMasks) {
    const std::string ramp = "<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>";
    {
        StateDoc d("/SMask /None");
        ExtGStatePtr s = d.parse();
        EXPECT_TRUE(s->has(egsSoftMask));
        EXPECT_TRUE(s->isSoftMaskNone());
    }
    {
        EngineMessages log;
        StateDoc d("/SMask << /S /Alpha /G 3 0 R /BC [0.5 /x 1] /TR " + ramp + " >>", {kGroup});
        ExtGStatePtr s = d.parse();
        EXPECT_TRUE(s->has(egsSoftMask));
        EXPECT_FALSE(s->isSoftMaskNone());
        EXPECT_TRUE(s->isSoftMaskAlpha());
        ASSERT_NE(s->getSoftMaskGroup(), nullptr);
        EXPECT_TRUE(s->hasSoftMaskBackdrop());
        EXPECT_EQ(s->getSoftMaskBackdrop()->c[0], kColorCompOne / 2);
        EXPECT_EQ(s->getSoftMaskBackdrop()->c[1], 0);
        EXPECT_EQ(s->getSoftMaskBackdrop()->c[2], kColorCompOne);
        EXPECT_NE(s->getSoftMaskTransfer(), nullptr);
        EXPECT_TRUE(log.all().empty()) << log.joined();
    }
    {
        // Luminosity without BC: the group colour space's default colour.
        StateDoc d("/SMask << /S /Luminosity /G 3 0 R >>",
                   {"/Subtype /Form /BBox [0 0 1 1] /Group << /S /Transparency /CS /DeviceCMYK >> stream:"});
        ExtGStatePtr s = d.parse();
        EXPECT_FALSE(s->isSoftMaskAlpha());
        EXPECT_FALSE(s->hasSoftMaskBackdrop());
        EXPECT_EQ(s->getSoftMaskBackdrop()->c[3], kColorCompOne);
    }
    struct Bad {
        std::string entries;
        const char *message;
        bool group;
    };
    const std::vector<Bad> bad = {
        {"/SMask 5", "Invalid soft mask in ExtGState", false},
        {"/SMask << /S /Alpha >>", "Invalid soft mask in ExtGState - missing group", false},
        {"/SMask << /S /Alpha /G 4 0 R >>", "Invalid soft mask in ExtGState - missing group", false},
        {"/SMask << /S /Alpha /G 3 0 R /TR << /FunctionType 2 /Domain [0 1] /C0 [0 0] /C1 [1 1] /N 1 >> >>",
         "Invalid transfer function in soft mask in ExtGState", true},
    };
    for (const Bad &c : bad) {
        SCOPED_TRACE(c.entries);
        EngineMessages log;
        StateDoc d(c.entries, {kGroup, "/Subtype /Form /BBox [0 0 1 1] stream:"});
        ExtGStatePtr s = d.parse();
        ASSERT_TRUE(s);
        EXPECT_TRUE(s->has(egsSoftMask));
        EXPECT_TRUE(log.has(c.message)) << log.joined();
        EXPECT_EQ(s->getSoftMaskGroup() != nullptr, c.group);
        EXPECT_EQ(s->getSoftMaskTransfer(), nullptr);
    }
}

TEST(GfxExtGState, SoftMaskGroupHoldingTheStateIsParsedOnce) {
    // The group's resources name the state that names the group.
    StateDoc d("/SMask << /S /Luminosity /G 3 0 R >>", {"/Subtype /Form /BBox [0 0 1 1] /Group << /S /Transparency >> "
                                                        "/Resources << /ExtGState << /E 2 0 R >> >> stream:/E gs"});
    EngineMessages log;
    ExtGStatePtr s = d.parse();
    ASSERT_TRUE(s);
    EXPECT_EQ(log.count("Loop detected in resources: object 2 0 contains itself"), 1) << log.joined();
    ASSERT_NE(s->getSoftMaskGroup(), nullptr);
    // Parsed once and shared from then on.
    EXPECT_EQ(d.parse().get(), s.get());
    EXPECT_EQ(s->getCacheKey(), (ObjRef{2, 0}));
}
