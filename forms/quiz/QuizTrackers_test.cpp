#include "forms/quiz/QuizTrackers.h"

#include <gtest/gtest.h>

#include <vector>

#include "forms/quiz/CTestWidgetManager.h"
#include "support/forms/QuizFixtures.h"
#include "support/forms/QuizTestBook.h"
#include "support/view/PatternedBuffer.h"

namespace tavro {
namespace {

using test::MakeQuizDocument;
using test::QuizCheckAnswer;
using test::QuizFieldSpec;
using test::QuizQuestion;
using test::QuizTestBook;

// A back buffer with a picture, fed a scripted drag: each point a pointer
// position, then the release (or a cancel).
class ScriptedView : public ViewFeedback, public test::PatternedBuffer {
public:
    ScriptedView() : PatternedBuffer(300, 300) { original = Pixels(); }
    PixelBuffer FeedbackPixels() override { return buffer.pixels(); }
    void ShowFeedback(const plat::ui::Rect &) override {}
    unsigned FeedbackModifiers() const override { return 0; }
    bool TrackMouse(BookPoint start, const PageViewHost::BandChanged &changed) override {
        plat::ui::Rect before{start.x, start.y, start.x, start.y};
        for (BookPoint p : moves) {
            const plat::ui::Rect now{start.x, start.y, p.x, p.y};
            changed(before, now);
            before = now;
            // The line or the rings are on the buffer while the drag runs.
            if (!(Pixels() == original)) ++framesShown;
        }
        return !cancel;
    }
    void Repaint(const plat::ui::Rect &) override { ++repaints; }
    plat::ui::Rect FeedbackClient() const override { return {0, 0, 300, 300}; }
    void SetTrackingCursor(int id) override { cursors.push_back(id); }

