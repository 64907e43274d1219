#pragma once
// The page preview of the header/footer and watermark dialogs: one page
// image, enlarged by the dialog and viewed a tile at a time; a click on
// the middle of an edge moves one tile, and a shaded arrow band shows
// where a move is possible. It paints into a back buffer of the GDI+
// layer.
#include <QWidget>
#include <functional>
#include <memory>

#include "editormodule/stamps/PreviewCoalescer.h"
#include "editormodule/stamps/ThumbViewGeometry.h"

namespace plat {
class Bitmap;
}

namespace tavro::stamps {

class CWatermarkThumbView : public QWidget {
public:
    explicit CWatermarkThumbView(QWidget *parent = nullptr);
    ~CWatermarkThumbView() override;

    // The dialog's preview: renderer makes the image (null keeps the one
    // shown); RequestRender runs it soon, once for a burst of requests and
    // once more for those that come while it runs.
    using Renderer = std::function<std::unique_ptr<plat::Bitmap>()>;
    void SetRenderer(Renderer renderer) { renderer_ = std::move(renderer); }
    void RequestRender();
    int rendersDone() const { return rendersDone_; }
    // Takes the image (null changes nothing but a repaint).
    void SetImage(std::unique_ptr<plat::Bitmap> image);
    // The dialog's track bar; the tiles go back to the first.
    void SetEnlargement(int enlargement);
    int enlargement() const { return geometry_.enlargement; }
    // The size the dialog renders at: enlargement x client size - 40.
    int RenderWidth() const;
    int RenderHeight() const;
    bool HasImage() const { return image_ != nullptr; }
    // Mouse movement over the dialog clears the highlighted zone.
    void ClearHighlight();
    int highlighted() const { return highlighted_; }
    const ThumbViewGeometry &geometry() const { return geometry_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    ThumbViewGeometry geometry_;
    std::unique_ptr<plat::Bitmap> image_;
    int highlighted_ = kZoneNone;
    Renderer renderer_;
    PreviewCoalescer coalescer_;
    int rendersDone_ = 0;

    void Render();
};

}  // namespace tavro::stamps
