#pragma once
// Image-map buttons: rectangles of a skinned window's background picture
// that track the mouse, show their hot and pushed looks from whole-window
// state pictures and post a command when clicked. The map is a plain state
// machine fed with client points; it reaches its window through
// tavro::ImageMapWindow and draws through the GDI+ layer.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/SkinGeometry.h"

namespace plat {
class Bitmap;
class Graphics;
}  // namespace plat

class CImageCommandButton;

namespace tavro {

// The window a map lives in: drawing, capture and the posted command.
class ImageMapWindow {
public:
    virtual ~ImageMapWindow() = default;
    virtual void invalidate(const SkinRect &area) = 0;  // repaint later
    virtual void update() = 0;                          // paint what is invalid now
    virtual void setCapture() = 0;
    virtual void releaseCapture() = 0;
    // Queues the message for the window (WM_COMMAND: wParam is the id).
    virtual void postMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
};

// A colour as Windows keeps it (0x00BBGGRR); kNoSkinColor for none.
using SkinColor = uint32_t;
constexpr SkinColor kNoSkinColor = 0xFFFFFFFFu;
constexpr SkinColor SkinRgb(int r, int g, int b) { return SkinColor(r) | SkinColor(g) << 8 | SkinColor(b) << 16; }

constexpr uint32_t kCommandMessage = 0x0111;  // WM_COMMAND

// Draws a caption with the toolkit's text: the button's font (its face,
// style and a height that fills the button), its colour, clipped to box.
class CaptionPainter {
public:
    virtual ~CaptionPainter() = default;
    virtual int textWidth(const CImageCommandButton &button, const std::string &text) = 0;
    // The text at x, vertically centred in box and clipped to it.
    virtual void drawText(const CImageCommandButton &button, const std::string &text, int x, const SkinRect &box) = 0;
};

// Caption alignments.
constexpr int kAlignCenter = 6;
constexpr int kAlignRight = 2;
// The left margin of a left-aligned caption.
constexpr int kCaptionMargin = 2;
// Layout mode 2: buttons right of thresholdX follow the right edge.
constexpr int kLayoutFollowRight = 2;

// Where a caption starts within its box.
int CaptionOffset(int align, int boxWidth, int bitmapWidth, int textWidth);

}  // namespace tavro

class CImageCommandButton {
public:
    CImageCommandButton(tavro::SkinRect rect, tavro::ImageMapWindow *target, uint32_t message, uintptr_t wParam);
    virtual ~CImageCommandButton();
    CImageCommandButton(const CImageCommandButton &) = delete;
    CImageCommandButton &operator=(const CImageCommandButton &) = delete;

    void SetText(const std::string &text);
    void SetAlign(int align);
    // 0 (and no picture) for a picture of no size.
    int SetBitmap(std::unique_ptr<plat::Bitmap> bitmap);
    const plat::Bitmap *GetBitmap() const { return bitmap.get(); }
    int BitmapWidth() const;

    void DrawNormal(plat::Graphics &g, tavro::CaptionPainter *text) const;
    void DrawHot(plat::Graphics &g, tavro::CaptionPainter *text) const;
    void DrawPushed(plat::Graphics &g, tavro::CaptionPainter *text) const;
    // Repaints the area grown by 2 pixels, at once.
    void Invalidate(tavro::ImageMapWindow *window = nullptr) const;
    bool HitTest(int x, int y) const;
    // rect shifted by the layout offsets.
    tavro::SkinRect DrawnRect() const { return rect.offset(offsetX, offsetY); }
    // Whether layout mode 2 cuts this point off.
    bool ClippedByLayout(int x) const;
    void PostClick() const;

