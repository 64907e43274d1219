#pragma once
// A page drawn by the renderer as a QImage (kept apart from the window
// seam's headers, whose geometry types share names with the drawing
// layer's).
#include <QImage>
#include <atomic>

namespace tavro {

class RendererBook;

// The page at dpi, or a null image when it cannot be drawn or was
// cancelled. Safe from a worker thread.
QImage RenderPageImage(const RendererBook &book, int page, double dpi, const std::atomic<bool> *cancel);

}  // namespace tavro
