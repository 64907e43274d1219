#include "shell/CImageCommandMap.h"

#include <cstdio>

#include "gdiplus/GpGraphics.h"
#include "gdiplus/GpImageCodec.h"
#include "gdiplus/GpPen.h"
#include "shell/SkinConfig.h"

namespace tavro {
namespace {

// Invalidated areas reach this far beyond a button, for its frame.
constexpr int kInvalidateMargin = 2;
constexpr plat::ARGB kWhite = plat::MakeARGB(255, 255, 255, 255);
constexpr plat::ARGB kBlack = plat::MakeARGB(255, 0, 0, 0);
constexpr plat::ARGB kFrameOutline = plat::MakeARGB(255, 200, 200, 200);

plat::RectF ToRectF(const SkinRect &r) { return {float(r.left), float(r.top), float(r.width()), float(r.height())}; }

void FillArea(plat::Graphics &g, plat::ARGB color, const SkinRect &r) {
    if (!r.isEmpty()) g.FillRectangle(plat::SolidBrush(color), ToRectF(r));
}

// The source rectangle of picture copied unscaled to (x, y).
void CopyArea(plat::Graphics &g, plat::Bitmap *picture, const SkinRect &source, int x, int y) {
    if (picture && !source.isEmpty()) g.DrawImage(picture, float(x), float(y), ToRectF(source));
}

// The one-pixel frame of a hot (raised) or pushed (sunken) button with no
// picture of that state, and the grey outline around it.
void DrawFrame(plat::Graphics &g, const SkinRect &r, bool raised) {
    const plat::ARGB lit = raised ? kWhite : kBlack, shade = raised ? kBlack : kWhite;
    FillArea(g, lit, {r.left, r.top, r.left + 1, r.bottom});
    FillArea(g, lit, {r.left, r.top, r.right, r.top + 1});
    FillArea(g, shade, {r.right - 1, r.top, r.right, r.bottom});
    FillArea(g, shade, {r.left, r.bottom - 1, r.right, r.bottom});
    const SkinRect outline{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
    FillArea(g, kFrameOutline, {outline.left, outline.top, outline.right + 1, outline.top + 1});
    FillArea(g, kFrameOutline, {outline.left, outline.bottom, outline.right + 1, outline.bottom + 1});
    FillArea(g, kFrameOutline, {outline.left, outline.top, outline.left + 1, outline.bottom + 1});
    FillArea(g, kFrameOutline, {outline.right, outline.top, outline.right + 1, outline.bottom + 1});
}

// Restores the clip when drawing ends.
class ClipScope {
public:
    ClipScope(plat::Graphics &g, const SkinRect &clip) : g_(g), state_(g.Save()) {
        g.SetClip(plat::Rect{clip.left, clip.top, clip.width(), clip.height()}, plat::CombineModeIntersect);
    }
    ~ClipScope() { g_.Restore(state_); }
    ClipScope(const ClipScope &) = delete;
    ClipScope &operator=(const ClipScope &) = delete;

private:
    plat::Graphics &g_;
    plat::GraphicsState state_;
};

// A decoded picture as 32-bit ARGB, so that every picture draws alike.
std::unique_ptr<plat::Bitmap> ToArgb(std::unique_ptr<plat::Bitmap> decoded) {
    if (!decoded || decoded->GetPixelFormat() == plat::PixelFormat32bppARGB) return decoded;
    auto out = plat::Bitmap::Create(decoded->GetWidth(), decoded->GetHeight(), plat::PixelFormat32bppARGB);
    if (!out) return nullptr;
    std::unique_ptr<plat::Graphics> g = plat::Graphics::FromImage(out.get());
    if (!g) return nullptr;
    // Pixel for pixel: whole squares, no filtering.
    g->SetPixelOffsetMode(plat::PixelOffsetModeHalf);
    g->SetInterpolationMode(plat::InterpolationModeNearestNeighbor);
    g->DrawImage(decoded.get(), 0.0f, 0.0f);
    g->Flush();
    return out;
}

std::string SectionName(const char *format, int number) {
    char section[32];
    std::snprintf(section, sizeof section, format, number);
    return section;
}

std::string Lower(std::string s) {
    for (char &c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace

int CaptionOffset(int align, int boxWidth, int bitmapWidth, int textWidth) {
    if (align == kAlignCenter) return (boxWidth - bitmapWidth - textWidth) / 2;
    if (align == kAlignRight) return boxWidth - bitmapWidth - textWidth;
    return kCaptionMargin;
}

}  // namespace tavro

using tavro::SkinRect;

CImageCommandButton::CImageCommandButton(SkinRect r, tavro::ImageMapWindow *window, uint32_t msg, uintptr_t w)
    : rect(r), owner(window), target(window), message(msg), wParam(w) {}

CImageCommandButton::~CImageCommandButton() = default;

void CImageCommandButton::SetText(const std::string &text) {
    caption = text;
    Invalidate();
}

void CImageCommandButton::SetAlign(int value) {
    align = value;
    Invalidate();
}

int CImageCommandButton::SetBitmap(std::unique_ptr<plat::Bitmap> picture) {
    bitmap.reset();
    int result = 1;
    if (picture && (picture->GetWidth() <= 0 || picture->GetHeight() <= 0)) result = 0;
    if (result) bitmap = std::move(picture);
    Invalidate();
    return result;
}

int CImageCommandButton::BitmapWidth() const { return bitmap ? bitmap->GetWidth() : 0; }

bool CImageCommandButton::ClippedByLayout(int x) const {
    return layoutMode == tavro::kLayoutFollowRight && thresholdX < rect.left && x < thresholdX;
}

bool CImageCommandButton::HitTest(int x, int y) const {
    if (ClippedByLayout(x)) return false;
    return rect.contains(x - offsetX, y - offsetY);
}

void CImageCommandButton::Invalidate(tavro::ImageMapWindow *window) const {
    tavro::ImageMapWindow *w = window ? window : owner;
    if (!w) return;
    w->invalidate(DrawnRect().inflated(tavro::kInvalidateMargin));
    w->update();
}

void CImageCommandButton::PostClick() const {
    if (target) target->postMessage(message, wParam, lParam);
}

void CImageCommandButton::DrawNormal(plat::Graphics &g, tavro::CaptionPainter *text) const {
    SkinRect drawn = DrawnRect();
    if (active && !shown) {
        if (clearedPicture) tavro::CopyArea(g, clearedPicture, rect, drawn.left, drawn.top);
        return;
    }
    SkinRect clip = drawn;
    if (layoutMode == tavro::kLayoutFollowRight && thresholdX < rect.left && drawn.left < thresholdX) {
        clip.left = thresholdX;
        if (clip.isEmpty()) return;
    }
    tavro::ClipScope scope(g, clip);
    const int bitmapWidth = BitmapWidth();
    if (bitmap) {
        const int x = caption.empty() ? drawn.left + (drawn.width() - bitmapWidth) / 2 : drawn.left;
        const int y = drawn.top + (drawn.height() - bitmap->GetHeight()) / 2;
        g.DrawImage(bitmap.get(), float(x), float(y));
    }
    if (caption.empty() || !text) return;
    SkinRect box = drawn;
    if (next) {
        const int nextLeft = next->DrawnRect().left;
        if (nextLeft > drawn.left) box.right = nextLeft;
        if (layoutMode == tavro::kLayoutFollowRight && thresholdX < next->rect.left && nextLeft < thresholdX)
            box.right = thresholdX;
    }
    const int offset = tavro::CaptionOffset(align, box.width(), bitmapWidth, text->textWidth(*this, caption));
    text->drawText(*this, caption, box.left + bitmapWidth + offset, box);
}

void CImageCommandButton::DrawState(plat::Graphics &g, tavro::CaptionPainter *text, plat::Bitmap *picture,
                                    bool raised) const {
    const SkinRect drawn = DrawnRect();
    if (picture) {
        tavro::CopyArea(g, picture, rect, drawn.left, drawn.top);
        DrawNormal(g, text);
        return;
    }
    DrawNormal(g, text);
    tavro::DrawFrame(g, drawn, raised);
}

void CImageCommandButton::DrawHot(plat::Graphics &g, tavro::CaptionPainter *text) const {
    DrawState(g, text, hotPicture, true);
}

void CImageCommandButton::DrawPushed(plat::Graphics &g, tavro::CaptionPainter *text) const {
    DrawState(g, text, pushedPicture, false);
}

CImageCommandMap::CImageCommandMap(tavro::ImageMapWindow *window) : m_owner(window), m_target(window) {}

CImageCommandMap::~CImageCommandMap() = default;

void CImageCommandMap::SetBackground(std::unique_ptr<plat::Bitmap> picture) { m_background = std::move(picture); }

void CImageCommandMap::SetOverBitmap(std::unique_ptr<plat::Bitmap> picture) {
    m_over = std::move(picture);
    for (auto &b : m_buttons) b->hotPicture = m_over.get();
}

void CImageCommandMap::SetPushedBitmap(std::unique_ptr<plat::Bitmap> picture) {
    m_pushed = std::move(picture);
    for (auto &b : m_buttons) b->pushedPicture = m_pushed.get();
}

void CImageCommandMap::SetClearedBitmap(std::unique_ptr<plat::Bitmap> picture) {
    m_cleared = std::move(picture);
    for (auto &b : m_buttons) b->clearedPicture = m_cleared.get();
}

std::unique_ptr<plat::Bitmap> CImageCommandMap::TakeBackground() { return std::move(m_background); }

int CImageCommandMap::AddButton(std::unique_ptr<CImageCommandButton> button) {
    button->owner = m_owner;
    if (m_over) button->hotPicture = m_over.get();
    if (m_pushed) button->pushedPicture = m_pushed.get();
    if (m_cleared) button->clearedPicture = m_cleared.get();
    m_buttons.push_back(std::move(button));
    return GetCount();
}

void CImageCommandMap::RemoveAll() {
    m_current = nullptr;
    m_pressed = m_inside = false;
    m_buttons.clear();
}

CImageCommandButton *CImageCommandMap::FindButton(uint32_t message, uintptr_t wParam) const {
    for (const auto &b : m_buttons)
        if (b->message == message && b->wParam == wParam && b->lParam == 0) return b.get();
    return nullptr;
}

CImageCommandButton *CImageCommandMap::ButtonFromPoint(int x, int y) const {
    for (const auto &b : m_buttons)
        if (b->shown && b->active && b->HitTest(x, y)) return b.get();
    return nullptr;
}

void CImageCommandMap::SetLayout(int mode, int thresholdX, int thresholdY, int dx, int dy) {
    m_layoutMode = mode;
    m_thresholdX = thresholdX;
    m_thresholdY = thresholdY;
    for (auto &b : m_buttons) {
        b->layoutMode = mode;
        b->thresholdX = thresholdX;
        b->thresholdY = thresholdY;
        b->offsetX = b->rect.left < thresholdX ? 0 : dx;
        b->offsetY = b->rect.top < thresholdY ? 0 : dy;
    }
}

void CImageCommandMap::Draw(plat::Graphics &g, tavro::CaptionPainter *text) const {
    for (const auto &b : m_buttons)
        if (!b->shown) b->DrawNormal(g, text);
    for (const auto &b : m_buttons)
        if (b->shown) b->DrawNormal(g, text);
    if (m_current && m_inside) {
        if (m_pressed)
            m_current->DrawPushed(g, text);
        else
            m_current->DrawHot(g, text);
    }
}

void CImageCommandMap::forgetCurrent() {
    CImageCommandButton *was = m_current;
    m_inside = false;
    m_current = nullptr;
    if (m_owner) m_owner->releaseCapture();
    if (was) was->Invalidate();
}

bool CImageCommandMap::OnMouseMove(int x, int y) {
    if (!m_pressed) {
        if (m_inside && m_current && !m_current->HitTest(x, y)) forgetCurrent();
        if (m_inside) return true;
        m_current = ButtonFromPoint(x, y);
        if (m_current) {
            m_inside = true;
            m_current->Invalidate(m_owner);
            if (m_owner) m_owner->setCapture();
        }
        return m_inside;
    }
    if (!m_current) return false;
    if (m_inside && !m_current->HitTest(x, y)) {
        m_inside = false;
        m_current->Invalidate();
        return true;
    }
    if (!m_inside && m_current->HitTest(x, y)) {
        m_inside = true;
        m_current->Invalidate(m_owner);
    }
    return true;
}

bool CImageCommandMap::OnLButtonDown(int x, int y) {
    if (m_current && !m_pressed) forgetCurrent();
    m_current = ButtonFromPoint(x, y);
    if (!m_current) return m_inside;
    m_inside = m_pressed = true;
    m_current->Invalidate(m_owner);
    if (m_owner) m_owner->setCapture();
    return true;
}

bool CImageCommandMap::OnLButtonUp(int x, int y) {
    m_pressed = false;
    if (!m_current) return false;
    if (m_owner) m_owner->releaseCapture();
    const bool hit =
        !m_current->ClippedByLayout(x) && m_current->rect.contains(x - m_current->offsetX, y - m_current->offsetY);
    m_inside = false;
    m_current->Invalidate();
    if (hit) m_current->PostClick();
    return true;
}

std::unique_ptr<plat::Bitmap> LoadSkinBitmap(const std::string &name) {
    if (name.empty()) return nullptr;
    const std::string path = SkinFilePath(name);
    if (path.empty() || !IsDigestNamedFile(path)) return nullptr;
    plat::Status status = plat::Ok;
    return tavro::ToArgb(plat::LoadImageFile(path, &status));
}

std::unique_ptr<plat::Bitmap> LoadSkinPicture(const std::string &section, const std::string &key) {
    std::unique_ptr<CIniFile> ini = OpenSkinConfig(GetSkinFile());
    if (!ini) return nullptr;
    return LoadSkinBitmap(ini->GetString(section, key, ""));
}

std::unique_ptr<plat::Bitmap> LoadSkinLogo(const std::string &key) { return LoadSkinPicture("Logo", key); }

int LoadSkinButtons(CImageCommandMap &map, const std::string &fileName, const SkinCommandId &commandId) {
    std::unique_ptr<CIniFile> ini = OpenSkinConfig(fileName);
    if (!ini) return 0;
    std::unique_ptr<plat::Bitmap> plain = LoadSkinBitmap(ini->GetString("Images", "Plain", ""));
    if (!plain) return 0;
    map.SetBackground(std::move(plain));
    if (auto over = LoadSkinBitmap(ini->GetString("Images", "Over", ""))) map.SetOverBitmap(std::move(over));
    if (auto pushed = LoadSkinBitmap(ini->GetString("Images", "Pushed", ""))) map.SetPushedBitmap(std::move(pushed));
    if (auto cleared = LoadSkinBitmap(ini->GetString("Images", "Cleared", "")))
        map.SetClearedBitmap(std::move(cleared));

    const int count = ini->GetInt("Buttons", "NumOfButtons", 0);
    // Slots for the NextButton links; a count from the file is bounded by
    // the entries it can name ("01" to "99").
    constexpr int kMaxSkinButtons = 99;
    const int slotsCount = std::max(0, std::min(count, kMaxSkinButtons));
    std::vector<CImageCommandButton *> slots(static_cast<size_t>(slotsCount), nullptr);
    for (int i = 1; i <= slotsCount; ++i) {
        std::string command;
        SkinRect rect;
        if (!ParseSkinButtonSpec(ini->GetString("Buttons", tavro::SectionName("%02d", i), ""), &command, &rect))
            continue;
        const uintptr_t id = commandId ? commandId(command) : 0;
        if (id == 0) continue;
        auto button = std::make_unique<CImageCommandButton>(rect, map.GetTarget(), tavro::kCommandMessage, id);
        slots[static_cast<size_t>(i - 1)] = button.get();
        map.AddButton(std::move(button));
    }
    for (int i = 1; i <= slotsCount; ++i) {
        CImageCommandButton *button = slots[static_cast<size_t>(i - 1)];
        if (!button) continue;
        const std::string section = tavro::SectionName("Button-%02d", i);
        const std::string type = tavro::Lower(ini->GetString(section, "Type", ""));
        if (type == "text") {
            button->bold = ini->GetInt(section, "Bold", 0) != 0;
            button->italic = ini->GetInt(section, "Italic", 0) != 0;
            const std::string align = tavro::Lower(ini->GetString(section, "Align", ""));
            if (align == "center") button->align = tavro::kAlignCenter;
            if (align == "right") button->align = tavro::kAlignRight;
            int r = 0, g = 0, b = 0;
            if (std::sscanf(ini->GetString(section, "Color", "").c_str(), "%d,%d,%d", &r, &g, &b) == 3)
                button->textColor = tavro::SkinRgb(r & 0xFF, g & 0xFF, b & 0xFF);
            const std::string face = ini->GetString(section, "FontName", "");
            if (!face.empty()) button->faceName = face;
            const int nextButton = ini->GetInt(section, "NextButton", -1);
            if (nextButton >= 1 && nextButton <= slotsCount) button->next = slots[static_cast<size_t>(nextButton - 1)];
        } else if (type == "bitmap") {
            if (auto small = LoadSkinBitmap(ini->GetString(section, "Plain", ""))) {
                button->SetBitmap(std::move(small));
                button->hotPicture = button->pushedPicture = nullptr;
            }
        }
    }
    return 1;
}
