// g++ 12 takes the scripted prompt answers (a std::variant) for uninitialised
// when it inlines them; a false alarm of the compiler.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "book/BookMediaPlay.h"
#include "document/MediaAction.h"
#include "support/Fixtures.h"
#include "support/NumeralPages.h"
#include "support/PagesDocument.h"
#include "support/Require.h"
#include "support/ScreenMediaDoc.h"
#include "support/view/LinkViewFixture.h"
#include "view/ViewConstants.h"
#include "view/linklayer/CLayerLink.h"

namespace {

using namespace tavro;
using std::chrono::milliseconds;

constexpr int kScreen = 6;  // the media id: the screen annotation's number

struct Subtitle {
    int start, end, page;
    std::vector<MediaPoint> quads;
};

// A rendition of a clip with subtitles, made without a document.
class TestRendition {
public:
    explicit TestRendition(const std::vector<Subtitle> &subtitles) {
        PDFValue action, v;
        action.initDict(nullptr);
        action.getDict()->set("AN", *v.initRef(kScreen, 0));
        action.getDict()->set("OP", *v.initInt(1));
        r = new LinkRendition(nullptr, &action);
        action.clear();
        r->rendition = tavro::MakeRef<Rendition>(ObjRef{7, 0});
        for (const Subtitle &s : subtitles) {
            auto area = std::make_unique<MediaSubtitleInfo>(s.start, s.end, nullptr, ObjRef{0, 0}, s.quads.data(),
                                                            int(s.quads.size()), 0, 0, -1);
            area->pageNum = s.page;
            r->rendition->areas.push_back(std::move(area));
        }
    }
    ~TestRendition() { r->release(); }
    TestRendition(const TestRendition &) = delete;
    TestRendition &operator=(const TestRendition &) = delete;

    // What the book announces for it on a page.
    BookMediaPlay Play(int page = 1) const {
        BookMediaPlay play;
        play.settings = r->getPlaySettings();
        play.windowType = IMediaPlayer::kInAnnotation;
        const double rect[4] = {100, 400, 300, 600};
        std::copy(rect, rect + 4, play.rect);
        play.page = page;
        return play;
    }

