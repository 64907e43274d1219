#include "document/MediaAction.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/CachedBlockStream.h"
#include "core/DynString.h"
#include "core/XRefTable.h"
#include "document/EngineDocument.h"
#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/engine/EngineMessages.h"

using tavro::test::ActionPtr;
using tavro::test::CommandLine;
using tavro::test::EngineMessages;
using tavro::test::OpenPdfBytes;
using tavro::test::PagedDocBuilder;
using tavro::test::RunTool;
using tavro::test::TempDir;
using tavro::test::TextOf;

namespace {

struct ActionDoc {
    std::unique_ptr<EngineDocument> doc;
    ActionPtr parse(const std::string &text) { return tavro::test::ParseActionText(doc.get(), text); }
};

// A document whose objects 5 on are the given bodies (1-4 and the page
// come first), for actions that refer to them.
ActionDoc MakeDoc(const std::vector<std::string> &objects) {
    PagedDocBuilder p(1);
    for (const std::string &o : objects) p.b.addObject(o);
    return ActionDoc{OpenPdfBytes(p.build())};
}

TEST(LinkRendition, UsableWhenItCanPlayOrHasAScript) {
    ActionDoc d = MakeDoc({"<< /Subtype /Screen /Rect [0 0 1 1] >>"});  // object 6
    struct Case {
        const char *action;
        bool usable;
        int op;
        const char *message;
    } cases[] = {
        // A clip given by file name only is usable.
        {"<< /S /Rendition /OP 0 /AN 6 0 R /R << /S /MR /C << /S /MCD /D << /F (a.mp4) >> >> >> >>", true, 0, nullptr},
        {"<< /S /Rendition /OP 0 /AN 6 0 R >>", false, -1, "Rendition action is missing both the OP and JS key "},
        {"<< /S /Rendition /OP 0 /AN 6 0 R /JS (play()) >>", true, -1, nullptr},
        // Stop needs no rendition, but a screen annotation.
        {"<< /S /Rendition /OP 1 /AN 6 0 R >>", true, 1, nullptr},
        {"<< /S /Rendition /OP 1 >>", false, -1, "Rendition action is missing both the OP and JS key "},
        {"<< /S /Rendition /OP 0 /AN 6 0 R /R << /S /MR /C << /S /MCD >> >> >>", false, -1,
         "Rendition action is missing both the OP and JS key "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        EngineMessages msgs;
        ActionPtr a = d.parse(c.action);
        EXPECT_EQ(a != nullptr, c.usable);
        if (a) {
            EXPECT_EQ(static_cast<LinkRendition *>(a.get())->operation, c.op);
        }
        if (c.message) {
            EXPECT_TRUE(msgs.has(c.message)) << msgs.joined();
        } else {
            EXPECT_TRUE(msgs.all().empty()) << msgs.joined();
        }
    }
}

TEST(Rendition, SelectorsClipSectionsAndParameters) {
    ActionDoc d = MakeDoc({
        "<< /Subtype /Screen /Rect [0 0 1 1] >>",  // 6
        // 7: a selector whose first candidate has no usable clip.
        "<< /S /SR /R [ << /S /MR /C << /S /MCD /CT (video/mp4) >> >> "
        "<< /S /MR /N (second) /C << /S /MCS /BE << /B << /S /T /T << /S /S /V 2 >> >> "
        "/E << /S /T /T << /S /S /V 10 >> >> >> "
        "/D << /S /MCD /CT (audio/zip) /D (clip.zip) /P << /TF (TEMPALWAYS) >> >> >> "
        "/SP << /BE << /W 0 /B [1 0 0.5] /F << /D [320 240] /P 7 /T true /RT 1 /R 2 /UC false "
        "/TT [(en-US) (Hello) (ko) (Annyeong)] >> >> >> "
        "/P << /BE << /V 50 /C true /A false /RC 2.5 /D << /S /T /T << /S /S /V 30 >> >> >> >> "
        "/TAVRO_SUBTITLES [ << /Range [100 900] /Title (A) /Color 255 /QuadPoints [0 0 1 0 1 1 0 1 9] >> "
        "<< /Range [1 2.5] >> << /Range [5 6] /QuadPoints [0 0 1 0 1 (x) 0 1] >> ] >> ] >>",
        // 8: a clip chain that loops.
        "<< /S /MR /C 9 0 R >>",
        "<< /S /MCS /D 9 0 R >>",
    });
    ActionPtr a = d.parse("<< /S /Rendition /OP 0 /AN 6 0 R /R 7 0 R >>");
    ASSERT_NE(a, nullptr);
    auto *r = static_cast<LinkRendition *>(a.get());
    const Rendition *rend = r->rendition.get();
    ASSERT_NE(rend, nullptr);
    EXPECT_EQ(TextOf(rend->name.get()), "second");
    EXPECT_EQ(rend->clipStart, 2);
    EXPECT_EQ(rend->clipEnd, 10);
    EXPECT_EQ(TextOf(rend->clip->tempFilePolicy.get()), "TEMPALWAYS");
    // "zip" content that names none of the program's kinds is a slide show.
    EXPECT_STREQ(r->GetMediaFile()->getMimeText(), "application/vnd.tavro.zip-slideshow");
    EXPECT_EQ(TextOf(r->GetMediaFile()->fileName.get()), "clip.zip");
    EXPECT_EQ(r->GetWindowType(), 0);
    EXPECT_EQ(rend->bgRed, 255);
    EXPECT_EQ(rend->bgGreen, 0);
    EXPECT_EQ(rend->bgBlue, 127);
    EXPECT_EQ(rend->floatWidth, 320);
    EXPECT_EQ(rend->floatHeight, 240);
    EXPECT_EQ(rend->floatPosition, 7);
    EXPECT_EQ(rend->relativeTo, 1);
    EXPECT_EQ(rend->resizeType, 2);
    EXPECT_EQ(rend->closeButton, 0);
    EXPECT_EQ(TextOf(rend->windowTitle.get()), "Hello");
    EXPECT_EQ(rend->volume, 50);
    EXPECT_EQ(rend->showControls, 1);
    EXPECT_EQ(rend->autoPlay, 0);
    EXPECT_EQ(rend->repeatCount, 2.5);
    EXPECT_EQ(rend->duration, 30);
    // Areas: a non-integer range is skipped; points are all numbers or none.
    ASSERT_EQ(r->GetAreaCount(), 2);
    EXPECT_EQ(r->GetArea(0)->start, 100);
    EXPECT_EQ(TextOf(r->GetArea(0)->title.get()), "A");
    EXPECT_EQ(r->GetArea(0)->color, 255);
    EXPECT_EQ(r->GetArea(0)->points.size(), 4u);
    EXPECT_EQ(r->GetArea(1)->points.size(), 0u);
    EXPECT_EQ(r->GetArea(2), nullptr);

    // The document's cache shares the rendition between actions.
    ActionPtr again = d.parse("<< /S /Rendition /OP 4 /AN 6 0 R /R 7 0 R >>");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(static_cast<LinkRendition *>(again.get())->rendition.get(), rend);

    EngineMessages msgs;
    EXPECT_EQ(d.parse("<< /S /Rendition /OP 0 /AN 6 0 R /R 8 0 R >>"), nullptr);
    EXPECT_EQ(msgs.count("Loop detected in media clip chain"), 1) << msgs.joined();
}

TEST(LinkAction, RichMediaAssets) {
    ActionDoc d = MakeDoc({});
    struct Case {
        const char *annot;
        int kind;  // -1: none
        const char *mime;
    } cases[] = {
        {"<< /RichMediaContent << /Assets << /Names [(clip.zip) << /F (clip.zip) >>] >> >> >>", actionSlideImages,
         "application/vnd.tavro.zip-slideshow"},
        {"<< /RichMediaContent << /Subtype /Flash /Assets << /Names [(a) << /F (movie.swf) >>] >> >> >>", actionMovie,
         "application/x-shockwave-flash"},
        {"<< /RichMediaContent << /Configurations [<< /Subtype /Video >>] "
         "/Assets << /Names [(a) << /F (film) >>] >> >> >>",
         actionMovie, ""},
        // Without a file name the asset's name counts.
        {"<< /RichMediaContent << /Assets << /Names [(song.m4a) << /EF << /F 4 0 R >> >>] >> >> >>", actionSound, ""},
        {"<< /RichMediaContent << /Assets << /Names [(a) << /F (thing.bin) >>] >> >> >>", -1, nullptr},
        {"<< /Subtype /RichMedia >>", -1, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.annot);
        tavro::ScopedValue v;
        tavro::test::ParseValueText(d.doc->getXRef(), c.annot, &v);
        const ObjRef ref{12, 0};
        ActionPtr a(LinkAction::ParseRichMedia(d.doc.get(), &v.get(), &ref));
        if (c.kind < 0) {
            EXPECT_EQ(a, nullptr);
            continue;
        }
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->GetKind(), c.kind);
        if (auto *m = dynamic_cast<LinkMedia *>(a.get())) {
            EXPECT_STREQ(m->GetMediaFile()->getMimeText(), c.mime);
            EXPECT_EQ(m->GetScreenAnnotRef(), ref);
        }
    }
    // A presentation window makes a floating movie of the Default sizes.
    tavro::ScopedValue v;
    tavro::test::ParseValueText(
        d.doc->getXRef(),
        "<< /RichMediaContent << /Subtype /Video /Assets << /Names [(v) << /F (v.mp4) >>] >> >> "
        "/RichMediaSettings << /Activation << /Presentation << /Window << /Width "
        "<< /Default 640 >> /Height << /Max 5 >> >> >> >> >> >>",
        &v);
    ActionPtr a(LinkAction::ParseRichMedia(d.doc.get(), &v.get(), nullptr));
    ASSERT_NE(a, nullptr);
    auto *movie = static_cast<LinkMovie *>(a.get());
    EXPECT_EQ(movie->GetWindowType(), 0);
    EXPECT_EQ(movie->width, 640);
    EXPECT_EQ(movie->height, 0);
}

TEST(LinkAction, MoviesAndSoundsFromActions) {
    PagedDocBuilder p(1);
    const int annot = p.b.addObject("<< /Subtype /Movie /Rect [0 0 1 1] /Movie << /F (m.mov) >> >>");
    for (const char *entries : {"/R 8000 /C 1 /B 16", "/R 8000.7 /B 24", "/R 0", "/R 8000 /C 0", "/R 11025 /E /muLaw"})
        p.b.addStream(entries, "abcd");
    auto doc = OpenPdfBytes(p.build());
    ActionDoc d{std::move(doc)};
    ActionPtr movie = d.parse("<< /S /Movie /Annotation " + std::to_string(annot) + " 0 R /Operation /Stop >>");
    ASSERT_NE(movie, nullptr);
    auto *m = static_cast<LinkMovie *>(movie.get());
    EXPECT_EQ(m->GetScreenAnnotRef(), (ObjRef{annot, 0}));
    EXPECT_EQ(TextOf(m->operation.get()), "Stop");
    EXPECT_EQ(m->GetWindowType(), 3);
    EXPECT_EQ(d.parse("<< /S /Movie /T (title) >>"), nullptr);

    const int first = annot + 1;
    ActionPtr s16 = d.parse("<< /S /Sound /Sound " + std::to_string(first) + " 0 R >>");
    ASSERT_NE(s16, nullptr);
    auto *s = static_cast<LinkSound *>(s16.get());
    EXPECT_EQ(s->format.rate, 8000);
    EXPECT_EQ(s->format.bits, 16);
    EXPECT_EQ(s->GetWindowType(), 2);
    EXPECT_STREQ(s->GetMediaFile()->getMimeText(), "audio/pcm");
    EXPECT_EQ(s->GetMediaFile()->objNum, first);
    // 24 bits, no rate and no channels give no action.
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(d.parse("<< /S /Sound /Sound " + std::to_string(first + i) + " 0 R >>"), nullptr);
    ActionPtr mu = d.parse("<< /S /Sound /Sound " + std::to_string(first + 4) + " 0 R >>");
    ASSERT_NE(mu, nullptr);
    EXPECT_EQ(static_cast<LinkSound *>(mu.get())->format.encoding, soundMuLaw);
}

// ---------------------------------------------------------------------------
// WAVE files

struct Wave {
    std::string bytes;
    uint32_t u32(size_t at) const {
        return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
               uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
    }
    uint32_t u16(size_t at) const { return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8; }
};

// The WAVE file made from a Sound stream with the given entries and data.
Wave MakeWave(const std::string &entries, const std::string &data) {
    PagedDocBuilder p(1);
    const int num = p.b.addStream(entries, data, true);
    auto doc = OpenPdfBytes(p.build());
    ActionDoc d{std::move(doc)};
    ActionPtr a = d.parse("<< /S /Sound /Sound " + std::to_string(num) + " 0 R >>");
    Wave w;
    if (!a) return w;
    auto *sound = static_cast<LinkSound *>(a.get());
    PDFValue none;
    none.initNull();
    auto *out = new CachedBlockStream(nullptr, 0, nullptr, none, 0, 0, 0);
    if (!sound->buildWaveFile(out)) {
        delete out;
        return w;
    }
    EXPECT_STREQ(sound->GetMediaFile()->getMimeText(), "audio/wav");
    Stream *held = sound->GetMediaFile()->stream.getStream();
    EXPECT_EQ(held, out);
    held->rewind();
    char buf[4096];
    int n;
    while ((n = held->readBlock(buf, sizeof buf)) > 0) w.bytes.append(buf, size_t(n));
    return w;
}

std::string Bytes(std::initializer_list<int> v) {
    std::string s;
    for (int b : v) s += char(b);
    return s;
}

TEST(WaveMaker, HeaderSizesAndPadding) {
    const Wave w = MakeWave("/Type /Sound /R 22050 /B 16", std::string(2000, '\x11'));
    ASSERT_EQ(w.bytes.size(), 2058u);
    EXPECT_EQ(w.bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(w.u32(4), 2050u);
    EXPECT_EQ(w.bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(w.u32(16), 18u);
    EXPECT_EQ(w.u16(20), 1u);
    EXPECT_EQ(w.u16(22), 1u);
    EXPECT_EQ(w.u32(24), 22050u);
    EXPECT_EQ(w.u32(28), 44100u);
    EXPECT_EQ(w.u16(32), 2u);
    EXPECT_EQ(w.u16(34), 16u);
    EXPECT_EQ(w.bytes.substr(38, 4), "fact");
    EXPECT_EQ(w.u32(46), 1000u);
    EXPECT_EQ(w.bytes.substr(50, 4), "data");
    EXPECT_EQ(w.u32(54), 2000u);

    // An odd data size gets a pad byte, counted in the RIFF size only. A
    // trailing half sample is left out.
    const Wave odd = MakeWave("/R 8000 /E /muLaw", Bytes({0xff, 0x80, 0x7f}));
    ASSERT_EQ(odd.bytes.size(), 62u);
    EXPECT_EQ(odd.u32(4), 54u);
    EXPECT_EQ(odd.u16(20), 7u);
    EXPECT_EQ(odd.u32(54), 3u);
    EXPECT_EQ(odd.bytes[61], 0);
    EXPECT_EQ(MakeWave("/R 8000 /B 16 /E /ALaw", "abc").u16(20), 6u);
    EXPECT_EQ(MakeWave("/R 8000 /B 16", "abc").u32(54), 2u);
    // No embedded data: nothing to build.
    EXPECT_TRUE(MakeWave("/R 8000 /B 24", "ab").bytes.empty());
}

TEST(WaveMakerReference, SamplesInWaveFormAsSoxReadsThem) {
    REQUIRE_TOOL("sox", "soxi");
    TempDir dir;
    struct Case {
        const char *entries;
        std::string data;
        std::string wave;        // the data chunk we expect
        std::vector<int> sox16;  // sox's reading as signed 16-bit
        int channels;
    } cases[] = {
        {"/R 8000", Bytes({0x00, 0x80, 0xff}), Bytes({0x00, 0x80, 0xff}), {-32768, 0, 32512}, 1},
        {"/R 8000 /E /Signed", Bytes({0x80, 0x00, 0x7f}), Bytes({0x00, 0x80, 0xff}), {-32768, 0, 32512}, 1},
        {"/R 8000 /B 16",
         Bytes({0x00, 0x00, 0x80, 0x00, 0xff, 0xff, 0x81, 0x02}),
         Bytes({0x00, 0x80, 0x00, 0x00, 0xff, 0x7f, 0x02, 0x01}),
         {-32768, 0, 32767, 258},
         1},
        {"/R 8000 /B 16 /E /Signed",
         Bytes({0x80, 0x00, 0x00, 0x00, 0x7f, 0xff, 0x01, 0x02}),
         Bytes({0x00, 0x80, 0x00, 0x00, 0xff, 0x7f, 0x02, 0x01}),
         {-32768, 0, 32767, 258},
         1},
        {"/R 44100 /C 2 /B 16 /E /Signed",
         Bytes({0x00, 0x01, 0xff, 0xff, 0x00, 0x02, 0xff, 0xfe}),
         Bytes({0x01, 0x00, 0xff, 0xff, 0x02, 0x00, 0xfe, 0xff}),
         {1, -1, 2, -2},
         2},
        {"/R 8000 /C 2", Bytes({0x00, 0xff}), Bytes({0x00, 0xff}), {-32768, 32512}, 2},
        {"/R 8000 /B 32 /E /Signed", Bytes({0x12, 0x34, 0x00, 0x00}), Bytes({0x00, 0x00, 0x34, 0x12}), {0x1234}, 1},
        {"/R 8000 /E /muLaw", Bytes({0xff, 0x7f}), Bytes({0xff, 0x7f}), {0, 0}, 1},
        {"/R 8000 /E /ALaw", Bytes({0xd5, 0x55}), Bytes({0xd5, 0x55}), {8, -8}, 1},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entries);
        const Wave w = MakeWave(c.entries, c.data);
        ASSERT_GE(w.bytes.size(), 58u);
        EXPECT_EQ(w.bytes.substr(58, c.wave.size()), c.wave);
        EXPECT_EQ(w.u16(22), uint32_t(c.channels));
        const std::string path = dir.writeFile("s" + std::to_string(n++) + ".wav", w.bytes);
        std::string out;
        ASSERT_EQ(RunTool(CommandLine({"soxi", "-c", path}) + " 2>&1", &out), 0) << out;
        EXPECT_EQ(std::stoi(out), c.channels);
        // -D: no dither, so 32-bit samples come out exact.
        ASSERT_EQ(
            RunTool(CommandLine({"sox", "-V1", "-D", path, "-t", "raw", "-e", "signed-integer", "-b", "16", "-L", "-"}),
                    &out),
            0);
        std::vector<int> got;
        for (size_t i = 0; i + 1 < out.size(); i += 2)
            got.push_back(int16_t(uint8_t(out[i]) | uint8_t(out[i + 1]) << 8));
        if (std::string(c.entries).find("Law") != std::string::npos) {
            // Companded codes: the signs are what matter.
            ASSERT_EQ(got.size(), c.sox16.size());
            for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i] > 0, c.sox16[i] > 0) << i;
        } else {
            EXPECT_EQ(got, c.sox16);
        }
    }
}

}  // namespace
