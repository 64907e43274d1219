#pragma once
// The full-screen page scroller: a small frameless, translucent tool
// window that acts as one button. While held it sends its command to its
// owner again and again (at the scroll delay), or once at the release when
// it does not repeat; it cannot be dragged.
#include <functional>
#include <memory>
#include <string>

#include "shell/ui/CDialogSK.h"

namespace tavro {
class ScrollerRepeat;
}

class CScrollerDlg : public CDialogSK {
public:
    // The built-in scrollers' pictures: left, right, up and down.
    static constexpr int kLeftImage = 354;
    static constexpr int kRightImage = 355;
    static constexpr int kUpImage = 356;
    static constexpr int kDownImage = 357;

    explicit CScrollerDlg(QWidget *owner);
    ~CScrollerDlg() override;

    // Where the command goes (the owner's command handling).
    void SetCommandSink(std::function<void(unsigned command)> sink) { m_sink = std::move(sink); }

    unsigned command = 0;
    int imageId = 0;
    int hoverAlpha = 200;
    int idleAlpha = 50;
    bool useColorKey = true;
    tavro::SkinColor colorKey = tavro::SkinRgb(0, 255, 0);
    bool closable = false;
    bool repeat = false;
    char anchor[2] = {0, 0};
    int anchorOffsetX = 0, anchorOffsetY = 0;
    bool fade = false;
    // Non-empty: imageId names a picture with its own alpha.
    std::string imageType;

    bool OnInitDialog();
    // The picture with per-pixel alpha at the given opacity.
    void UpdateLayeredImage(int alpha);
    bool IsHeld() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    void accept() override;

private:
    void OnLButtonDown();
    void send();
    void setOpacity(int alpha);

    std::function<void(unsigned)> m_sink;
    std::unique_ptr<tavro::ScrollerRepeat> m_repeat;
    bool m_withImage = false;
};
