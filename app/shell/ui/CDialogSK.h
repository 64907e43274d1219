#pragma once
// The skinned dialog base: the client area painted from a background
// picture (or a colour) through the GDI+ layer, translucency and a colour
// key, and dragging or sizing by any point of the client area.
#include <QDialog>
#include <QImage>
#include <memory>
#include <optional>

#include "shell/SkinDialogGeometry.h"

namespace plat {
class Bitmap;
class Graphics;
}  // namespace plat

namespace tavro {
class QtCaptionPainter;
}

class CDialogSK : public QDialog {
public:
    explicit CDialogSK(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~CDialogSK() override;

    // Takes the picture over (none: no picture); 0 for a picture of no size.
    int SetBitmap(std::unique_ptr<plat::Bitmap> picture);
    // A built-in picture by its number.
    void SetBitmapResource(int id);
    const plat::Bitmap *GetBitmap() const { return m_background.get(); }
    int BitmapWidth() const { return m_bitmapWidth; }
    int BitmapHeight() const { return m_bitmapHeight; }
    void SetBackgroundColor(tavro::SkinColor color);
    // Opacity and colour key; the key's pixels of the painted background are
    // cut out of the window with a mask.
    int SetTransparency(uint8_t alpha, tavro::SkinColor colorKey, bool useColorKey);
    const tavro::SkinTransparency &Transparency() const { return m_transparency; }

    void SetMovable(bool movable) { m_movable = movable; }
    void SetMoveParent(bool moveParent) { m_moveParent = moveParent; }
    void SetSizable(bool sizable) { m_sizable = sizable; }
    void SetBackgroundMode(const tavro::SkinBackground &mode);
    const tavro::SkinBackground &BackgroundMode() const { return m_mode; }

    // The image map that takes the window's mouse first and is painted over
    // the background (not owned; none: no map).
    void SetImageMap(CImageCommandMap *map);
    CImageCommandMap *ImageMap() const { return m_map; }

    // What the last unconsumed press did.
    const tavro::SkinPress &LastPress() const { return m_lastPress; }
    // The client area painted as paintEvent paints it.
    QImage RenderClient();

protected:
    // Drags or sizes the window as the press's place says.
    void OnLButtonDown(int x, int y);
    // Draws over the background (the image-map buttons of subclasses).
    virtual void PaintSkin(plat::Graphics &g, tavro::QtCaptionPainter &text);
    // Works on the painted pixels before the captions go on.
    virtual void FinishPaint(QImage &buffer) {}
    // A drag's next place (the parent's coordinates, the screen's for a
    // window), which the subclass may keep in bounds.
    virtual void OnMoving(tavro::SkinRect *rect) {}

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void paintBackground(plat::Graphics &g, int width, int height);
    void applyShape();
    // Drags the window itself where the window system cannot (a child
    // window, a platform without system moves).
    void StartOwnDrag(QWidget *moved, QPoint grab);

    bool m_movable = true;
    bool m_moveParent = false;
    bool m_sizable = false;
    tavro::SkinColor m_backgroundColor = tavro::kNoSkinColor;
    std::unique_ptr<plat::Bitmap> m_background;
    int m_bitmapWidth = 0, m_bitmapHeight = 0;
    tavro::SkinBackground m_mode;
    tavro::SkinTransparency m_transparency;
    tavro::SkinPress m_lastPress;
    CImageCommandMap *m_map = nullptr;
    QWidget *m_dragged = nullptr;
    QPoint m_dragGrab;    // the press, global
    QPoint m_dragOrigin;  // the dragged widget's place at the press
};