    LinkRendition *r;
};

const std::vector<Subtitle> kThree{{100, 300, 1, {}}, {400, 600, 1, {}}, {700, 900, 1, {}}};

class MediaLayer : public test::LinkViewFixture {
protected:
    void SetUp() override {
        LinkViewFixture::SetUp();
        Open(test::NumeralPagesDocument(3), kViewModeSinglePage);
    }
    void Send(int code, intptr_t arg) { view->OnDocEvent(uint32_t(code), arg); }
    void Start(BookMediaPlay &play) { Send(DOC_EVENT_MEDIA_PLAY, reinterpret_cast<intptr_t>(&play)); }
    // Moves the clock with the player at a position (milliseconds).
    void At(int positionMs, int advanceMs) {
        last->position = positionMs / 1000.0;
        ui.timers.advance(milliseconds(advanceMs));
    }
    std::pair<int, int> State(const TestRendition &t) const { return {t.r->selectedArea, t.r->subtitleStep}; }
};

TEST_F(MediaLayer, SubtitlesCloseAheadAreEnteredAndOnesCloseToTheirEndLeftAtOnce) {
    TestRendition t(kThree);
    BookMediaPlay play = t.Play();
    Start(play);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(players.opened, 1);
    EXPECT_EQ(Layer().subtitleMap.count(kScreen), 1u);
    EXPECT_EQ(State(t), std::make_pair(-1, 0)) << "waiting for the first subtitle";
    struct Step {
        const char *name;
        int position, advance;
        std::pair<int, int> state;
    } steps[] = {
        {"5 ms ahead of the start: entered", 95, 100, {0, 1}},
        {"4 ms before the end: left, the next waited for", 296, 205, {-1, 2}},
        {"20 ms ahead: still waiting", 380, 104, {-1, 2}},
        {"9 ms ahead: entered", 391, 20, {1, 3}},
        {"past the end of the last but one: left", 600, 209, {-1, 4}},
    };
    for (const Step &s : steps) {
        At(s.position, s.advance);
        EXPECT_EQ(State(t), s.state) << s.name;
    }
}

TEST_F(MediaLayer, APausedPlayerIsAskedAgainEveryTenMilliseconds) {
    TestRendition t(kThree);
    BookMediaPlay play = t.Play();
    Start(play);
    last->playing = false;
    At(100, 100);
    EXPECT_EQ(State(t), std::make_pair(-1, 0));
    last->playing = true;
    At(105, 9);
    EXPECT_EQ(State(t), std::make_pair(-1, 0)) << "not yet asked again";
    At(110, 1);
    EXPECT_EQ(State(t), std::make_pair(0, 1));
}

TEST_F(MediaLayer, StopFromTheMenuKeepsAPausedPlayerAndEndsAPlayingOne) {
    TestRendition t(kThree);
    BookMediaPlay play = t.Play();
    Start(play);
    At(150, 100);
    ASSERT_EQ(State(t), std::make_pair(0, 1));
    Layer().menuAnnot = kScreen;
    CmdUI state;
    ASSERT_TRUE(view->OnUpdateCmd(kCmdMediaStop, state));
    EXPECT_TRUE(state.enabled);
    view->OnUpdateCmd(kCmdMediaPause, state);
    EXPECT_FALSE(state.enabled) << "pausing from the menu has no handler";

    last->playing = false;  // paused by its own controls
    view->OnCmdMsg(kCmdMediaStop);
    EXPECT_EQ(players.destroyed, 0) << "the paused player stays";
    EXPECT_EQ(Layer().subtitleMap.count(kScreen), 0u);
    EXPECT_EQ(State(t), std::make_pair(-1, -1));

    last->playing = true;
    view->OnCmdMsg(kCmdMediaStop);
    EXPECT_EQ(players.destroyed, 1);
    view->OnUpdateCmd(kCmdMediaStop, state);
    EXPECT_FALSE(state.enabled) << "no player left to stop";
}

TEST_F(MediaLayer, ResumeFindsTheSubtitleOfThePosition) {
    struct Case {
        const char *name;
        int position;
        std::pair<int, int> state;
    } cases[] = {
        {"before the first", 50, {-1, 0}},
        {"inside the first", 200, {0, 1}},
        {"between the first and second", 350, {-1, 2}},
        {"inside the last", 800, {2, 5}},
        {"after every one: as it was", 950, {-1, -1}},
    };
    for (const Case &c : cases) {
        TestRendition t(kThree);
        BookMediaPlay play = t.Play();
        Start(play);
        Send(DOC_EVENT_MEDIA_PAUSE, kScreen);
        ASSERT_FALSE(last->playing) << c.name;
        t.r->selectedArea = t.r->subtitleStep = -1;
        last->position = c.position / 1000.0;
        const int played = players.played;
        Send(DOC_EVENT_MEDIA_RESUME, kScreen);
        EXPECT_EQ(players.played, played + 1) << c.name;
        EXPECT_EQ(State(t), c.state) << c.name;
        Send(DOC_EVENT_MEDIA_STOP, kScreen);
    }
}

TEST_F(MediaLayer, ResumePastItsSpanStopsTheMediaAtOnce) {
    TestRendition t({});
    BookMediaPlay play = t.Play();
    play.durationSeconds = 1;
    Start(play);
    Send(DOC_EVENT_MEDIA_PAUSE, kScreen);
    last->position = 1.5;
    last->playing = false;
    Send(DOC_EVENT_MEDIA_RESUME, kScreen);
    window->drain();
    EXPECT_EQ(players.destroyed, 1);
}

TEST_F(MediaLayer, AMultiPageSetStartsAtItsFirstSubtitleOnThePage) {
    TestRendition t({{100, 300, 1, {}}, {400, 600, 2, {}}, {700, 900, 2, {}}});
    book->GoToPage(2);
    Paint();
    BookMediaPlay play = t.Play(2);
    Start(play);
    ASSERT_NE(last, nullptr);
    EXPECT_DOUBLE_EQ(last->GetPlay().startSeconds, 0.4);
    EXPECT_EQ(State(t), std::make_pair(-1, 2));
}

TEST_F(MediaLayer, AHandlerEnteredInsideTheRegistryLockDoesNothing) {
    TestRendition t(kThree);
    BookMediaPlay play = t.Play();
    ASSERT_TRUE(MediaPlayerManager::Lock());
    Start(play);
    MediaPlayerManager::Unlock();
    EXPECT_EQ(players.created, 0);
    Start(play);
    EXPECT_EQ(players.created, 1);
    ASSERT_TRUE(MediaPlayerManager::Lock());
    Send(DOC_EVENT_MEDIA_STOP, kScreen);
    MediaPlayerManager::Unlock();
    EXPECT_EQ(players.destroyed, 0);
}

TEST_F(MediaLayer, PlayersInTheirAnnotationFollowThePageAndAnAnimationAdvancesAfterEachFrame) {
    TestRendition t({});
    BookMediaPlay play = t.Play();
    Start(play);
    ASSERT_NE(last, nullptr);
    const plat::ui::Rect on = book->PageRectToDevice(1, play.rect).normalized();
    players.lastRect = {};
    Paint();
    EXPECT_EQ(players.lastRect, on) << "placed over its rectangle";
    EXPECT_GT(players.shown, 0);
    Send(DOC_EVENT_PAGE_LEAVE, 0);
    EXPECT_EQ(players.hidden, 1);

    Send(DOC_EVENT_MEDIA_FRAME, kScreen);
    EXPECT_EQ(players.frames, 1);
    EXPECT_EQ(players.nextFrames, 1) << "the next frame is armed once this one is shown";
    book->GoToPage(2);
    Paint();
    Send(DOC_EVENT_MEDIA_FRAME, kScreen);
    EXPECT_EQ(players.frames, 1) << "not drawn while its page is away";
}

TEST_F(MediaLayer, TheCurrentSubtitleIsHighlightedLikeAMarker) {
    TestRendition t({{100, 300, 1, {{100, 600}, {200, 600}, {100, 500}, {200, 500}}}});
    BookMediaPlay play = t.Play();
    Start(play);
    const BookPoint probe = Centre(1, 100, 500, 200, 600);
    const auto pixel = [&] { return buffer.row(probe.y)[probe.x]; };
    Paint();
    EXPECT_EQ(pixel(), 0xFFFFFFFFu) << "no subtitle yet";
    At(150, 100);
    Paint();
    // 80 % of RGB(200, 255, 0) on white, ANDed onto the white page.
    EXPECT_EQ(pixel(), 0xFFD3FF33u);
    At(300, 150);
    Paint();
    EXPECT_EQ(pixel(), 0xFFFFFFFFu) << "the subtitle ended";
}

}  // namespace

