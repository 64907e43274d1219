#include "shell/CImageCommandMap.h"

#include <gtest/gtest.h>

#include "gdiplus/GpBitmap.h"
#include "support/shell/SkinFixtures.h"

namespace {

using tavro::SkinRect;

// Records what the map asks of its window.
class RecordingMapWindow : public tavro::ImageMapWindow {
public:
    void invalidate(const SkinRect &area) override { invalidated.push_back(area); }
    void update() override {}
    void setCapture() override { captured = true; }
    void releaseCapture() override { captured = false; }
    void postMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        posts.push_back({message, wParam, lParam});
    }
    struct Post {
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
    };
    std::vector<SkinRect> invalidated;
    std::vector<Post> posts;
    bool captured = false;
};

std::unique_ptr<CImageCommandButton> Button(SkinRect rect, tavro::ImageMapWindow *window, uintptr_t id) {
    return std::make_unique<CImageCommandButton>(rect, window, tavro::kCommandMessage, id);
}

TEST(CImageCommandMap, ClicksPostOnlyWhenReleasedInside) {
    RecordingMapWindow window;
    CImageCommandMap map(&window);
    map.AddButton(Button({10, 10, 30, 30}, &window, 2));
    map.AddButton(Button({40, 10, 60, 30}, &window, 7));

    // Hover makes the button hot and captures the mouse.
    EXPECT_TRUE(map.OnMouseMove(15, 15));
    EXPECT_TRUE(window.captured);
    EXPECT_EQ(map.current(), map.GetButton(0));
    EXPECT_FALSE(map.pressed());
    // Leaving lets it go.
    EXPECT_FALSE(map.OnMouseMove(35, 15));
    EXPECT_FALSE(window.captured);
    EXPECT_EQ(map.current(), nullptr);

    // Press, move out, release outside: nothing posted.
    EXPECT_TRUE(map.OnLButtonDown(45, 15));
    EXPECT_TRUE(map.pressed() && map.inside());
    EXPECT_TRUE(map.OnMouseMove(80, 15));
    EXPECT_FALSE(map.inside());
    // Moving back in while pressed shows it pushed again.
    EXPECT_TRUE(map.OnMouseMove(50, 20));
    EXPECT_TRUE(map.inside());
    EXPECT_TRUE(map.OnMouseMove(80, 15));
    EXPECT_TRUE(map.OnLButtonUp(80, 15));
    EXPECT_TRUE(window.posts.empty());
    EXPECT_FALSE(window.captured);

    // A click inside posts the button's command once.
    map.OnLButtonDown(50, 20);
    EXPECT_TRUE(map.OnLButtonUp(52, 22));
    ASSERT_EQ(window.posts.size(), 1u);
    EXPECT_EQ(window.posts[0].message, tavro::kCommandMessage);
    EXPECT_EQ(window.posts[0].wParam, 7u);
    // Areas are repainted with room for the frame.
    EXPECT_EQ(window.invalidated.back(), (SkinRect{38, 8, 62, 32}));

    // A press on no button is not taken; hidden and inactive buttons are not hit.
    EXPECT_FALSE(map.OnLButtonDown(100, 100));
    map.GetButton(0)->shown = false;
    map.GetButton(1)->active = false;
    EXPECT_EQ(map.ButtonFromPoint(15, 15), nullptr);
    EXPECT_EQ(map.ButtonFromPoint(45, 15), nullptr);
    EXPECT_EQ(map.FindButton(tavro::kCommandMessage, 7), map.GetButton(1));
    EXPECT_EQ(map.FindButton(tavro::kCommandMessage, 8), nullptr);
}

