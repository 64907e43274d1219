#pragma once
// The preview of a stamp: a page image at its own size (mode 0) or a
// picture fitted into the control (mode 1), framed on light gray.
#include <QWidget>
#include <memory>

#include "gdiplus/GpGraphics.h"

namespace tavro {

class CUserStampPreview : public QWidget {
public:
    enum Mode { kPageImage = 0, kFittedImage = 1 };
    explicit CUserStampPreview(QWidget *parent = nullptr);
    ~CUserStampPreview() override;

    // Takes the picture (null: none) and repaints.
    void SetImage(std::unique_ptr<plat::Bitmap> image);
    void SetMode(Mode mode) { m_mode = mode; }
    Mode mode() const { return m_mode; }
    bool HasImage() const { return m_image != nullptr; }
    // Where the picture is drawn in a client area of that size.
    plat::Rect PictureRect(int clientWidth, int clientHeight) const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    std::unique_ptr<plat::Bitmap> m_image;
    Mode m_mode = kPageImage;
};

}  // namespace tavro