    tavro::SkinRect rect;
    int offsetX = 0, offsetY = 0;
    bool shown = true;
    bool active = true;
    std::string caption;
    int align = 0;
    plat::Bitmap *hotPicture = nullptr;  // shared with the map
    plat::Bitmap *pushedPicture = nullptr;
    plat::Bitmap *clearedPicture = nullptr;
    tavro::ImageMapWindow *owner = nullptr;
    tavro::ImageMapWindow *target = nullptr;
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    CImageCommandButton *next = nullptr;
    bool bold = false, italic = false;
    tavro::SkinColor textColor = tavro::kNoSkinColor;
    std::string faceName;
    int layoutMode = 0, thresholdX = -1, thresholdY = -1;

private:
    void DrawState(plat::Graphics &g, tavro::CaptionPainter *text, plat::Bitmap *picture, bool raised) const;
    std::unique_ptr<plat::Bitmap> bitmap;
};

class CImageCommandMap {
public:
    explicit CImageCommandMap(tavro::ImageMapWindow *window);
    virtual ~CImageCommandMap();
    CImageCommandMap(const CImageCommandMap &) = delete;
    CImageCommandMap &operator=(const CImageCommandMap &) = delete;

    void SetTarget(tavro::ImageMapWindow *window) { m_target = window; }
    tavro::ImageMapWindow *GetTarget() const { return m_target; }

    // The four pictures; the map owns them.
    void SetBackground(std::unique_ptr<plat::Bitmap> picture);
    void SetOverBitmap(std::unique_ptr<plat::Bitmap> picture);
    void SetPushedBitmap(std::unique_ptr<plat::Bitmap> picture);
    void SetClearedBitmap(std::unique_ptr<plat::Bitmap> picture);
    plat::Bitmap *GetBackground() const { return m_background.get(); }
    // The background, given away (a dialog adopts it).
    std::unique_ptr<plat::Bitmap> TakeBackground();

    // The map owns the button; the new number of buttons.
    int AddButton(std::unique_ptr<CImageCommandButton> button);
    void RemoveAll();
    CImageCommandButton *FindButton(uint32_t message, uintptr_t wParam) const;
    CImageCommandButton *ButtonFromPoint(int x, int y) const;
    int GetCount() const { return static_cast<int>(m_buttons.size()); }
    CImageCommandButton *GetButton(int i) const { return m_buttons[static_cast<size_t>(i)].get(); }
    void SetLayout(int mode, int thresholdX, int thresholdY, int dx, int dy);

    // Hidden buttons first, then the shown ones, then the current one in
    // its hot or pushed look.
    void Draw(plat::Graphics &g, tavro::CaptionPainter *text) const;

    bool OnMouseMove(int x, int y);
    bool OnLButtonDown(int x, int y);
    bool OnLButtonUp(int x, int y);

    const CImageCommandButton *current() const { return m_current; }
    bool pressed() const { return m_pressed; }
    bool inside() const { return m_inside; }

private:
    void forgetCurrent();

    tavro::ImageMapWindow *m_owner;
    tavro::ImageMapWindow *m_target;
    std::vector<std::unique_ptr<CImageCommandButton>> m_buttons;
    CImageCommandButton *m_current = nullptr;
    bool m_pressed = false;
    bool m_inside = false;
    std::unique_ptr<plat::Bitmap> m_background, m_over, m_pushed, m_cleared;
    int m_layoutMode = 0, m_thresholdX = -1, m_thresholdY = -1;
};

// A skin picture: null for an empty name, a file that fails the picture
// check or that does not decode; else the picture as 32-bit ARGB.
std::unique_ptr<plat::Bitmap> LoadSkinBitmap(const std::string &name);
// The picture named by key in the section of the current skin file.
std::unique_ptr<plat::Bitmap> LoadSkinPicture(const std::string &section, const std::string &key);
// The picture named by key in section Logo of the current skin file.
std::unique_ptr<plat::Bitmap> LoadSkinLogo(const std::string &key);
// The command id of a skin's command name; 0 for a name the window does
// not know.
using SkinCommandId = std::function<uintptr_t(const std::string &name)>;
// The pictures and buttons of a skin file into the map; 1 when the file
// exists and its Plain picture loads, else 0.
int LoadSkinButtons(CImageCommandMap &map, const std::string &fileName, const SkinCommandId &commandId);