    std::vector<BookPoint> moves;
    bool cancel = false;
    int repaints = 0;
    int framesShown = 0;
    std::vector<uint32_t> original;
    std::vector<int> cursors;
};

// The crosshair shows while a tracker runs and the view's own cursor comes
// back after it.
const std::vector<int> kCrosshairThenBack{kCursorCrosshair, 0};

// The pair-line answer's widget is at client (20, 180)-(60, 200), centre
// (40, 190); destination d0 is client (100, 100)-(200, 200), d1 the second
// rectangle given in client coordinates.
std::string PairLineDocument(const plat::ui::Rect &second) {
    const std::string d1 = std::to_string(second.left) + " " + std::to_string(300 - second.bottom) + " " +
                           std::to_string(second.right) + " " + std::to_string(300 - second.top);
    return MakeQuizDocument({
        QuizQuestion("TAVROTEST_l.Q", "d1", "/TAVROTEST_TYPE /Line"),
        {"TAVROTEST_l.A",
         "Ch",
         "/Ff 131072 /TAVROTEST_TYPE /Line /Opt [(d0) (d1)] /V (d0) /I [0] /TAVRO_LINE_DESTS [[100 100 200 200] [" +
             d1 + "]]",
         {{1, "20 100 60 120", "", false, ""}}},
    });
}

TEST(QuizTrackers, PairLineSelectsTheDestinationTheLineEndsIn) {
    struct Case {
        const char *what;
        plat::ui::Rect second;
        std::vector<BookPoint> moves;
        bool cancel;
        int result, selected;
        std::string value;
    } cases[] = {
        {"into d1 alone", {220, 20, 280, 80}, {{100, 100}, {250, 50}}, false, 2, 1, "d1"},
        {"overlap: d1 holds d0's centre", {150, 150, 250, 250}, {{160, 160}}, false, 2, 1, "d1"},
        {"overlap: d1 misses d0's centre", {160, 160, 260, 260}, {{170, 170}}, false, 2, 0, "d0"},
        {"released outside every destination", {220, 20, 280, 80}, {{150, 150}, {5, 5}}, false, 2, -1, ""},
        {"no move", {220, 20, 280, 80}, {}, false, 1, 0, "d0"},
        {"cancelled", {220, 20, 280, 80}, {{250, 50}}, true, 1, 0, "d0"},
    };
    for (const Case &c : cases) {
        QuizTestBook b(PairLineDocument(c.second));
        auto *line = dynamic_cast<CPairLineWidget *>(b.widget("TAVROTEST_l.A"));
        ASSERT_NE(line, nullptr);
        ScriptedView view;
        view.moves = c.moves;
        view.cancel = c.cancel;
        EXPECT_EQ(line->OnClick(&view, 40, 190), c.result) << c.what;
        EXPECT_EQ(line->SelectedDestination(), c.selected) << c.what;
        EXPECT_EQ(b.value("TAVROTEST_l.A"), c.value) << c.what;
        // The rings and the line go with the click.
        EXPECT_TRUE(view.Pixels() == view.original) << c.what;
        if (!c.moves.empty()) {
            EXPECT_GT(view.framesShown, 0) << c.what;
        }
        EXPECT_EQ(view.repaints, c.result == 2 ? 1 : 0) << c.what;
        EXPECT_EQ(view.cursors, kCrosshairThenBack) << c.what;
    }
}

TEST(QuizTrackers, SpotIsFoundOnlyWhenReleasedInside) {
    // The answer has two widgets (one per picture): client (100, 100)-(140,
    // 140) and (200, 100)-(240, 140).
    auto document = [] {
        return MakeQuizDocument({
            QuizQuestion("TAVROTEST_s.Q", "on", "/TAVROTEST_TYPE /SpotDifference", "10 10 30 30"),
            {"TAVROTEST_s.A",
             "Btn",
             "/TAVROTEST_TYPE /SpotDifference",
             {{1, "100 160 140 200", "on", false, ""}, {1, "200 160 240 200", "on", false, ""}}},
        });
    };
    struct Case {
        const char *what;
        std::vector<BookPoint> moves;
        int result;
        bool found;
    } cases[] = {
        {"a click inside", {}, 2, true},
        {"dragged out and released outside", {{150, 150}, {170, 170}}, 1, false},
        {"dragged out and back in", {{150, 150}, {120, 120}}, 2, true},
    };
    for (const Case &c : cases) {
        QuizTestBook b(document());
        auto *spot = b.widget("TAVROTEST_s.A", 0);
        ASSERT_NE(dynamic_cast<CSpotDifferenceWidget *>(spot), nullptr);
        ScriptedView view;
        view.moves = c.moves;
        EXPECT_EQ(spot->OnClick(&view, 110, 110), c.result) << c.what;
        EXPECT_EQ(view.cursors, kCrosshairThenBack) << c.what;
        EXPECT_EQ(spot->ResultState(), c.found ? 1 : -1) << c.what;
        // The other picture's copy and the question show found too, and
        // the boxes are on.
        EXPECT_EQ(b.widget("TAVROTEST_s.A", 1)->ResultState(), c.found ? 1 : -1) << c.what;
        EXPECT_EQ(b.widget("TAVROTEST_s.Q")->ResultState(), c.found ? 1 : -1) << c.what;
        EXPECT_EQ(b.forms->IsBoxChecked(b.find("TAVROTEST_s.Q"), 0), c.found ? 1 : 0) << c.what;
        EXPECT_EQ(b.forms->IsBoxChecked(b.find("TAVROTEST_s.A"), 1), c.found ? 1 : 0) << c.what;
        if (c.found) {
            // A found spot, or the question, takes no further click.
            EXPECT_EQ(spot->OnClick(&view, 110, 110), 1);
            EXPECT_EQ(b.widget("TAVROTEST_s.Q")->OnClick(&view, 20, 280), 1);
        }
    }
    // Found before the document was saved, it stays found.
    QuizTestBook b(document());
    ScriptedView view;
    b.widget("TAVROTEST_s.A", 0)->OnClick(&view, 110, 110);
    b.manager->ClearWidgets();
    b.manager->BuildWidgets();
    EXPECT_EQ(b.widget("TAVROTEST_s.A", 0)->ResultState(), 1);
    EXPECT_EQ(b.widget("TAVROTEST_s.Q")->ResultState(), 1);
}

}  // namespace
}  // namespace tavro