namespace {

class ScreenClick : public tavro::test::LinkViewFixture {};

TEST_F(ScreenClick, AClickOnASubtitleStartsThereAndShiftStartsWithoutOne) {
    using namespace tavro;
    struct Case {
        const char *name;
        unsigned flags;
        int subtitle;
        double start;
        int step;
    } cases[] = {
        {"on the second subtitle", MK_LBUTTON, 1, 0.4, -1},
        {"with shift", MK_LBUTTON | MK_SHIFT, -1, 0.0, 0},
    };
    for (const Case &c : cases) {
        Open(test::ScreenMediaDocument(), kViewModeSinglePage);
        view->OnLButtonDown(c.flags, Centre(1, 210, 410, 290, 490));
        ASSERT_NE(last, nullptr) << c.name;
        EXPECT_DOUBLE_EQ(last->GetPlay().startSeconds, c.start) << c.name;
        ASSERT_EQ(Layer().subtitleMap.count(test::kScreenAnnot), 1u) << c.name;
        const LinkRendition *r = Layer().subtitleMap[test::kScreenAnnot];
        EXPECT_EQ(r->selectedArea, c.subtitle) << c.name;
        EXPECT_EQ(r->subtitleStep, c.step) << c.name;
        last = nullptr;
    }
}

}  // namespace

namespace {

using ScreenClickReference = ScreenClick;

TEST_F(ScreenClickReference, ARenditionLinkOverAScreenWithAnEmbeddedWaveStartsAPlayerOfIt) {
    REQUIRE_TOOL("sox");
    using namespace tavro;
    const std::string wav = dir.file("tone.wav");
    std::string log;
    ASSERT_EQ(test::RunTool(test::CommandLine({"sox", "-n", "-r", "8000", "-c", "1", "-b", "16", wav, "synth", "0.1",
                                               "sine", "440"}) +
                                " 2>&1",
                            &log),
              0)
        << log;
    std::string samples;
    ASSERT_TRUE(test::ReadFileBytes(wav, &samples));
    test::PdfBuilder b;
    const int stream = 50;  // clear of the catalog, tree and page (objects 1 to 3)
    b.addStreamAt(stream, 0, "/Type /EmbeddedFile /Subtype /audio#2Fwav", samples);
    b.addObjectAt(40, 0, "<< /Type /Annot /Subtype /Screen /Rect [100 400 300 600] /A 41 0 R >>");
    b.addObjectAt(41, 0,
                  "<< /S /Rendition /OP 0 /AN 40 0 R /R << /S /MR /C << /S /MCD /CT (audio/wav) /D << /Type "
                  "/Filespec /F (tone.wav) /EF << /F " +
                      std::to_string(stream) + " 0 R >> >> >> >> >>");
    Open(test::PagesDocument(b, {"/MediaBox [0 0 612 792] /Annots [40 0 R]"}), kViewModeSinglePage);
    view->OnLButtonDown(MK_LBUTTON, Centre(1, 100, 400, 300, 600));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(players.opened, 1);
    const BookMediaPlay &play = last->GetPlay();
    ASSERT_NE(play.settings, nullptr);
    EXPECT_EQ(play.settings->screenAnnot.num, 40);
    EXPECT_EQ(play.page, 1);
    const auto *media = static_cast<const LinkMedia *>(play.settings->action);
    ASSERT_NE(media->GetMediaFile(), nullptr);
    EXPECT_TRUE(media->GetMediaFile()->hasEmbeddedStream());
    EXPECT_STREQ(media->GetMediaFile()->getMimeText(), "audio/wav");
}

}  // namespace
