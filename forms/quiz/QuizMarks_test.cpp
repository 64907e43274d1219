#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <tuple>

#include "forms/quiz/CTestWidgetManager.h"
#include "gdiplus/GpBitmap.h"
#include "support/forms/QuizFixtures.h"
#include "support/forms/QuizTestBook.h"

namespace tavro {
namespace {

using test::MakeQuizFixture;
using test::QuizTestBook;

constexpr double kResolution = 144;  // 2 pixels a point

// The page's quiz rectangles (bounds: a pair line's destinations too) in
// the pixels of the whole-page bitmap, widened by 2 pixels.
std::vector<plat::ui::Rect> AllowedAreas(QuizTestBook &b, const std::vector<CTavroTestWidget *> &widgets, double unit) {
    double box[4];
    int rotation = 0;
    b.GetPageBox(1, box, &rotation);
    std::vector<plat::ui::Rect> out;
    for (CTavroTestWidget *w : widgets) {
        double r[4] = {w->bounds.x0, w->bounds.y0, w->bounds.x1, w->bounds.y1};
        PageRectToImage(box, rotation, kResolution / 72 * unit, r);
        out.push_back(plat::ui::Rect{int32_t(std::min(r[0], r[2])), int32_t(std::min(r[1], r[3])),
                                     int32_t(std::max(r[0], r[2])) + 1, int32_t(std::max(r[1], r[3])) + 1}
                          .inflated(2));
    }
    return out;
}

// Pixels drawn (alpha above 0) outside every allowed area, and how many were drawn.
std::pair<int, int> CountMarks(plat::Bitmap &image, const plat::ui::Rect &clip,
                               const std::vector<plat::ui::Rect> &allowed) {
    int outside = 0, drawn = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            plat::ARGB c = 0;
            image.GetPixel(x, y, &c);
            if ((c >> 24) == 0) continue;
            ++drawn;
            const int px = x + clip.left, py = y + clip.top;
            if (std::none_of(allowed.begin(), allowed.end(),
                             [&](const plat::ui::Rect &r) { return r.contains(px, py); }))
                ++outside;
        }
    return {outside, drawn};
}

TEST(QuizMarks, StayInsideTheirWidgetsAtEveryRotation) {
    // (page /Rotate, view rotation, UserUnit: the image of a page of unit 2
    // is twice as large, and so are its marks)
    const std::tuple<int, int, int> rotations[] = {{0, 0, 1},    {90, 0, 1},  {180, 0, 1}, {270, 0, 1},
                                                   {90, 180, 1}, {0, 270, 1}, {0, 0, 2},   {90, 0, 2}};
    for (const auto &[pageRotate, viewRotate, unit] : rotations) {
        // The fixture's page turned through its /Rotate.
        std::string bytes = MakeQuizFixture();
        const std::string media = "/MediaBox [0 0 300 300]";
        bytes.replace(bytes.find(media), media.size(),
                      media + " /Rotate " + std::to_string(pageRotate) + " /UserUnit " + std::to_string(unit));
        QuizTestBook rotated(bytes, false);
        rotated.viewRotation = viewRotate;
        rotated.manager->BuildWidgets();
        rotated.manager->GradeGroup(u"TAVROTEST_q");
        std::vector<CTavroTestWidget *> widgets;
        for (const char *name : {"TAVROTEST_q.t1.Q",  "TAVROTEST_q.t2.Q",  "TAVROTEST_q.t3.Q",  "TAVROTEST_q.m.Q",
                                 "TAVROTEST_q.c.Q",   "TAVROTEST_q.ln.Q",  "TAVROTEST_q.sp.Q",  "TAVROTEST_QA_extra.Q",
                                 "TAVROTEST_q.t1.A",  "TAVROTEST_q.t2.A",  "TAVROTEST_q.t3.A",  "TAVROTEST_q.m.A.1",
                                 "TAVROTEST_q.m.A.2", "TAVROTEST_q.m.A.3", "TAVROTEST_q.c.A.1", "TAVROTEST_q.c.A.2",
                                 "TAVROTEST_q.c.A.3", "TAVROTEST_q.ln.A",  "TAVROTEST_q.sp.A",  "TAVROTEST_QA_extra.A"})
            if (CTavroTestWidget *w = rotated.widget(name)) widgets.push_back(w);
        ASSERT_EQ(widgets.size(), 20u);
        const std::vector<plat::ui::Rect> allowed = AllowedAreas(rotated, widgets, unit);
        const int side = int(300 * unit * kResolution / 72);
        auto page = plat::Bitmap::Create(side, side, plat::PixelFormat32bppARGB);
        ASSERT_TRUE(page);
        const plat::ui::Rect whole{0, 0, side, side};
        rotated.manager->DrawMarks(page.get(), 1, whole, kResolution);
        const auto [outside, drawn] = CountMarks(*page, whole, allowed);
        EXPECT_EQ(outside, 0) << pageRotate << "+" << viewRotate << " unit " << unit;
        EXPECT_GT(drawn, 1000 * unit * unit) << pageRotate << "+" << viewRotate << " unit " << unit;

        // A tile drawn alone matches the whole page's pixels there.
        const plat::ui::Rect tile{side / 2 - 40, side / 2 - 40, side / 2 + 60, side / 2 + 60};
        auto part = plat::Bitmap::Create(tile.right - tile.left, tile.bottom - tile.top, plat::PixelFormat32bppARGB);
        rotated.manager->DrawMarks(part.get(), 1, tile, kResolution);
        int differ = 0;
        for (int y = 0; y < part->GetHeight(); ++y)
            for (int x = 0; x < part->GetWidth(); ++x) {
                plat::ARGB a = 0, c = 0;
                part->GetPixel(x, y, &a);
                page->GetPixel(x + tile.left, y + tile.top, &c);
                differ += (a >> 24) != (c >> 24);
            }
        EXPECT_LE(differ, part->GetWidth() * 2) << pageRotate << "+" << viewRotate << " unit " << unit;
    }
}

TEST(QuizMarks, LeavesATileAwayFromAllWidgetsUntouched) {
    QuizTestBook b(MakeQuizFixture());
    b.manager->GradeGroup(u"TAVROTEST_q");
    // Page x 130..190, y 130..195 holds no widget: pixels at scale 2, y down.
    const plat::ui::Rect tile{260, 210, 380, 340};
    auto image = plat::Bitmap::Create(tile.right - tile.left, tile.bottom - tile.top, plat::PixelFormat32bppARGB);
    b.manager->DrawMarks(image.get(), 1, tile, kResolution);
    EXPECT_EQ(CountMarks(*image, tile, {}).second, 0);
}

TEST(QuizMarks, RebuildingWhileRenderWorkersDrawIsSafe) {
    QuizTestBook b(MakeQuizFixture());
    b.manager->GradeGroup(u"TAVROTEST_q");
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&] {
            auto image = plat::Bitmap::Create(200, 200, plat::PixelFormat32bppARGB);
            while (!stop.load()) b.manager->DrawMarks(image.get(), 1, plat::ui::Rect{0, 0, 200, 200}, 72);
        });
    for (int round = 0; round < 20; ++round) {
        b.manager->ClearWidgets();
        b.manager->BuildWidgets();
        b.manager->CheckAnswer(b.widget("TAVROTEST_q.t2.Q"), true);
    }
    stop = true;
    for (std::thread &t : workers) t.join();
    EXPECT_EQ(b.manager->WidgetCount(), 20);
}

}  // namespace
}  // namespace tavro