TEST(CImageCommandMap, LayoutShiftsButtonsBeyondTheThresholds) {
    RecordingMapWindow window;
    CImageCommandMap map(&window);
    map.AddButton(Button({10, 10, 30, 30}, &window, 1));
    map.AddButton(Button({200, 10, 220, 30}, &window, 2));
    map.SetLayout(tavro::kLayoutFollowRight, 100, 1000, 50, 0);
    EXPECT_EQ(map.GetButton(0)->offsetX, 0);
    EXPECT_EQ(map.GetButton(1)->offsetX, 50);
    EXPECT_EQ(map.ButtonFromPoint(255, 15), map.GetButton(1));
    EXPECT_EQ(map.ButtonFromPoint(205, 15), nullptr);
    // A shifted button left of the threshold is cut off there.
    map.SetLayout(tavro::kLayoutFollowRight, 100, 1000, -150, 0);
    EXPECT_FALSE(map.GetButton(1)->HitTest(55, 15));
}

TEST(CImageCommandMap, CaptionOffsetsFollowTheAlignment) {
    EXPECT_EQ(tavro::CaptionOffset(tavro::kAlignCenter, 100, 10, 40), 25);
    EXPECT_EQ(tavro::CaptionOffset(tavro::kAlignRight, 100, 10, 40), 50);
    EXPECT_EQ(tavro::CaptionOffset(0, 100, 10, 40), tavro::kCaptionMargin);
}

TEST(LoadSkinButtons, ButtonsComeFromTheSkinFile) {
    tavro::test::ScopedSkinHome home;
    const std::string plain = tavro::test::SolidBmp(50, 20, 0x202020);
    const std::string small = tavro::test::SolidBmp(4, 4, 0xFF0000);
    const std::string plainName = tavro::test::DigestName(plain), smallName = tavro::test::DigestName(small);
    home.writeSkinFile(plainName, plain);
    home.writeSkinFile(smallName, small);
    home.writeSkinFile("box.skn", "[Images]\nPlain=" + plainName + "\nOver=" + smallName +
                                      "\n[Buttons]\nNumOfButtons=4\n01=TITLE, 0, 0, 20, 10\n03=CANCEL 30 0 10 10\n"
                                      "04=NOSUCH,0,10,10,10\n"
                                      "[Button-01]\nType=text\nBold=1\nAlign=CENTER\nColor=255,128,0\nFontName=Sans\n"
                                      "NextButton=2\n[Button-03]\nType=Bitmap\nPlain=" +
                                      smallName + "\n");
    RecordingMapWindow window;
    CImageCommandMap map(&window);
    const SkinCommandId ids = [](const std::string &name) -> uintptr_t {
        return name == "TITLE" ? 1011 : name == "CANCEL" ? 2 : 0;
    };
    ASSERT_EQ(LoadSkinButtons(map, "box.skn", ids), 1);
    ASSERT_NE(map.GetBackground(), nullptr);
    EXPECT_EQ(map.GetBackground()->GetWidth(), 50);
    // Entries 1 and 3 make buttons; the missing entry 2 and the unknown
    // command make none.
    ASSERT_EQ(map.GetCount(), 2);
    CImageCommandButton *title = map.GetButton(0), *cancel = map.GetButton(1);
    EXPECT_EQ(title->wParam, 1011u);
    EXPECT_EQ(title->rect, (SkinRect{0, 0, 20, 10}));
    EXPECT_TRUE(title->bold);
    EXPECT_EQ(title->align, tavro::kAlignCenter);
    EXPECT_EQ(title->textColor, tavro::SkinRgb(255, 128, 0));
    EXPECT_EQ(title->faceName, "Sans");
    // NextButton 2 names the missing entry: no link.
    EXPECT_EQ(title->next, nullptr);
    EXPECT_NE(title->hotPicture, nullptr);
    // A bitmap button shows frames in place of the state pictures.
    EXPECT_EQ(cancel->wParam, 2u);
    ASSERT_NE(cancel->GetBitmap(), nullptr);
    EXPECT_EQ(cancel->hotPicture, nullptr);

    // Without a Plain picture that passes the check nothing loads.
    home.writeSkinFile("bare.skn", "[Images]\nPlain=" + tavro::test::DigestName("other") + "\n");
    CImageCommandMap bare(&window);
    EXPECT_EQ(LoadSkinButtons(bare, "bare.skn", ids), 0);
    EXPECT_EQ(LoadSkinButtons(bare, "absent.skn", ids), 0);
    EXPECT_EQ(bare.GetCount(), 0);
}

}  // namespace
