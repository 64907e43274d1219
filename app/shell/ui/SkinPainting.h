#pragma once
// Skin pictures between the GDI+ layer and Qt, the built-in pictures, and
// captions drawn with Qt's text.
#include <QFont>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "shell/CImageCommandMap.h"

namespace tavro {

// A copy of a picture as a QImage (straight ARGB32).
QImage SkinPictureImage(plat::Bitmap &picture);
// A picture of the GDI+ layer holding the image's pixels.
std::unique_ptr<plat::Bitmap> SkinPictureFromImage(const QImage &image);
// The built-in picture of that number (drawn by tools/make-skin-art.py);
// null when the program has none.
std::unique_ptr<plat::Bitmap> LoadBuiltInSkinPicture(int id);

QColor SkinQColor(SkinColor color);

// Collects the captions a map draws and paints them with QPainter once the
// GDI+ drawing is done (the two never draw on the pixels at once).
class QtCaptionPainter : public CaptionPainter {
public:
    explicit QtCaptionPainter(QFont base, QColor defaultColor) : base_(std::move(base)), default_(defaultColor) {}
    int textWidth(const CImageCommandButton &button, const std::string &text) override;
    void drawText(const CImageCommandButton &button, const std::string &text, int x, const SkinRect &box) override;
    // Paints the collected captions onto the image.
    void paint(QImage &target) const;
    // The font of a button's caption: its face (when installed, matched
    // exactly), style, and a size that fills the button's height.
    QFont captionFont(const CImageCommandButton &button) const;

private:
    struct Caption {
        QString text;
        QFont font;
        QColor color;
        int x;
        SkinRect box;
    };
    QFont base_;
    QColor default_;
    std::vector<Caption> captions_;
};

}  // namespace tavro

class QWidget;

namespace tavro {

// A skinned window as its image map sees it. Commands reach the window
// queued, as posted messages do; Qt's own grab during a press already
// brings the release, so capture asks nothing of the toolkit.
class QtImageMapWindow : public ImageMapWindow {
public:
    using Deliver = std::function<void(uint32_t message, uintptr_t wParam, intptr_t lParam)>;
    QtImageMapWindow(QWidget *widget, Deliver deliver);
    void invalidate(const SkinRect &area) override;
    void update() override;
    void setCapture() override {}
    void releaseCapture() override {}
    void postMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

private:
    QWidget *widget_;
    std::shared_ptr<Deliver> deliver_;
};

}  // namespace tavro
